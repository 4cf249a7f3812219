#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "core/result.h"

namespace ambrelo::convert {

// The memory the process lets its decoders take at once. Two files decoded
// side by side must not together push the process past 1 GB: each decode
// reserves what it will need before it starts, and waits while the files
// already being decoded leave too little. A file needing more than the whole
// budget is refused at once.
//
// Thread-safe. A thread holds at most one reservation at a time, and never
// waits for another thread while holding one, so waiting cannot deadlock.
class DecodeBudget {
public:
    // Room for decoding: 1 GB (954 MiB) less what the rest of the process
    // takes (libraries, threads, the resize behind a decoder, copies being
    // encoded), about 70 MiB when measured.
    static constexpr std::uint64_t kDefaultBytes = 880ULL << 20;

    // Gives back what it holds when it goes.
    class Reservation {
    public:
        Reservation() = default;
        Reservation(Reservation&& other) noexcept;
        Reservation& operator=(Reservation&& other) noexcept;
        Reservation(const Reservation&) = delete;
        Reservation& operator=(const Reservation&) = delete;
        ~Reservation();

        std::uint64_t bytes() const { return m_bytes; }
    bool held() const { return m_budget != nullptr; }
        void release();

    private:
        friend class DecodeBudget;
        Reservation(DecodeBudget* budget, std::uint64_t bytes) : m_budget(budget), m_bytes(bytes) {}
        DecodeBudget* m_budget = nullptr;
        std::uint64_t m_bytes = 0;
    };

    explicit DecodeBudget(std::uint64_t total = kDefaultBytes) : m_total(total) {}
    DecodeBudget(const DecodeBudget&) = delete;
    DecodeBudget& operator=(const DecodeBudget&) = delete;

    // The process's own budget, shared by every ImageEngine.
    static DecodeBudget& process();

    // Waits until `bytes` fit beside what is reserved, then reserves them;
    // an error (code kEngineImageTooLarge) when they exceed the whole budget.
    Result<Reservation> reserve(std::uint64_t bytes);
    // The same without waiting: nothing (an empty reservation) when the
    // bytes do not fit beside what is reserved now.
    Result<Reservation> tryReserve(std::uint64_t bytes);
    // Waits until `bytes` would fit, reserving nothing: for a caller that
    // gives back what it holds (a source read into memory) before waiting.
    void waitForRoom(std::uint64_t bytes);

    std::uint64_t total() const { return m_total; }
    std::uint64_t inUse() const;

private:
    void giveBack(std::uint64_t bytes);

    const std::uint64_t m_total;
    mutable std::mutex m_mutex;
    std::condition_variable m_freed;
    std::uint64_t m_used = 0;
};

}  // namespace ambrelo::convert
