/*
 * Runs the batch routine Traiter with a fake copy maker and records which callbacks fire and in
 * what order. The tests cover extension filtering and counting, cancellation, per-file failures,
 * the send-box timer, and stable names and order whatever the number of files in flight. The
 * fixture's queue fills AppState's dropped list and web folder and raises IsBusy before each call.
 * The tests then read TabAttach, TabWebCopies, the folder listing and the returned summary.
 * RacingMaker creates the copy's name during prepare to show that an existing file is never
 * overwritten.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <random>
#include <thread>

#include "core/convert/batch.h"
#include "core/convert/copy_maker.h"
#include "core/convert/web_copy.h"
#include "test_support.h"

using namespace ambrelo::convert;
using ambrelo::Result;
using ambrelo::makeError;
using ambrelo::app::AppState;
using ambrelo::test::TempDir;

namespace {

// Stands in for the image engine: the "copy" holds the source's name, files
// whose name holds "bad" cannot be read, and each file takes a random short
// time so that files finish out of order when several are in flight.
class FakeMaker : public CopyMaker {
public:
    // Counts the call, then sleeps a random 0 to 2999 microseconds so that parallel files finish
    // out of order. Names holding "bad" fail. Otherwise it returns a copy whose bytes are the
    // source path, so a test can read a copy back and learn its source.
    Result<PreparedCopy> prepare(const std::string& path, const std::string& fileName,
                                 const std::string& ext) override {
        ++prepared;
        int delay = 0;
        {
            // The generator is shared by all worker threads, so each draw is taken under the
            // mutex.
            std::lock_guard lock(m_mutex);
            delay = static_cast<int>(m_random() % 3000);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(delay));
        if (fileName.find("bad") != std::string::npos) return makeError(1, "image illisible");
        return PreparedCopy{WebCopyBaseName(fileName, ext), {path.begin(), path.end()}};
    }
    // Counted so a test can check that every worker thread reported its end.
    void threadFinished() override { ++threadsFinished; }

    std::atomic<int> prepared{0};
    std::atomic<int> threadsFinished{0};

private:
    std::mutex m_mutex;
    // The fixed seed gives the same sequence of delays each run, though which thread gets which
    // delay still depends on scheduling.
    std::mt19937 m_random{42};
};

// Collects callback names in firing order; fileDone keeps only the last index reported, and ended
// also stores the summary.
struct Recorder {
    std::vector<std::string> events;
    std::size_t shownTotal = 0;
    std::size_t lastValue = 0;
    BatchSummary summary;
    bool ended = false;

    BatchCallbacks callbacks() {
        BatchCallbacks c;
        c.showProgress = [this](std::size_t total) { shownTotal = total; events.push_back("show"); };
        c.fileDone = [this](std::size_t index, std::size_t, const FileOutcome&) { lastValue = index; };
        c.hideProgress = [this] { events.push_back("hide"); };
        c.resetPointer = [this] { events.push_back("pointer"); };
        c.startTimer4 = [this] { events.push_back("timer4"); };
        c.ended = [this](const BatchSummary& s) {
            summary = s;
            ended = true;
            events.push_back("ended");
        };
        return c;
    }
};

class Batch : public ::testing::Test {
protected:
    // The sources live in the test's folder and the copies go there too. IsBusy is raised because
    // the tests check that Traiter lowers it.
    void queue(const std::vector<std::string>& names) {
        state.TabDropped.clear();
        for (const std::string& name : names) state.TabDropped.push_back(dir / name);
        state.WebDir = dir.path();
        state.IsBusy = true;
    }
    TempDir dir;
    AppState state;
    FakeMaker maker;
    Recorder recorder;
};

}  // namespace

// Five paths are counted and shown (total 5, last index 5), yet only a.JPG and d.cr2 reach the
// maker. c.txt, the folder and b.jpeg are passed over; b.jpeg is index 1.
TEST_F(Batch, FiltersByExtensionAndCountsEveryPath) {
    queue({"a.JPG", "b.jpeg", "c.txt", "d.cr2", "folder"});
    const BatchSummary summary = Traiter(state, recorder.callbacks(), &maker);
    EXPECT_EQ(state.TabAttach.snapshot(), (std::vector<std::string>{dir / "a_web.jpg", dir / "d_web.jpg"}));
    EXPECT_EQ(state.TabWebCopies.snapshot(), state.TabAttach.snapshot());
    EXPECT_EQ(recorder.shownTotal, 5U);
    EXPECT_EQ(recorder.lastValue, 5U);
    EXPECT_EQ(summary.converted(), 2U);
    EXPECT_EQ(summary.files[1].kind, FileOutcome::Kind::PassedOver);
    // timer4, which opens the send box, comes after pointer. The other tests show it appears only
    // when a file was handed to the converter and IsNotMyMail is false.
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"show", "hide", "pointer", "timer4", "ended"}));
    EXPECT_FALSE(state.IsBusy.load());
    EXPECT_EQ(maker.prepared.load(), 2);
}

TEST_F(Batch, CancelDuringTheSecondOfFiveFinishesItAndStops) {
    queue({"1.jpg", "2.jpg", "3.jpg", "4.jpg", "5.jpg"});
    BatchCallbacks callbacks = recorder.callbacks();
    // Raising IsCancelled from fileStarted of file 2 lets that file finish. No later file leaves a
    // copy on disk, and timer4 is skipped.
    callbacks.fileStarted = [this](std::size_t index, std::size_t, const std::string&) {
        if (index == 2) state.IsCancelled = true;  // the user clicks while file 2 is converted
    };
    const BatchSummary summary = Traiter(state, callbacks, &maker, {.inFlight = 2});
    EXPECT_TRUE(summary.cancelled);
    EXPECT_EQ(state.TabAttach.snapshot(), (std::vector<std::string>{dir / "1_web.jpg", dir / "2_web.jpg"}));
    EXPECT_EQ(ambrelo::test::listNames(dir.path()), (std::vector<std::string>{"1_web.jpg", "2_web.jpg"}));
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"show", "hide", "pointer", "ended"}));  // no send box
    EXPECT_FALSE(state.IsBusy.load());
}

// With nothing queued, neither show nor hide fires; only ended does, and IsBusy is still cleared.
TEST_F(Batch, EmptyQueueEndsAtOnce) {
    queue({});
    Traiter(state, recorder.callbacks(), &maker);
    EXPECT_EQ(recorder.events, std::vector<std::string>{"ended"});
    EXPECT_FALSE(state.IsBusy.load());
}

// x.jpeg is passed over as in the first test, so nothing reaches the converter and there is no
// timer4.
TEST_F(Batch, NoSendBoxWithoutAConvertibleFileOrWhenTheUserMailsElsewhere) {
    queue({"notes.txt", "x.jpeg"});
    Traiter(state, recorder.callbacks(), &maker);
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"show", "hide", "pointer", "ended"}));

    Recorder second;
    queue({"a.jpg"});
    // Even with one copy made, IsNotMyMail alone suppresses timer4.
    state.IsNotMyMail = true;
    Traiter(state, second.callbacks(), &maker);
    EXPECT_EQ(second.events, (std::vector<std::string>{"show", "hide", "pointer", "ended"}));
    EXPECT_EQ(state.TabAttach.size(), 1U);
}

// The maker's own text is kept as detail, while the summary's reason is the fixed French wording
// "fichier endommagé".
TEST_F(Batch, AnUnreadableFileIsReportedAndTheOthersGoOn) {
    queue({"a.jpg", "bad.jpg", "c.png"});
    const BatchSummary summary = Traiter(state, recorder.callbacks(), &maker);
    EXPECT_EQ(state.TabAttach.snapshot(), (std::vector<std::string>{dir / "a_web.jpg", dir / "c_web.jpg"}));
    ASSERT_EQ(summary.files.size(), 3U);
    EXPECT_EQ(summary.files[1].kind, FileOutcome::Kind::Failed);
    EXPECT_EQ(summary.files[1].reason, "fichier endommagé");
    EXPECT_EQ(summary.files[1].detail, "image illisible");
    EXPECT_EQ(summary.failed(), 1U);
    // It was handed to the converter, so the send box still opens for the others.
    EXPECT_EQ(recorder.events.at(3), "timer4");
}

// The same ten names run with 1, 2 and 4 files in flight, each time into a fresh web folder. Of
// the ten, z.txt is skipped and bad.jpg fails, leaving 8 entries. The fourth accepted file is the
// second x.jpg, so it gets the "Copie de" name.
TEST_F(Batch, FilesInFlightChangeNeitherNamesNorOrder) {
    const std::vector<std::string> names = {"x.jpg", "y.png", "x.JPG.jpg", "x.jpg", "z.txt", "x.jpg",
                                            "bad.jpg", "w.tif", "x.jpg", "v.bmp"};
    std::vector<std::vector<std::string>> listings;
    std::vector<std::vector<std::string>> attach;
    for (unsigned inFlight : {1U, 2U, 4U}) {
        TempDir web;
        queue(names);
        state.WebDir = web.path();
        state.TabAttach.clear();
        // Empty callbacks: the batch must run with none of them set.
        Traiter(state, {}, &maker, {.inFlight = inFlight});
        std::vector<std::string> names_in_order;
        for (const std::string& copy : state.TabAttach.snapshot()) {
            // Strips the web folder prefix and appends the copy's bytes, which are its source
            // path, so each entry shows the name and where it came from.
            names_in_order.push_back(copy.substr(web.path().size()) + " <- " + ambrelo::test::readFile(copy));
        }
        attach.push_back(names_in_order);
        listings.push_back(ambrelo::test::listNames(web.path()));
    }
    EXPECT_EQ(attach[0], attach[1]);
    EXPECT_EQ(attach[0], attach[2]);
    EXPECT_EQ(listings[0], listings[2]);
    ASSERT_EQ(attach[0].size(), 8U);
    EXPECT_EQ(attach[0][0], "x_web.jpg <- " + dir / "x.jpg");
    EXPECT_EQ(attach[0][3], "Copie de x_web.jpg <- " + dir / "x.jpg");
}

// Cancelled before the start, the batch still converts the first file, and each of the three
// workers calls threadFinished.
TEST_F(Batch, WorkerThreadsEndCleanlyEvenAfterACancel) {
    queue({"1.jpg", "2.jpg", "3.jpg", "4.jpg", "5.jpg", "6.jpg"});
    state.IsCancelled = true;  // stops after the first file
    Traiter(state, {}, &maker, {.inFlight = 3});
    EXPECT_EQ(state.TabAttach.size(), 1U);
    EXPECT_EQ(maker.threadsFinished.load(), 3);
}

namespace {

// Another program creates the copy's name while the copy is being made.
class RacingMaker : public FakeMaker {
public:
    explicit RacingMaker(std::string intruder) : m_intruder(std::move(intruder)) {}
    Result<PreparedCopy> prepare(const std::string& path, const std::string& fileName,
                                 const std::string& ext) override {
        // The intruder file appears before the copy is placed, so the batch must choose the "Copie
        // de" name and leave the intruder's content as it was.
        ambrelo::test::writeFile(m_intruder, "not ours");
        return FakeMaker::prepare(path, fileName, ext);
    }

private:
    std::string m_intruder;
};

}  // namespace

TEST_F(Batch, ANameTakenWhileTheCopyIsMadeIsLeftAlone) {
    queue({"IMG.jpg"});
    RacingMaker racing(dir / "IMG_web.jpg");
    Traiter(state, {}, &racing);
    EXPECT_EQ(state.TabAttach.snapshot(), std::vector<std::string>{dir / "Copie de IMG_web.jpg"});
    EXPECT_EQ(ambrelo::test::readFile(dir / "IMG_web.jpg"), "not ours");
}
