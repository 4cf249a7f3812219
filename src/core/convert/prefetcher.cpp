/*
 * Runs CopyMaker::prepare and StageWebCopy for a batch on up to `window` worker threads, each
 * result going into its own slot of m_results. take hands the slots out in order and moves
 * m_consumed forward, which lets waiting workers start later jobs.
 */
#include "core/convert/prefetcher.h"

#include <algorithm>
#include <exception>

namespace ambrelo::convert {

Prefetcher::Prefetcher(CopyMaker& maker, std::string webDir, std::vector<Job> jobs, unsigned window)
    : m_maker(maker), m_webDir(std::move(webDir)), m_jobs(std::move(jobs)), m_results(m_jobs.size()),
      m_window(std::max(1U, window)) {
    // No jobs means no threads; the window is at least 1.
    const std::size_t threads = std::min(m_window, m_jobs.size());
    for (std::size_t i = 0; i < threads; ++i) m_threads.emplace_back(&Prefetcher::work, this);
}

Prefetcher::~Prefetcher() {
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_changed.notify_all();
    for (std::thread& thread : m_threads) thread.join();
}

Result<StagedCopy> Prefetcher::take(std::size_t n) {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [&] { return m_results[n].has_value(); });
    Result<StagedCopy> result = std::move(*m_results[n]);
    m_results[n].reset();
    // With window 3, take(0) sets m_consumed to 1, so jobs up to index 3 may start.
    m_consumed = n + 1;
    lock.unlock();
    m_changed.notify_all();
    return result;
}

void Prefetcher::work() {
    for (;;) {
        std::size_t n = 0;
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [&] {
                return m_stop || m_next >= m_jobs.size() || m_next < m_consumed + m_window;
            });
            if (m_stop || m_next >= m_jobs.size()) break;
            n = m_next++;
        }
        // Runs outside the lock so workers prepare in parallel.
        Result<StagedCopy> result = prepare(m_jobs[n]);
        {
            std::lock_guard lock(m_mutex);
            m_results[n] = std::move(result);
        }
        m_changed.notify_all();
    }
    m_maker.threadFinished();
}

Result<StagedCopy> Prefetcher::prepare(const Job& job) {
    try {
        Result<PreparedCopy> copy = m_maker.prepare(job.path, job.fileName, job.extAsWritten);
        if (!copy) return copy.error();
        return StageWebCopy(m_webDir, *copy);
    } catch (const std::exception& e) {
        // Exceptions become error code 1, so a worker never ends on one.
        return makeError(1, e.what());
    }
}

}  // namespace ambrelo::convert
