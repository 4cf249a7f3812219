/*
 * Tests the address book's file form and the picks that pass between the book and the To or Bcc
 * list. The file tests write with writeBookFile or AddressBookFile, compare the raw bytes, then
 * read back. They cover two CR LF lines per contact in Windows-1252, odd line counts and LF-only
 * files, commas, quotes and blanks, and refusing to overwrite a file that failed to load. The
 * picks tests check that SetChecked ticks rows from the current field and that TakePicks rebuilds
 * only that field.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/addressbook/address_book_file.h"
#include "core/addressbook/address_list.h"
#include "core/mail/settings_test_support.h"

namespace ambrelo::addressbook {
namespace {

using app::MailContact;
using testing_support::readBytes;
using testing_support::writeBytes;

// Collects the rows' names in their current order, for checking sorts.
std::vector<std::string> names(const AddressList& list) {
    std::vector<std::string> out;
    for (const BookRow& row : list.rows()) out.push_back(row.name);
    return out;
}

AddressList listOf(std::vector<BookRow> rows) {
    AddressList list;
    for (auto& row : rows) list.append(std::move(row));
    return list;
}

class AddressBookFileTest : public ::testing::Test {
protected:
    ambrelo::test::TempDir folder;
    // Each test gets its own temporary folder, so path names a file not yet created.
    std::string path = folder.file("AdressBook.txt");
};

TEST_F(AddressBookFileTest, TwoLinesPerContactInCrLf) {
    const AddressList list = listOf({{"N1", "A1"}, {"N2", "A2"}});
    ASSERT_TRUE(writeBookFile(path, list));
    // Each contact is its name line then its address line, each ending in CR LF, the last one
    // included.
    EXPECT_EQ(readBytes(path), "N1\r\nA1\r\nN2\r\nA2\r\n");

    AddressList loaded;
    ASSERT_TRUE(readBookFile(path, loaded));
    EXPECT_EQ(loaded.rows(), list.rows());
}

TEST_F(AddressBookFileTest, ValuesKeepCommasQuotesAndSpaces) {
    // The third row checks that an empty name and address survive as two empty lines.
    const AddressList list = listOf({{"Martin, Anne", "anne@x.example"},
                                     {"  \"Bob\" ", " bob@x.example "},
                                     {"", ""}});
    ASSERT_TRUE(writeBookFile(path, list));
    AddressList loaded;
    ASSERT_TRUE(readBookFile(path, loaded));
    EXPECT_EQ(loaded.rows(), list.rows());
}

TEST_F(AddressBookFileTest, OddLineCountGivesTheNameAsAddress) {
    struct Case { const char* bytes; std::vector<BookRow> expected; };
    // A trailing name without an address line gets the name as its address. In the fourth case,
    // the empty line after the last CR LF reads as one contact with an empty name and address. An
    // empty file gives no rows.
    const Case cases[] = {
        {"N1\r\nA1\r\nN2\r\n", {{"N1", "A1"}, {"N2", "N2"}}},
        {"N1\r\nA1\r\nN2", {{"N1", "A1"}, {"N2", "N2"}}},
        {"N1\nA1\nN2\nA2\n", {{"N1", "A1"}, {"N2", "A2"}}},   // edited on Linux
        {"N1\r\nA1\r\n\r\n", {{"N1", "A1"}, {"", ""}}},
        {"", {}},
    };
    for (const Case& c : cases) {
        writeBytes(path, c.bytes);
        AddressList loaded;
        ASSERT_TRUE(readBookFile(path, loaded));
        // Streaming the bytes names the failing case.
        EXPECT_EQ(loaded.rows(), c.expected) << c.bytes;
    }
}

TEST_F(AddressBookFileTest, Windows1252OnDisk) {
    ASSERT_TRUE(writeBookFile(path, listOf({{"Zoé Œuvre", "zoe@x.example"}})));
    // The name is stored one byte per character in Windows-1252 and reads back as the same UTF-8
    // text.
    EXPECT_EQ(readBytes(path), "Zo\xE9 \x8Cuvre\r\nzoe@x.example\r\n");
    AddressList loaded;
    ASSERT_TRUE(readBookFile(path, loaded));
    EXPECT_EQ(loaded.row(0).name, "Zoé Œuvre");
}

TEST_F(AddressBookFileTest, TypedLineBreaksCannotShiftTheContacts) {
    // A CR LF typed inside a name is saved as two spaces, so the name stays on one line and Bob
    // remains the second contact.
    ASSERT_TRUE(writeBookFile(path, listOf({{"Anne\r\nMartin", "anne@x"}, {"Bob", "bob@x"}})));
    AddressList loaded;
    ASSERT_TRUE(readBookFile(path, loaded));
    EXPECT_EQ(loaded.rows(), (std::vector<BookRow>{{"Anne  Martin", "anne@x"}, {"Bob", "bob@x"}}));
}

TEST_F(AddressBookFileTest, MissingFileAndFolder) {
    AddressBookFile book(path);
    AddressList list;
    EXPECT_TRUE(book.LoadBook(list));  // no file: an empty book
    EXPECT_TRUE(list.empty());
    list.append({"N", "A"});
    ASSERT_TRUE(book.SaveBook(list));  // the first save creates it
    AddressList loaded;
    ASSERT_TRUE(book.LoadBook(loaded));
    EXPECT_EQ(loaded.rows(), list.rows());

    // The folder "missing" does not exist, so the save fails. The temporary folder still holds
    // only the one book file, and its bytes are unchanged.
    AddressBookFile nowhere(folder.file("missing/AdressBook.txt"));
    EXPECT_FALSE(nowhere.SaveBook(list));
    EXPECT_EQ(testing_support::entriesIn(folder.path()), 1u);
    EXPECT_EQ(readBytes(path), "N\r\nA\r\n");
}

TEST_F(AddressBookFileTest, UnreadableFileIsNeverOverwritten) {
    writeBytes(path, "N\r\nA\r\n");
    std::filesystem::resize_file(path, 65 * 1024 * 1024);  // sparse: beyond what is read
    AddressBookFile book(path);
    AddressList list;
    // Loading refuses the oversized file and leaves the list empty. The save that follows is
    // refused too, so an empty list cannot replace the file.
    EXPECT_FALSE(book.LoadBook(list));
    EXPECT_TRUE(list.empty());
    EXPECT_FALSE(book.SaveBook(list));
    EXPECT_EQ(std::filesystem::file_size(path), 65u * 1024 * 1024);
}

TEST_F(AddressBookFileTest, SortingChangesTheSavedOrder) {
    AddressList list = listOf({{"Bob", "zed@x"}, {"anne", "bob@x"}, {"Émile", "amy@x"}, {"Anne", "carl@x"}});
    // Ascending by address gives amy@x, bob@x, carl@x, zed@x, and the file is written in that row
    // order.
    list.sortByColumn(AddressList::kMailColumn, true);
    ASSERT_TRUE(writeBookFile(path, list));
    EXPECT_EQ(readBytes(path), "\xC9mile\r\namy@x\r\nanne\r\nbob@x\r\nAnne\r\ncarl@x\r\nBob\r\nzed@x\r\n");

    // Ascending by name puts "Anne" before "anne" and "Émile" last; descending gives the exact
    // reverse.
    list.sortByColumn(AddressList::kNameColumn, true);
    EXPECT_EQ(names(list), (std::vector<std::string>{"Anne", "anne", "Bob", "Émile"}));
    list.sortByColumn(AddressList::kNameColumn, false);
    EXPECT_EQ(names(list), (std::vector<std::string>{"Émile", "Bob", "anne", "Anne"}));
}

TEST(AddressPicks, SetCheckedTicksExactNamesOfTheCurrentField) {
    AddressList list = listOf({{"Anne", "a1@x"}, {"anne", "a2@x"}, {"Anne", "a3@x"}, {"Bob", "b@x"}});
    app::AppState state;
    state.TabMailTo = {MailContact{"Anne", "a1@x"}};
    state.TabMailBcc = {MailContact{"Bob", "b@x"}};
    list.row(3).checked = true;  // never unticked

    // Without CarnetForBcc, the To field counts. Rows named exactly "Anne" are ticked at indexes 0
    // and 2, even though only a1@x is in the field. "anne" stays unticked, and Bob keeps the tick
    // it already had.
    SetChecked(list, state);
    const std::vector<bool> expected = {true, false, true, true};
    for (std::size_t i = 0; i < list.size(); ++i) EXPECT_EQ(list.row(i).checked, expected[i]) << i;

    AddressList forBcc = listOf({{"Anne", "a1@x"}, {"Bob", "b@x"}});
    state.CarnetForBcc = true;
    // With CarnetForBcc set, names come from TabMailBcc, so only Bob is ticked.
    SetChecked(forBcc, state);
    EXPECT_FALSE(forBcc.row(0).checked);
    EXPECT_TRUE(forBcc.row(1).checked);
}

TEST(AddressPicks, TakePicksRebuildsTheCurrentFieldOnly) {
    app::AppState state;
    state.TabMailTo = {MailContact{"Old", "old@x"}};
    state.TabMailBcc = {MailContact{"Kept", "kept@x"}};
    int shown = 0;
    const auto AfficherTo = [&] { ++shown; };

    AddressList list = listOf({{"Anne", "a@x", true}, {"Bob", "b@x", false}, {"Carl", "c@x", true}});
    // Ticked rows replace TabMailTo in list order, TabMailBcc is untouched, and AfficherTo runs
    // once.
    TakePicks(list, state, AfficherTo);
    EXPECT_EQ(state.TabMailTo, (std::vector<MailContact>{{"Anne", "a@x"}, {"Carl", "c@x"}}));
    EXPECT_EQ(state.TabMailBcc, (std::vector<MailContact>{{"Kept", "kept@x"}}));
    EXPECT_EQ(shown, 1);

    for (std::size_t i = 0; i < list.size(); ++i) list.row(i).checked = false;
    TakePicks(list, state, AfficherTo);  // no tick: the field empties
    EXPECT_TRUE(state.TabMailTo.empty());
    EXPECT_EQ(shown, 2);

    state.CarnetForBcc = true;
    TakePicks(AddressList{}, state, AfficherTo);  // no row: picks reset, field left alone
    EXPECT_TRUE(state.TabMailBcc.empty());
    EXPECT_EQ(shown, 2);
}

}  // namespace
}  // namespace ambrelo::addressbook
