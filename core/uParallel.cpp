// SPDX-License-Identifier: MIT
// Parallel loops over fixed chunks for the numeric analyses: results never depend on the thread count.
#include "core/uParallel.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace {

/// True on a pool worker and on a caller inside a loop: loops started there run inline.
thread_local bool InsideLoop = false;

/// The heartbeat of this thread, if it made one.
thread_local TParallelHeartbeat* Heartbeat = nullptr;

long long NowNanoseconds()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

/// \brief A fixed set of worker threads that wait for one loop at a time.
class TWorkerPool
{
public:
    ~TWorkerPool() { Stop(); }

    int Threads() const { return m_threads; }

    void SetThreads(int count)
    {
        const int wanted = count > 0 ? count : DefaultThreads();
        if (wanted == m_threads) {
            return;
        }
        Stop();
        m_threads = wanted;
    }

    void Run(std::size_t chunks, const std::function<void(std::size_t)>& body)
    {
        if (chunks == 0) {
            return;
        }
        if (chunks == 1 || m_threads <= 1 || InsideLoop) {
            for (std::size_t chunk = 0; chunk < chunks; ++chunk) {
                body(chunk);
                TParallelHeartbeat::Pulse();
            }
            return;
        }
        std::lock_guard<std::mutex> oneLoop(m_loopMutex); // two callers never share the workers
        Start();
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_body = &body;
            m_chunks = chunks;
            m_next.store(0);
            m_busy = m_workers.size();
            m_error = nullptr;
            ++m_generation;
        }
        m_wake.notify_all();
        InsideLoop = true;
        Work();
        InsideLoop = false;
        // The workers' last chunks usually end within microseconds: wait for them awake before sleeping.
        SpinWhile([this] { return m_busy.load(std::memory_order_acquire) != 0; });
        std::unique_lock<std::mutex> lock(m_mutex);
        // While the last chunks run on the workers, a heartbeat of this thread keeps beating.
        while (!m_done.wait_for(lock, std::chrono::milliseconds(20), [this] { return m_busy == 0; })) {
            lock.unlock();
            TParallelHeartbeat::Pulse();
            lock.lock();
        }
        m_body = nullptr;
        if (m_error) {
            std::rethrow_exception(std::exchange(m_error, nullptr));
        }
    }

private:
    /// Spins while busy() holds, for about SpinNanoseconds at most; a loop follows a loop within microseconds
    /// in the analyses, and waking a sleeping thread costs tens of them.
    template <typename TBusy> static void SpinWhile(TBusy busy)
    {
        const long long until = NowNanoseconds() + SpinNanoseconds;
        for (int round = 0; busy(); ++round) {
            if ((round & 63) == 63 && NowNanoseconds() > until) {
                return;
            }
#if defined(__x86_64__) || defined(__i386__)
            __builtin_ia32_pause();
#endif
        }
    }

    static constexpr long long SpinNanoseconds = 50000;

    static int DefaultThreads()
    {
        return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    }

    void Start()
    {
        if (!m_workers.empty()) {
            return;
        }
        m_stopping = false;
        // New workers wait for the next loop: one that took the last loop's generation for a new one would
        // run the finished loop's body and count itself done twice.
        const std::size_t generation = m_generation;
        for (int t = 1; t < m_threads; ++t) {
            m_workers.emplace_back([this, generation] { WorkerLoop(generation); });
        }
    }

    void Stop()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_all();
        for (std::thread& worker : m_workers) {
            worker.join();
        }
        m_workers.clear();
    }

    /// Takes chunks until none is left.
    void Work()
    {
        for (;;) {
            const std::size_t chunk = m_next.fetch_add(1);
            if (chunk >= m_chunks) {
                return;
            }
            try {
                (*m_body)(chunk);
                TParallelHeartbeat::Pulse(); // a beat only the calling thread has
            } catch (...) {
                std::lock_guard<std::mutex> lock(m_mutex);
                if (!m_error) {
                    m_error = std::current_exception();
                }
            }
        }
    }

    void WorkerLoop(std::size_t seen)
    {
        InsideLoop = true;
        for (;;) {
            SpinWhile([&] {
                return !m_stopping.load(std::memory_order_acquire) &&
                       m_generation.load(std::memory_order_acquire) == seen;
            });
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_wake.wait(lock, [&] { return m_stopping || m_generation != seen; });
                if (m_stopping) {
                    return;
                }
                seen = m_generation;
            }
            Work();
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                --m_busy;
            }
            m_done.notify_one();
        }
    }

    int m_threads = DefaultThreads();
    std::vector<std::thread> m_workers;
    std::mutex m_loopMutex;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    const std::function<void(std::size_t)>* m_body = nullptr;
    std::size_t m_chunks = 0;
    std::atomic<std::size_t> m_next{0};
    std::atomic<std::size_t> m_busy{0};
    std::atomic<std::size_t> m_generation{0};
    std::atomic<bool> m_stopping{false};
    std::exception_ptr m_error;
};

TWorkerPool& Pool()
{
    static TWorkerPool pool;
    return pool;
}

} // namespace

TParallelHeartbeat::TParallelHeartbeat(std::function<void()> beat, int intervalMilliseconds)
    : m_beat(std::move(beat)), m_intervalNanoseconds(std::max(0, intervalMilliseconds) * 1000000LL),
      m_lastNanoseconds(NowNanoseconds()), m_outer(Heartbeat)
{
    Heartbeat = this;
}

TParallelHeartbeat::~TParallelHeartbeat()
{
    Heartbeat = m_outer;
}

void TParallelHeartbeat::Pulse()
{
    TParallelHeartbeat* heartbeat = Heartbeat;
    if (!heartbeat || heartbeat->m_beating || !heartbeat->m_beat) {
        return;
    }
    const long long now = NowNanoseconds();
    if (now - heartbeat->m_lastNanoseconds < heartbeat->m_intervalNanoseconds) {
        return;
    }
    heartbeat->m_beating = true;
    const bool wasInside = InsideLoop;
    InsideLoop = true; // loops the beat starts cannot wait for workers busy with this loop
    try {
        heartbeat->m_beat();
    } catch (...) {
        InsideLoop = wasInside;
        heartbeat->m_beating = false;
        throw;
    }
    InsideLoop = wasInside;
    heartbeat->m_beating = false;
    heartbeat->m_lastNanoseconds = NowNanoseconds();
}

int ParallelThreads()
{
    return Pool().Threads();
}

void SetParallelThreads(int count)
{
    Pool().SetThreads(count);
}

void ParallelFor(std::size_t chunks, const std::function<void(std::size_t)>& body)
{
    Pool().Run(chunks, body);
}
