/*
 * Checks how attachment sizes in ko are shared out among mails, a mail closing before its total
 * would reach 5000 ko, and how checked files add up to a weight text and to tenths of a megabyte.
 * splitIntoMails works on plain arrays. AttachmentWeights reads the sizes of an AttachmentList
 * with SetTabPoids, pages them with SetTabPages, and can put every checked entry in one mail.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/mail/attachment_weights.h"
#include "support/temp_dir.h"

namespace ambrelo::mail {
namespace {

using ambrelo::test::TempDir;

struct SplitCase {
    const char* name;
    std::vector<std::int32_t> ko;
    std::vector<bool> checked;
    bool isLimited;
    // Expected mail number per entry; 0 means the entry is not sent.
    std::vector<std::int32_t> pages;
    std::int32_t pageCount;
};

TEST(WeightsSplit, WorkedExamplesAndEdges) {
    // Traced: 2000 + 2000 is 4000, and a third 2000 would make 6000, so mail 2 takes the last two
    // entries, 3500 in all. A total of exactly 5000, as in 2500 twice, already opens a new mail.
    // Unchecked entries weigh nothing.
    const std::vector<SplitCase> cases = {
        {"2000,2000,2000,1500", {2000, 2000, 2000, 1500}, {1, 1, 1, 1}, false, {1, 1, 2, 2}, 2},
        {"4999 then 1 reaches the limit", {4999, 1}, {1, 1}, false, {1, 2}, 2},
        {"6000 alone", {6000, 1000}, {1, 1}, false, {1, 2}, 2},
        {"6000 left out by the limit", {6000, 1000}, {1, 1}, true, {0, 1}, 1},
        {"heavy entry in the middle", {1000, 6000, 1000}, {1, 1, 1}, false, {1, 2, 3}, 3},
        {"2500 twice", {2500, 2500}, {1, 1}, false, {1, 2}, 2},
        {"exactly 5000 with limit", {5000, 100}, {1, 1}, true, {0, 1}, 1},
        {"4999 with limit is sent", {4999, 100}, {1, 1}, true, {1, 2}, 2},
        {"unchecked weigh nothing", {3000, 4000, 1500}, {1, 0, 1}, false, {1, 0, 1}, 1},
        // A heavy first taken entry after unchecked ones does not leave mail 1 empty.
        {"no empty mail", {100, 6000, 100}, {0, 1, 1}, false, {0, 1, 2}, 2},
        {"nothing checked", {100, 200}, {0, 0}, false, {0, 0}, 1},
        {"empty list", {}, {}, false, {}, 1},
    };
    for (const SplitCase& c : cases) {
        // With the limit, an entry of 5000 ko or more gets mail 0 and is left out; without it, the
        // entry travels alone. pageCount is at least 1, even when nothing is sent.
        const MailSplit split = splitIntoMails(c.ko, c.checked, c.isLimited);
        EXPECT_EQ(split.pages, c.pages) << c.name;
        EXPECT_EQ(split.pageCount, c.pageCount) << c.name;
    }
}

TEST(WeightsTotals, TextAndMegabytesFromCheckedFiles) {
    TempDir dir;
    AttachmentList list;
    list.AddAttach(dir.sizedFile("a.jpg", 1'234'999));
    list.AddAttach(dir.sizedFile("b.jpg", 11'100'000));
    list.AddAttach(dir.sizedFile("c.jpg", 7'000'000));
    list.AddAttach(dir.path() + "/vanished.jpg");
    list.setChecked(2, false);
    // Checked files a and b sum to 12334999 bytes: 12334 ko by truncating division by 1000, and
    // 123 tenths of a megabyte. c is unchecked and the vanished file counts for nothing.
    EXPECT_EQ(weightText(list), "Poids des fichiers : 12334 ko");
    EXPECT_EQ(weightTenthsMo(list), 123);
    EXPECT_FLOAT_EQ(AttachmentWeights::GetPoids(list), 12.3F);

    list.setChecked(0, false);
    list.setChecked(1, false);
    EXPECT_EQ(weightText(list), "Poids des fichiers : 0 ko");
}

TEST(WeightsTotals, TenthsRoundHalfToEvenAndFormat) {
    struct Case { std::uint64_t bytes; const char* text; };
    // Tenths round half to even: 2.5 tenths give 2, 3.5 give 4, and 120.5 gives 120, while one
    // byte more gives 121. A zero tenth is not written.
    for (const Case c : {Case{250'000, "0,2"}, Case{350'000, "0,4"}, Case{12'000'000, "12"},
                         Case{12'050'000, "12"}, Case{12'050'001, "12,1"}, Case{0, "0"}}) {
        TempDir dir;
        AttachmentList list;
        list.AddAttach(dir.sizedFile("f.bin", c.bytes));
        EXPECT_EQ(formatTenths(weightTenthsMo(list), ","), c.text) << c.bytes;
    }
    EXPECT_EQ(formatTenths(123, "."), "12.3");
}

TEST(WeightsSplit, FromFilesWithSnapshotAndOneMailAnswer) {
    TempDir dir;
    AttachmentList list;
    list.AddAttach(dir.sizedFile("big.jpg", 6'000'000));
    list.AddAttach(dir.sizedFile("a.jpg", 4'999'999));  // 4999 ko here, shown as 5000
    list.AddAttach(dir.sizedFile("b.jpg", 2'000'000));
    list.AddAttach(dir.sizedFile("off.jpg", 1'000));
    list.setChecked(3, false);
    EXPECT_EQ(list.entries()[1].display, "a.jpg   (5000 ko)");

    AttachmentWeights weights;
    weights.SetTabPoids(list);
    // Every entry gets a weight, checked or not, with 4999999 bytes truncated to 4999; the check
    // only matters when paging.
    EXPECT_EQ(weights.TabPoids(), (std::vector<std::int32_t>{6000, 4999, 2000, 1}));
    weights.SetTabPages(list, true);
    // Limited: big.jpg reaches 5000 ko and is left out, a.jpg opens mail 1, b.jpg would bring that
    // mail to 6999 and opens mail 2, and off.jpg is unchecked.
    EXPECT_EQ(weights.TabPages(), (std::vector<std::int32_t>{0, 1, 2, 0}));
    EXPECT_EQ(weights.PageCount(), 2);

    weights.putAllInOneMail(list);
    EXPECT_EQ(weights.TabPages(), (std::vector<std::int32_t>{1, 1, 1, 0}));
    EXPECT_EQ(weights.PageCount(), 1);

    // After "Nouveau" and new entries, every entry gets its own weight.
    list.NewMail();
    list.AddAttach(dir.sizedFile("n.jpg", 3'000'000));
    // SetTabPages reads the weights again itself, as the new TabPoids shows without a call to
    // SetTabPoids.
    weights.SetTabPages(list, false);
    EXPECT_EQ(weights.TabPoids(), (std::vector<std::int32_t>{3000}));
    EXPECT_EQ(weights.TabPages(), (std::vector<std::int32_t>{1}));
}

}  // namespace
}  // namespace ambrelo::mail
