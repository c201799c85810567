// SPDX-License-Identifier: MIT
// Parallel loops over fixed chunks for the numeric analyses: results never depend on the thread count.
#include "core/uParallel.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <typeinfo>
#include <unordered_map>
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

void Relax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

/// Spins while busy() holds, for about nanoseconds at most.
template <typename TBusy> void SpinWhile(TBusy busy, long long nanoseconds)
{
    const long long until = NowNanoseconds() + nanoseconds;
    for (int round = 0; busy(); ++round) {
        if ((round & 63) == 63 && NowNanoseconds() > until) {
            return;
        }
        Relax();
    }
}

/// \brief The times of the chunks a caller ran in one loop, and the typical one: the median of the first few,
/// so that a chunk during which the system ran something else (a preempted caller on a busy machine) does not
/// make a loop of a few microseconds look worth calling helpers for.
class TChunkTimes
{
public:
    void Add(long long nanoseconds)
    {
        if (m_count < m_times.size()) {
            m_times[m_count++] = nanoseconds;
        }
    }

    /// The median of the times added (0 if none).
    long long Typical()
    {
        if (m_count == 0) {
            return 0;
        }
        const auto middle = m_times.begin() + static_cast<std::ptrdiff_t>(m_count / 2);
        std::nth_element(m_times.begin(), middle, m_times.begin() + static_cast<std::ptrdiff_t>(m_count));
        return *middle;
    }

private:
    std::array<long long, 31> m_times{};
    std::size_t m_count = 0;
};

/// One loop: its chunks, the next one to take and the ones ended.
struct TLoop
{
    const std::function<void(std::size_t)>* body = nullptr;
    std::size_t chunks = 0;
    unsigned generation = 0;
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> ended{0};
    std::mutex errorMutex;
    std::exception_ptr error;
};

/// \brief A fixed set of worker threads that serve one loop at a time.
///
/// The caller and every helper that gets to run take the next chunk from the loop's shared counter until
/// none is left, so a helper the system does not run takes no chunk and costs the loop nothing, and one that
/// runs takes its share: no guess at the machine's load is needed. A loop only calls helpers where they pay:
/// a loop whose chunks are known (from the last loop of the same body) to take less than a tenth of a
/// millisecond altogether runs on the calling thread, and so does a new one until it has run that long; a
/// loop calls no more helpers than it has work for. The caller waits for the chunks, never for a helper that
/// took none. Helpers wait awake for the next loop for a short while before they sleep.
class TWorkerPool
{
public:
    ~TWorkerPool() { Stop(); }

    int Threads() const { return m_wanted.load(std::memory_order_relaxed); }

    TParallelHelpers Helpers() const { return m_helpers.load(std::memory_order_relaxed); }

    void SetHelpers(TParallelHelpers helpers) { m_helpers.store(helpers, std::memory_order_relaxed); }

    void SetThreads(int count)
    {
        m_wanted.store(count > 0 ? count : DefaultThreads(), std::memory_order_relaxed);
    }

    void Run(std::size_t chunks, const std::function<void(std::size_t)>& body)
    {
        if (chunks == 0) {
            return;
        }
        std::unique_lock<std::mutex> oneLoop(m_loopMutex, std::defer_lock);
        // A loop inside a loop, or beside another thread's loop, runs on its own thread.
        if (chunks == 1 || InsideLoop || Threads() <= 1 || !oneLoop.try_lock()) {
            RunInline(chunks, body);
            return;
        }
        Adopt();
        if (HelperCount() == 0) {
            oneLoop.unlock();
            RunInline(chunks, body);
            return;
        }

        TLoop loop;
        loop.body = &body;
        loop.chunks = chunks;
        loop.generation = ++m_generation;
        const std::type_info* site = &body.target_type();
        const auto known = m_chunkNanoseconds.find(site);
        // A loop of unknown cost starts on the calling thread and calls helpers once it has run long enough.
        std::size_t helpers = 0;
        if (Helpers() == TParallelHelpers::Always) {
            helpers = std::min(HelperCount(), chunks - 1);
        } else if (known != m_chunkNanoseconds.end() &&
                   static_cast<double>(known->second) * static_cast<double>(chunks) >= InlineNanoseconds) {
            helpers = HelpersFor(chunks, known->second);
        }
        bool published = false;
        if (helpers > 0) {
            Publish(loop, helpers);
            published = true;
        }

        InsideLoop = true;
        TChunkTimes times;
        std::size_t ran = 0;
        const long long start = NowNanoseconds();
        for (;;) {
            const std::size_t chunk = loop.next.fetch_add(1, std::memory_order_relaxed);
            if (chunk >= chunks) {
                break;
            }
            const long long before = NowNanoseconds();
            Guarded(loop, [&] { (*loop.body)(chunk); });
            const long long after = NowNanoseconds();
            times.Add(after - before);
            ++ran;
            loop.ended.fetch_add(1, std::memory_order_acq_rel);
            Guarded(loop, [] { TParallelHeartbeat::Pulse(); }); // a beat only the calling thread has
            // A loop that turns out longer than it was thought to be takes helpers for the rest.
            if (!published && chunk + 1 < chunks && after - start >= InlineNanoseconds) {
                published = true;
                const std::size_t more = HelpersFor(chunks - chunk - 1, times.Typical());
                if (more > 0) {
                    Publish(loop, more);
                }
            }
        }
        if (loop.ended.load(std::memory_order_acquire) != chunks) {
            // The helpers' last chunks usually end within microseconds: wait for them awake first.
            SpinWhile([&] { return loop.ended.load(std::memory_order_acquire) != chunks; }, SpinNanoseconds);
            std::unique_lock<std::mutex> lock(m_mutex);
            // While the last chunks run on the helpers, a heartbeat of this thread keeps beating.
            while (!m_ended.wait_for(lock, std::chrono::milliseconds(20),
                                     [&] { return loop.ended.load(std::memory_order_acquire) == chunks; })) {
                lock.unlock();
                Guarded(loop, [] { TParallelHeartbeat::Pulse(); });
                lock.lock();
            }
        }
        InsideLoop = false;
        if (published) {
            // A helper that saw this loop may still be about to find that no chunk is left: the loop lives on
            // this thread's stack until it has gone.
            m_loop.store(nullptr, std::memory_order_seq_cst);
            while (m_inside.load(std::memory_order_seq_cst) != 0) {
                std::this_thread::yield();
            }
        }
        if (ran > 0) {
            m_chunkNanoseconds[site] = times.Typical();
        }
        if (loop.error) {
            std::rethrow_exception(loop.error);
        }
    }

private:
    /// Below this much work a loop runs on the calling thread: waking a sleeping helper costs tens of
    /// microseconds, more on a busy machine (item scaling at 200 items ran slower on 8 threads than on one
    /// with 40 microseconds here).
    static constexpr double InlineNanoseconds = 100000;
    /// Each helper is worth its wake-up only with about this much work of its own.
    static constexpr double HelperNanoseconds = 50000;
    /// How long helpers and the caller wait awake; a loop follows a loop within microseconds in the analyses.
    static constexpr long long SpinNanoseconds = 50000;

    struct alignas(64) TWorker
    {
        std::thread thread;
        std::atomic<unsigned> ticket{0}; // the generation of the last loop this worker was asked to help
        std::mutex mutex;                // with wake: where the worker sleeps between loops
        std::condition_variable wake;

        void Call(unsigned generation)
        {
            ticket.store(generation, std::memory_order_release);
            {
                // A worker between its look at the ticket and its sleep holds the mutex: it cannot miss this.
                const std::lock_guard<std::mutex> lock(mutex);
            }
            wake.notify_one();
        }
    };

    static int DefaultThreads()
    {
        return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    }

    /// Runs the chunks in order on this thread; the loops they start run inline, and only an outermost loop
    /// beats. A loop of one chunk is plain code of the caller: loops inside it are loops of their own.
    static void RunInline(std::size_t chunks, const std::function<void(std::size_t)>& body)
    {
        if (chunks == 1 && !InsideLoop) {
            body(0);
            TParallelHeartbeat::Pulse();
            return;
        }
        const bool outermost = !InsideLoop;
        struct TRestore
        {
            bool value;
            ~TRestore() { InsideLoop = value; }
        } restore{InsideLoop};
        InsideLoop = true;
        for (std::size_t chunk = 0; chunk < chunks; ++chunk) {
            body(chunk);
            if (outermost) {
                TParallelHeartbeat::Pulse();
            }
        }
    }

    /// Runs step, keeping its error (the first of the loop) for the caller.
    template <typename TStep> static void Guarded(TLoop& loop, TStep step)
    {
        try {
            step();
        } catch (...) {
            std::lock_guard<std::mutex> lock(loop.errorMutex);
            if (!loop.error) {
                loop.error = std::current_exception();
            }
        }
    }

    /// Takes on the count of threads asked for since the last loop (never while one runs); the workers start
    /// when a loop first calls for them, so a program whose loops are all small starts none.
    void Adopt()
    {
        const int wanted = Threads();
        if (wanted != m_threads) {
            Stop();
            m_threads = wanted;
            m_startFailed = false;
        }
    }

    /// The helpers a loop may call: one thread fewer than the count, or the workers that did start.
    std::size_t HelperCount() const
    {
        return m_startFailed ? m_workers.size() : static_cast<std::size_t>(m_threads - 1);
    }

    /// How many helpers a loop of count chunks of perChunk nanoseconds each should call: one for each
    /// helper's worth of work, at most one per chunk beside the caller's.
    std::size_t HelpersFor(std::size_t count, long long perChunk) const
    {
        const std::size_t helpers = std::min(HelperCount(), count > 0 ? count - 1 : 0);
        const double work = static_cast<double>(perChunk) * static_cast<double>(count);
        return std::min(helpers, static_cast<std::size_t>(work / HelperNanoseconds));
    }

    void Publish(TLoop& loop, std::size_t helpers)
    {
        if (m_workers.empty() && !m_startFailed) {
            Start();
        }
        m_loop.store(&loop, std::memory_order_seq_cst);
        for (std::size_t k = 0; k < helpers && k < m_workers.size(); ++k) {
            m_workers[k]->Call(loop.generation);
        }
    }

    /// Starts the workers for the loop that calls for them first (the current generation): they start from
    /// the generation before it, so that its call wakes them.
    void Start()
    {
        m_stopping.store(false);
        const unsigned before = m_generation - 1;
        try {
            for (int t = 1; t < m_threads; ++t) {
                auto worker = std::make_unique<TWorker>();
                worker->ticket.store(before);
                TWorker* raw = worker.get();
                // The ticket it starts from is given, not read by the thread: one that starts late would
                // take a call made meanwhile (a loop, or the stop) for where it started, and sleep through
                // it.
                raw->thread = std::thread([this, raw, before] { WorkerLoop(*raw, before); });
                m_workers.push_back(std::move(worker));
            }
        } catch (const std::exception&) {
            // No more threads (memory or the system's limit): loops run on the workers that did start, or on
            // the calling thread alone, and no new start is tried until the count changes.
            m_startFailed = true;
        }
    }

    void Stop()
    {
        m_stopping.store(true, std::memory_order_seq_cst);
        for (auto& worker : m_workers) {
            worker->Call(worker->ticket.load() + 1);
        }
        for (auto& worker : m_workers) {
            worker->thread.join();
        }
        m_workers.clear();
    }

    void WorkerLoop(TWorker& me, unsigned seen)
    {
        InsideLoop = true;
        for (;;) {
            unsigned ticket = me.ticket.load(std::memory_order_acquire);
            if (ticket == seen) {
                SpinWhile([&] { return me.ticket.load(std::memory_order_acquire) == seen; }, SpinNanoseconds);
                ticket = me.ticket.load(std::memory_order_acquire);
                if (ticket == seen) {
                    std::unique_lock<std::mutex> lock(me.mutex);
                    me.wake.wait(lock, [&] { return me.ticket.load(std::memory_order_acquire) != seen; });
                    continue;
                }
            }
            seen = ticket;
            if (m_stopping.load(std::memory_order_acquire)) {
                return;
            }
            m_inside.fetch_add(1, std::memory_order_seq_cst);
            TLoop* loop = m_loop.load(std::memory_order_seq_cst);
            if (loop && loop->generation == seen) {
                for (;;) {
                    const std::size_t chunk = loop->next.fetch_add(1, std::memory_order_relaxed);
                    if (chunk >= loop->chunks) {
                        break;
                    }
                    Guarded(*loop, [&] { (*loop->body)(chunk); });
                    if (loop->ended.fetch_add(1, std::memory_order_acq_rel) + 1 == loop->chunks) {
                        std::lock_guard<std::mutex> lock(m_mutex);
                        m_ended.notify_one();
                    }
                }
            }
            m_inside.fetch_sub(1, std::memory_order_seq_cst);
        }
    }

    std::atomic<int> m_wanted{DefaultThreads()};
    std::atomic<TParallelHelpers> m_helpers{TParallelHelpers::WherePaying};
    int m_threads = 0; // the count the workers were started for
    bool m_startFailed = false;
    std::vector<std::unique_ptr<TWorker>> m_workers;
    std::mutex m_loopMutex;
    std::mutex m_mutex;
    std::condition_variable m_ended;
    unsigned m_generation = 0;
    std::atomic<TLoop*> m_loop{nullptr};
    std::atomic<int> m_inside{0};
    std::atomic<bool> m_stopping{false};
    /// The last time a chunk took, by loop body (each lambda is its own type).
    std::unordered_map<const std::type_info*, long long> m_chunkNanoseconds;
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

TParallelHelpers ParallelHelpers()
{
    return Pool().Helpers();
}

void SetParallelHelpers(TParallelHelpers helpers)
{
    Pool().SetHelpers(helpers);
}

void ParallelFor(std::size_t chunks, const std::function<void(std::size_t)>& body)
{
    Pool().Run(chunks, body);
}
