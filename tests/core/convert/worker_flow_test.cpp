#include <gtest/gtest.h>

#include <future>

#include "core/convert/batch.h"
#include "core/convert/copy_maker.h"
#include "core/convert/intake.h"
#include "core/convert/mt_connector.h"
#include "core/convert/web_copy.h"
#include "test_support.h"

using namespace ambrelo::convert;
using ambrelo::test::TempDir;

namespace {

// Holds the first file until the test lets it go, like a long conversion.
class GatedMaker : public CopyMaker {
public:
    ambrelo::Result<PreparedCopy> prepare(const std::string& path, const std::string& fileName,
                                          const std::string& ext) override {
        if (fileName == "a.jpg") m_gate.wait();
        return PreparedCopy{WebCopyBaseName(fileName, ext), {path.begin(), path.end()}};
    }
    void open() { m_release.set_value(); }

private:
    std::promise<void> m_release;
    std::shared_future<void> m_gate = m_release.get_future().share();
};

}  // namespace

// The user drops, drops again while the first batch runs (refused, nothing
// touched), then drops again once it ended (accepted).
TEST(WorkerFlow, DropsDuringABatchAreRefusedUntilItEnds) {
    TempDir dir;
    for (const char* name : {"a.jpg", "b.jpg"}) ambrelo::test::writeFile(dir / name, "x");
    ambrelo::app::AppState state;
    GatedMaker maker;
    std::promise<BatchSummary> firstEnded;
    std::promise<BatchSummary> secondEnded;
    int batches = 0;  // only touched on the worker thread
    BatchCallbacks callbacks;
    callbacks.ended = [&](const BatchSummary& summary) {
        (batches++ == 0 ? firstEnded : secondEnded).set_value(summary);
    };
    MTConnector connector([&](std::int32_t reason, std::int32_t message) {
        MTC_ThreadCallUs(reason, message, state, callbacks, &maker, {.inFlight = 2});
    });

    ASSERT_EQ(DropIntake(state, {dir / "a.jpg", dir / "b.jpg"}), IntakeStatus::Queued);
    ASSERT_TRUE(StartBatch(state, connector, true));
    EXPECT_EQ(DropIntake(state, {dir / "b.jpg"}), IntakeStatus::Busy);
    EXPECT_FALSE(StartBatch(state, connector, false));
    maker.open();
    EXPECT_EQ(firstEnded.get_future().get().converted(), 2U);
    EXPECT_EQ(state.TabAttach.size(), 2U);

    ASSERT_EQ(DropIntake(state, {dir / "b.jpg"}), IntakeStatus::Queued);
    ASSERT_TRUE(StartBatch(state, connector, true));
    // b_web.jpg is there from the first batch: never overwritten.
    EXPECT_EQ(secondEnded.get_future().get().files.at(0).copy, dir / "Ambrelo_Web/Copie de b_web.jpg");
    connector.EndThread();
    EXPECT_FALSE(state.IsBusy.load());
    EXPECT_EQ(state.TabAttach.size(), 1U);      // emptied by the drop
    EXPECT_EQ(state.TabWebCopies.size(), 3U);   // every copy of the run
}
