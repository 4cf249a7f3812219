/*
 * Runs one conversion batch over the dropped paths. Traiter turns the known-format paths into jobs
 * for a Prefetcher, which prepares copies on several threads. The loop then takes them back in
 * queue order, names and saves each one on the calling thread, and records one FileOutcome per
 * path. Callbacks report progress, and finish clears IsBusy and may ask for the send box.
 */
#include "core/convert/batch.h"

#include <algorithm>
#include <thread>

#include "core/app/paths.h"
#include "core/convert/failure_reason.h"
#include "core/convert/format_filter.h"
#include "core/convert/name_claim.h"
#include "core/convert/prefetcher.h"
#include "core/convert/web_copy.h"

namespace ambrelo::convert {

using app::AppState;

namespace {

template <typename Callback, typename... Args>
void notify(const Callback& callback, Args&&... args) {
    if (callback) callback(std::forward<Args>(args)...);
}

unsigned filesInFlight(BatchOptions options) {
    // With inFlight 0 the core count is clamped: 8 cores give 4 files at once, and a
    // hardware_concurrency of 0 (unknown) gives 1.
    if (options.inFlight > 0) return options.inFlight;
    return std::clamp(std::thread::hardware_concurrency(), 1U, 4U);
}

// The paths of the queue that the filter lets through, with what the copy
// needs to know about them.
std::vector<Prefetcher::Job> jobsOf(const std::vector<std::string>& queue) {
    std::vector<Prefetcher::Job> jobs;
    for (const std::string& path : queue) {
        // The filter tests the lowered extension, so "IMG.JPG" passes like "img.jpg"; the job
        // keeps the extension as written for the copy maker.
        if (!IsKnownFormat(app::GetExtension(path, false))) continue;
        jobs.push_back({path, app::GetFileName(path), app::GetExtension(path, true)});
    }
    return jobs;
}

FileOutcome failed(const std::string& source, const Error& error) {
    // The copy and warning are empty, the reason comes from the error code, and the detail is the
    // error's own message.
    return {FileOutcome::Kind::Failed, source, {}, FailureReason(error.code), error.message, {}};
}

// Names one staged copy, in queue order, and lists it.
FileOutcome commit(AppState& state, const std::string& source, Result<StagedCopy> staged) {
    // Both a failed preparation and a failed naming end as Failed; only a saved name reaches
    // TabAttach and TabWebCopies, in queue order because commit is called in that order.
    if (!staged) return failed(source, staged.error());
    Result<std::string> saved = ClaimWebCopyName(state.WebDir, *staged);
    if (!saved) return failed(source, saved.error());
    state.TabAttach.append(*saved);
    state.TabWebCopies.append(*saved);
    return {FileOutcome::Kind::Converted, source, *saved, {}, {}, staged->warning};
}

void finish(AppState& state, const BatchCallbacks& callbacks, const BatchSummary& summary) {
    notify(callbacks.hideProgress);
    notify(callbacks.resetPointer);
    state.IsBusy = false;
    // anyConverted is set as soon as a known-format path is handed over, even if that file then
    // failed, so the timer may start for a batch with no copy.
    if (!summary.cancelled && summary.anyConverted && !state.IsNotMyMail) {
        notify(callbacks.startTimer4);
    }
    notify(callbacks.ended, summary);
}

}  // namespace

std::size_t BatchSummary::converted() const {
    return static_cast<std::size_t>(std::count_if(files.begin(), files.end(), [](const FileOutcome& f) {
        return f.kind == FileOutcome::Kind::Converted;
    }));
}

std::size_t BatchSummary::failed() const {
    return static_cast<std::size_t>(std::count_if(files.begin(), files.end(), [](const FileOutcome& f) {
        return f.kind == FileOutcome::Kind::Failed;
    }));
}

BatchSummary Traiter(AppState& state, const BatchCallbacks& callbacks, CopyMaker* maker,
                     BatchOptions options) {
    BatchSummary summary;
    summary.webDir = state.WebDir;
    const std::vector<std::string>& queue = state.TabDropped;
    const std::size_t total = queue.size();
    // An empty queue only clears IsBusy and calls ended: no progress bar is shown, so none is
    // hidden.
    if (total == 0) {
        state.IsBusy = false;
        notify(callbacks.ended, summary);
        return summary;
    }

    EngineCopyMaker engineMaker;
    RemoveDeadTempFiles(state.WebDir);  // what an earlier, killed batch left
    notify(callbacks.showProgress, total);
    {
        // The block makes the prefetcher's destructor run before finish; engineMaker is declared
        // earlier in the enclosing scope, so it outlives the prefetcher that may use it.
        Prefetcher prefetcher(maker ? *maker : engineMaker, state.WebDir, jobsOf(queue),
                              filesInFlight(options));
        // job counts only known-format paths, so it indexes the list jobsOf built: for [a.jpg,
        // b.txt, c.png], a takes job 0 and c takes job 1.
        std::size_t job = 0;
        for (std::size_t i = 0; i < total; ++i) {
            const std::string& path = queue[i];
            notify(callbacks.fileStarted, i + 1, total, path);
            FileOutcome outcome{FileOutcome::Kind::PassedOver, path, {}, {}, {}, {}};
            if (IsKnownFormat(app::GetExtension(path, false))) {
                summary.anyConverted = true;
                outcome = commit(state, path, prefetcher.take(job++));
            }
            summary.files.push_back(outcome);
            notify(callbacks.fileDone, i + 1, total, outcome);
            // The cancel flag is read only after the current outcome is recorded and reported, so
            // the path in progress always completes.
            if (state.IsCancelled.load()) {
                summary.cancelled = true;
                break;
            }
        }
    }  // files still being prepared after a cancel are finished and dropped here
    finish(state, callbacks, summary);
    return summary;
}

bool MTC_ThreadCallUs(std::int32_t Reason, std::int32_t /*Message*/, AppState& state,
                      const BatchCallbacks& callbacks, CopyMaker* maker, BatchOptions options) {
    // Message is not used.
    if (Reason != 0) return false;
    Traiter(state, callbacks, maker, options);
    return true;
}

}  // namespace ambrelo::convert
