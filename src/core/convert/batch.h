#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/app/app_state.h"

namespace ambrelo::convert {

class CopyMaker;

// What happened to one queued path.
struct FileOutcome {
    enum class Kind { Converted, PassedOver, Failed };
    Kind kind = Kind::PassedOver;
    std::string source;  // the queued path
    std::string copy;    // the web copy's full path (Converted only)
    std::string reason;   // why it failed: a few French words (Failed only)
    std::string detail;   // the libraries' own account of it, for those who ask
    std::string warning;  // what the copy lacks, in French (Converted only; empty when nothing)
};

// The whole batch, handed to `ended`.
struct BatchSummary {
    std::vector<FileOutcome> files;  // one per path handled, in queue order
    std::string webDir;
    bool cancelled = false;
    bool anyConverted = false;  // a path of a known format was handed over
    std::size_t converted() const;
    std::size_t failed() const;
};

// How the batch reports to its front end. Every callback is optional and
// runs on the worker thread (the thread that runs Traiter): the GUI turns
// each into a queued signal and never touches a widget from it; it must not
// block waiting for the user-interface thread either (EndThread joins).
struct BatchCallbacks {
    // The progress bar appears, its range 1..total, its value 1.
    std::function<void(std::size_t total)> showProgress;
    // Path `index` (1-based) of `total` is being worked on.
    std::function<void(std::size_t index, std::size_t total, const std::string& path)> fileStarted;
    // Path `index` is done, converted or not: the bar's value becomes index.
    std::function<void(std::size_t index, std::size_t total, const FileOutcome& outcome)> fileDone;
    // The progress bar disappears (every exit but the empty batch).
    std::function<void()> hideProgress;
    // The widget's pointer goes back to the default one.
    std::function<void()> resetPointer;
    // The batch converted something and the send box is wanted: start the
    // 100 ms timer whose tick hands TabAttach to the send box.
    std::function<void()> startTimer4;
    // Last call, after IsBusy was cleared: a new batch may start from here.
    std::function<void(const BatchSummary& summary)> ended;
};

struct BatchOptions {
    // Files decoded at once. 0 = one per processor core, at most 4.
    // Naming, saving, TabAttach order and cancel do not depend on it.
    unsigned inFlight = 0;
};

// The batch loop. Runs on the worker thread with IsBusy already claimed.
// Walks TabDropped in order, makes a web copy (in WebDir) of every path whose
// extension is a known format, reads IsCancelled after each path (a cancel
// stops between two files: the copies so far stay listed), clears IsBusy on
// every exit, and asks for the send box through `startTimer4` when something
// was converted and IsNotMyMail is clear. `maker` null = the real engine.
BatchSummary Traiter(app::AppState& state, const BatchCallbacks& callbacks,
                     CopyMaker* maker = nullptr, BatchOptions options = {});

// The worker's handler of MTConnector::ThreadCallUs: Reason 0 runs Traiter,
// any other value does nothing (returns false). Runs on the worker thread.
bool MTC_ThreadCallUs(std::int32_t Reason, std::int32_t Message, app::AppState& state,
                      const BatchCallbacks& callbacks, CopyMaker* maker = nullptr,
                      BatchOptions options = {});

}  // namespace ambrelo::convert
