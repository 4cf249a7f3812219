#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/convert/copy_maker.h"
#include "core/convert/web_copy.h"

namespace ambrelo::convert {

// Prepares the web copies of a batch ahead of the loop, a few files at a
// time, on threads of its own, and stages each in a hidden temporary file
// of the web folder (writing it to disk off the loop's path). The loop takes
// the results strictly in order and gives them their names;
// at most `window` jobs are decoding or waiting at once, counted from the
// first one not yet taken, which bounds the memory held.
class Prefetcher {
public:
    struct Job {
        std::string path;
        std::string fileName;
        std::string extAsWritten;
    };

    Prefetcher(CopyMaker& maker, std::string webDir, std::vector<Job> jobs, unsigned window);
    // Stops starting jobs and waits for those in progress (their results are
    // dropped, their temporary files removed).
    ~Prefetcher();
    Prefetcher(const Prefetcher&) = delete;
    Prefetcher& operator=(const Prefetcher&) = delete;

    // Result of job `n` (0-based, taken in increasing order), waiting for it.
    Result<StagedCopy> take(std::size_t n);

private:
    void work();
    Result<StagedCopy> prepare(const Job& job);

    CopyMaker& m_maker;
    std::string m_webDir;
    std::vector<Job> m_jobs;
    std::vector<std::optional<Result<StagedCopy>>> m_results;
    std::size_t m_window;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::size_t m_next = 0;      // first job not started
    std::size_t m_consumed = 0;  // first job not taken
    bool m_stop = false;
    std::vector<std::thread> m_threads;
};

}  // namespace ambrelo::convert
