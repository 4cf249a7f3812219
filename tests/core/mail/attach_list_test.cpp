/*
 * Tests the attachment list and its display text, and the box that keeps the status line's total
 * weight in step with the list. It also tests AfficherTo, which joins picked contact names for the
 * To or Cc field. Files are sparse files of a chosen size in a temporary folder, and the box
 * reports through a RecordingUi so that its status text can be read back.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/mail/attachment_box.h"
#include "core/mail/attachment_list.h"
#include "core/mail/recipients.h"
#include "support/temp_dir.h"
#include "send_fakes.h"

namespace ambrelo::mail {
namespace {

using ambrelo::test::TempDir;

// displayKo divides by 1000 and rounds halves to even: 500 gives 0, 1500 gives 2, 2500 gives 2 and
// 3500 gives 4.
TEST(AttachDisplay, SizeRoundsHalfToEven) {
    struct Case { std::uint64_t bytes; std::uint64_t ko; };
    for (const Case c : {Case{499, 0}, Case{500, 0}, Case{501, 1}, Case{999, 1}, Case{1500, 2},
                         Case{2500, 2}, Case{3500, 4}, Case{245300, 245}, Case{4999999, 5000}}) {
        EXPECT_EQ(displayKo(c.bytes), c.ko) << c.bytes;
    }
}

// The text is the file name, three spaces and the size in parentheses; a missing file shows 0.
TEST(AttachDisplay, NameThreeSpacesAndKo) {
    TempDir dir;
    const std::string path = dir.sizedFile("P1_web.jpg", 245300);
    EXPECT_EQ(attachmentDisplayText(path), "P1_web.jpg   (245 ko)");
    EXPECT_EQ(attachmentDisplayText(dir.path() + "/gone.jpg"), "gone.jpg   (0 ko)");
}

// Each path in state.TabAttach is appended checked, even when it is already listed, and the count
// added is returned. The unchecked entry already there keeps its state.
TEST(AttachList, TransfertAttachAppendsCheckedAndKeepsDuplicates) {
    TempDir dir;
    app::AppState state;
    const std::string a = dir.sizedFile("a_web.jpg", 1000);
    const std::string b = dir.sizedFile("b_web.jpg", 2000);
    state.TabAttach.append(a);
    state.TabAttach.append(b);

    AttachmentList list;
    list.AddAttach(a);
    list.setChecked(0, false);
    EXPECT_EQ(list.TransfertAttach(state), 2u);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_FALSE(list.entries()[0].checked);  // what was there stays as it was
    EXPECT_EQ(list.entries()[1].path, a);
    EXPECT_EQ(list.entries()[2].path, b);
    EXPECT_TRUE(list.entries()[1].checked && list.entries()[2].checked);

    app::AppState empty;
    EXPECT_EQ(list.TransfertAttach(empty), 0u);
    // An empty path is refused.
    EXPECT_FALSE(list.AddAttach(""));
    list.NewMail();
    EXPECT_TRUE(list.empty());
}

// When the first dropped item is a folder, only its visible files are taken, in name order. The
// hidden file, the inner folder and the loose file dropped after it are all left out.
TEST(AttachList, DropOfFolderFirstTakesItsVisibleFilesByName) {
    TempDir dir;
    const std::string sub = dir.path() + "/photos";
    std::filesystem::create_directories(sub + "/inner");
    TempDir other;
    const std::string loose = other.sizedFile("loose.jpg", 10);
    for (const char* name : {"b.jpg", "A.jpg", "c.png", ".hidden.jpg"}) {
        std::ofstream(sub + "/" + name) << "x";
    }

    AttachmentList list;
    EXPECT_EQ(list.addDropped({sub, loose}), 3u);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list.entries()[0].path, sub + "/A.jpg");
    EXPECT_EQ(list.entries()[1].path, sub + "/b.jpg");
    EXPECT_EQ(list.entries()[2].path, sub + "/c.png");

    // Files first: every item in drop order, the folder taken as a file.
    AttachmentList second;
    EXPECT_EQ(second.addDropped({loose, sub}), 2u);
    EXPECT_EQ(second.entries()[0].path, loose);
    EXPECT_EQ(second.entries()[1].path, sub);
    EXPECT_EQ(second.entries()[1].display, "photos   (0 ko)");
    EXPECT_EQ(second.addDropped({}), 0u);
}

TEST(AttachAfficherTo, JoinsPickedNamesIntoTheChosenField) {
    app::AppState state;
    state.TabMailTo = {{"Anne", "anne@x.fr"}, {"Paul", "p@x.fr"}, {"Marie", "m@x.fr"}};
    state.TabMailBcc = {{"Zoé", "z@x.fr"}};
    // Names of the To contacts are joined with a comma and a space. CarnetForBcc switches to the
    // Bcc contacts and marks the Cc field as the target.
    AfficherToResult to = AfficherTo(state);
    EXPECT_FALSE(to.toCcField);
    EXPECT_EQ(to.text, "Anne, Paul, Marie");
    state.CarnetForBcc = true;
    EXPECT_EQ(AfficherTo(state).text, "Zoé");
    EXPECT_TRUE(AfficherTo(state).toCcField);
    state.TabMailBcc.clear();
    EXPECT_EQ(AfficherTo(state).text, "");
}

}  // namespace
}  // namespace ambrelo::mail

namespace ambrelo::mail {
namespace {

TEST(AttachBox, EveryWayOfAddingRefreshesTheWeights) {
    TempDir dir;
    testkit::RecordingUi ui;
    AttachmentBox box(ui);
    app::AppState state;
    // Each way of adding refreshes the status: 1'500'000 bytes weigh 1500.
    state.TabAttach.append(dir.sizedFile("a_web.jpg", 1'500'000));
    box.TransfertAttach(state);
    EXPECT_EQ(ui.status, "Poids des fichiers : 1500 ko");
    EXPECT_EQ(box.weights().TabPoids(), std::vector<std::int32_t>{1500});

    // A blank dialog path adds nothing. 2'000'999 bytes weigh 2000, not 2001, so the weights drop
    // the remainder instead of rounding the way displayKo does.
    box.AddAttachFromDialog("   ");
    box.AddAttachFromDialog(dir.sizedFile("b.pdf", 2'000'999));
    EXPECT_EQ(ui.status, "Poids des fichiers : 3500 ko");

    const std::string folder = dir.path() + "/drop";
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/c.jpg") << std::string(1000, 'x');
    box.Drop({folder});
    EXPECT_EQ(ui.status, "Poids des fichiers : 3501 ko");
    EXPECT_EQ(box.weights().TabPoids(), (std::vector<std::int32_t>{1500, 2000, 1}));

    // Unchecking entry 1 takes its 2000 off: 3501 minus 2000 gives 1501.
    box.Click(1, false);
    EXPECT_EQ(ui.status, "Poids des fichiers : 1501 ko");

    const std::size_t statuses = ui.statuses.size();
    // NewMail empties the list without setting a new status, and the weights keep their three
    // entries.
    box.NewMail();
    EXPECT_TRUE(box.list().empty());
    EXPECT_EQ(ui.statuses.size(), statuses);
    EXPECT_EQ(box.weights().TabPoids().size(), 3u);
}

}  // namespace
}  // namespace ambrelo::mail
