// Owns the worker threads and the job they share. Workers sleep on a condition until a job is
// posted and take blocks from one counter; the caller takes blocks too and then waits for the
// last one. A job wakes only the workers it can use (one fewer than its blocks), the caller two
// and each woken worker two more: every wake-up costs its waker time in the system and, on a
// busy machine, a thread that comes back late.
// Never starts a thread before the first job that has more than one block.
#include "core/parallel.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <unistd.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/interrupt_check.h"
#include "core/module_state.h"

namespace {

// A job that may be stopped: what long_loop_may_go_on is asked with, and whether it said no.
struct Stop {
    const char* what;
    std::atomic<bool> stopped;
};

struct Job {
    void (*body)(int, void*) = nullptr;
    void* context = nullptr;
    int blocks = 0;
    Stop* stop = nullptr;
};

// The processors this process may run on now (its affinity, asked each call); 0 when unknown.
int processors_allowed() {
    cpu_set_t set;
    CPU_ZERO(&set);
    return sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 0;
}

class Pool {
  public:
    ~Pool() { stop_workers(); }

    // The machine's count is read once: the library asks the system (a file read) on every call.
    // It is the processors this process may run on (taskset, a container's cpuset), not all of
    // them: more threads than those only wait for each other.
    int threads() {
        if (wanted_ > 0) return wanted_;
        static const int machine = [] {
            if (int allowed = processors_allowed(); allowed > 0) return allowed;
            unsigned hw = std::thread::hardware_concurrency();
            return hw > 0 ? static_cast<int>(hw) : 1;
        }();
        return machine;
    }

    void set_threads(int count) {
        std::lock_guard<std::mutex> run(run_mutex_);
        stop_workers();
        wanted_ = count > 0 ? count : 0;
    }

    // `what' names a job that may be stopped (see parallel_blocks_stoppable), or is null.
    bool run(int blocks, void (*body)(int, void*), void* context, const char* what = nullptr, bool serial = false) {
        if (blocks <= 0) return true;
        if (inside_job_) {  // a nested job is stopped with its outer one
            for (int b = 0; b < blocks; b++) body(b, context);
            return true;
        }
        Stop stop{what, {false}};
        struct Asking {  // this thread polls for the job, whichever way it ends
            Stop* before;
            explicit Asking(Stop* s) : before(current_stop_) { current_stop_ = s, caller_ = true; }
            ~Asking() { current_stop_ = before, caller_ = false; }
        } asking(what ? &stop : nullptr);
        if (serial || blocks == 1 || threads() == 1) {
            for (int b = 0; b < blocks && !job_stopped(); b++) body(b, context);
            return !stop.stopped.load(std::memory_order_relaxed);
        }
        std::lock_guard<std::mutex> run(run_mutex_);
        int want = std::min(threads(), blocks) - 1;
        if (static_cast<int>(workers_.size()) < want) start_workers(want);
        Job job{body, context, blocks, what ? &stop : nullptr};
        std::uint64_t generation;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            job_ = job;
            done_blocks_.store(0, std::memory_order_relaxed);
            generation = generation_ = (generation_ + 1) & kGenerationMask;
            seats_ = want;
            ticket_.store(generation << 32, std::memory_order_relaxed);
        }
        // A worker still busy with the last job may take a seat instead of a sleeper; the sleeper
        // woken for it finds none left and sleeps on, so no more than `want' ever join. The caller
        // wakes two and each worker that takes a seat two more while seats are left: woken all
        // at once by the caller, fourteen sleepers kept it in the system's wake-ups for 0.5-0.9 ms
        // (a psout of 1.2 MB waited that long before its first line).
        for (int k = 0; k < std::min(want, kWakesEach); k++) wake_.notify_one();
        take_blocks(generation, job);
        // Most small jobs end on the caller's own blocks: then it returns without the lock that
        // the workers waking for this job contend for.
        auto done = [&] { return done_blocks_.load(std::memory_order_acquire) == blocks; };
        if (done()) return !stop.stopped.load(std::memory_order_relaxed);
        std::unique_lock<std::mutex> lock(mutex_);
        if (!what) {
            finished_.wait(lock, done);
            return true;
        }
        // The caller's blocks are done; it goes on asking for the ones the workers still run.
        while (!finished_.wait_for(lock, std::chrono::milliseconds(20), done)) {
            lock.unlock();
            job_stopped();
            lock.lock();
        }
        return !stop.stopped.load(std::memory_order_relaxed);
    }

    // Asked by the blocks of a job (see parallel_job_stopped): the poll itself runs on the
    // caller's thread only, which serves the signals and the window.
    static bool job_stopped() {
        Stop* stop = current_stop_;
        if (!stop) return false;
        if (stop->stopped.load(std::memory_order_relaxed)) return true;
        if (!caller_ || long_loop_may_go_on(stop->what)) return false;
        stop->stopped.store(true, std::memory_order_relaxed);
        return true;
    }

  private:
    // The ticket holds the job's generation above its next block, so a worker that wakes late
    // for an old job cannot take a block of a newer one, nor run a block of a finished job (its
    // blocks are all taken before it can finish). The generation wraps at 32 bits: a worker
    // would have to sleep between reading the job and its first claim through 2^32 jobs.
    static constexpr std::uint64_t kGenerationMask = 0xffffffffu;
    static constexpr int kWakesEach = 2;
    void take_blocks(std::uint64_t generation, const Job& job) {
        inside_job_ = true;
        Stop* const outside = current_stop_;
        current_stop_ = job.stop;
        int finished = 0;
        std::uint64_t t = ticket_.load(std::memory_order_relaxed);
        for (;;) {
            if ((t >> 32) != generation || static_cast<int>(t & 0xffffffffu) >= job.blocks) break;
            if (!ticket_.compare_exchange_weak(t, t + 1, std::memory_order_acq_rel, std::memory_order_relaxed))
                continue;
            job.body(static_cast<int>(t & 0xffffffffu), job.context);
            finished++;
            t = ticket_.load(std::memory_order_relaxed);
        }
        inside_job_ = false;
        current_stop_ = outside;
        if (finished == 0) return;
        // The count is only ever added to by a thread that ran blocks of this job, all before
        // the job can end, so no late worker changes a later job's count.
        if (done_blocks_.fetch_add(finished, std::memory_order_acq_rel) + finished != job.blocks || caller_) return;
        std::lock_guard<std::mutex> lock(mutex_);  // the caller waits under it: no wake-up lost
        finished_.notify_all();
    }

    void worker() {
        std::uint64_t seen = 0;
        for (;;) {
            Job job;
            int wakes = 0;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                wake_.wait(lock, [&] { return stopping_ || (generation_ != seen && seats_ > 0); });
                if (stopping_) return;
                seats_--;
                seen = generation_;
                job = job_;
                wakes = std::min(seats_, kWakesEach);
            }
            for (int k = 0; k < wakes; k++) wake_.notify_one();
            take_blocks(seen, job);
        }
    }

    void start_workers(int count) {
        stop_workers();
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = false;
        }
        for (int k = 0; k < count; k++) workers_.emplace_back([this] { worker(); });
    }

    void stop_workers() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        for (std::thread& t : workers_) t.join();
        workers_.clear();
    }

    std::mutex run_mutex_; // one job at a time
    std::mutex mutex_;     // the job, the generation, the seats; the caller waits under it
    std::condition_variable wake_, finished_;
    std::vector<std::thread> workers_;
    Job job_;
    static thread_local bool inside_job_;
    static thread_local bool caller_;
    static thread_local Stop* current_stop_;
    std::atomic<std::uint64_t> ticket_{0};

  public:
    static bool inside_job() { return inside_job_; }

  private:
    std::atomic<int> done_blocks_{0};
    std::uint64_t generation_ = 0;
    int seats_ = 0;  // workers the current job may still wake
    bool stopping_ = false;
    int wanted_ = 0;
};

thread_local bool Pool::inside_job_ = false;
thread_local bool Pool::caller_ = false;
thread_local Stop* Pool::current_stop_ = nullptr;

Pool& pool() {
    static Pool instance;
    return instance;
}

} // namespace

int parallel_threads() { return pool().threads(); }

void wait_one_look(bool crowded) {
    if (crowded) {
        sched_yield();
        return;
    }
#if defined(__SSE2__)
    _mm_pause();
#endif
}

struct ProcessorSpread::State {
    cpu_set_t allowed;
    bool known = false;
    std::atomic<bool> held[CPU_SETSIZE];
};

ProcessorSpread::ProcessorSpread() : state_(std::make_unique<State>()) {
    CPU_ZERO(&state_->allowed);
    state_->known = sched_getaffinity(0, sizeof state_->allowed, &state_->allowed) == 0;
    for (auto& h : state_->held) h.store(false, std::memory_order_relaxed);
}

ProcessorSpread::~ProcessorSpread() = default;

void ProcessorSpread::settle(int* held) {
    State& s = *state_;
    const int cpu = sched_getcpu();
    if (!s.known || cpu < 0 || cpu >= CPU_SETSIZE || cpu == *held) return;
    leave(held);
    if (!s.held[cpu].exchange(true, std::memory_order_acq_rel)) {
        *held = cpu;
        return;
    }
    // Taken: the next allowed processor none of the job holds, looked for from here on so that the
    // threads that move at once look in different places first.
    for (int step = 1; step < CPU_SETSIZE; step++) {
        const int to = (cpu + step) % CPU_SETSIZE;
        if (!CPU_ISSET(to, &s.allowed) || s.held[to].load(std::memory_order_relaxed) ||
            s.held[to].exchange(true, std::memory_order_acq_rel))
            continue;
        // Allowed on that one alone the thread moves there now; allowed everywhere again, it stays
        // until the system moves it.
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(to, &one);
        if (sched_setaffinity(0, sizeof one, &one) == 0) {
            sched_setaffinity(0, sizeof s.allowed, &s.allowed);
            *held = to;
        } else {
            s.held[to].store(false, std::memory_order_release);
        }
        return;
    }
}

void ProcessorSpread::leave(int* held) {
    if (*held >= 0) state_->held[*held].store(false, std::memory_order_release);
    *held = -1;
}

bool threads_crowded(int threads) {
    const int allowed = processors_allowed();
    return allowed > 0 && threads > allowed;
}

int idle_processors_now() {
    const int allowed = std::max(1, processors_allowed());
    // The fourth field of the load line: runnable threads / all threads.
    char text[128];
    const int fd = open("/proc/loadavg", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return allowed;
    const ssize_t n = read(fd, text, sizeof text - 1);
    close(fd);
    if (n <= 0) return allowed;
    text[n] = 0;
    const char* at = text;
    for (int field = 0; field < 3 && at; field++) {
        at = std::strchr(at, ' ');
        if (at) at++;
    }
    if (!at) return allowed;
    const long running = std::strtol(at, nullptr, 10);
    return static_cast<int>(std::max<long>(0, allowed - std::max<long>(0, running - 1)));
}

bool inside_parallel_job() { return Pool::inside_job(); }

void set_parallel_threads(int count) { pool().set_threads(count); }

void parallel_for_blocks(int blocks, void (*body)(int block, void* context), void* context) {
    pool().run(blocks, body, context);
}

bool parallel_for_blocks_stoppable(int blocks, void (*body)(int block, void* context), void* context,
                                   const char* what, bool serial) {
    return pool().run(blocks, body, context, what, serial);
}

bool parallel_job_stopped() { return Pool::job_stopped(); }

int parallel_piece_width() {
    const int threads = parallel_threads();
    return threads < 1 ? 1 : threads;
}

void parallel_pieces_in_order(long count, int width, void (*make)(long piece, int slot, void* context),
                              void (*take)(long piece, int slot, void* context), void* context) {
    if (count <= 0) return;
    if (width < 1) width = 1;
    const long slots = 2L * width;
    auto slot = [&](long k) { return static_cast<int>(k % slots); };
    // Every thread takes the next piece as soon as it is free, with no batch to wait for; whoever
    // finishes the piece that is next in order hands on it and every finished one after it.
    // A thread waits only for its slot, whose earlier piece is being made by a running thread
    // (pieces are claimed in order and made without waiting), so the job always ends, on one
    // thread too.
    std::atomic<long> next{0};
    std::mutex mutex;
    std::condition_variable freed;
    long taken = 0;                     // pieces before this are handed on
    bool taking = false;                // a thread is handing on pieces
    std::vector<long> made(static_cast<size_t>(slots), -1);  // the piece each slot holds, once made
    auto body = [&](int) {
        for (;;) {
            const long k = next.fetch_add(1, std::memory_order_relaxed);
            if (k >= count) return;
            if (k >= slots) {
                std::unique_lock<std::mutex> lock(mutex);
                freed.wait(lock, [&] { return taken > k - slots; });
            }
            make(k, slot(k), context);
            std::unique_lock<std::mutex> lock(mutex);
            made[static_cast<size_t>(slot(k))] = k;
            if (taking) continue;  // the thread handing on pieces finds this one when its turn comes
            taking = true;
            while (taken < count && made[static_cast<size_t>(slot(taken))] == taken) {
                const long t = taken;
                lock.unlock();
                take(t, slot(t), context);
                lock.lock();
                taken = t + 1;
                freed.notify_all();
            }
            taking = false;
        }
    };
    const int threads = parallel_threads();
    parallel_blocks(static_cast<int>(std::min<long>(count, std::min(threads, width))), body);
}

void claim_cache_lines(void* data, unsigned long bytes) {
    constexpr unsigned long kLine = 64;
    volatile char* c = static_cast<volatile char*>(data);
    for (unsigned long k = 0; k < bytes; k += kLine) c[k] = c[k];
    if (bytes > 0) c[bytes - 1] = c[bytes - 1];
}

namespace {
// No workers between tests: a death test forks, and its child has none of the parent's threads.
const bool threads_registered = register_module_state("worker threads", nullptr, [] { set_parallel_threads(0); });
}  // namespace
