// The one pool of worker threads, for the all-pairs loops of the knot's motion and its energies and
// the text of the large mesh files; the rest of the program stays single-threaded. Started on first use; a job is a fixed count of
// blocks, each run exactly once by some thread, so a result written per block and combined in
// block order does not depend on how many threads ran it.
#pragma once

#include <memory>

// Threads a job may use: the machine's count unless set_parallel_threads() chose one.
int parallel_threads();
// One look of a thread that waits for another thread that runs: a pause on its own core, which it
// keeps (on this kernel a yield puts the yielder behind a whole time slice of the other thread on
// its core, some milliseconds on a busy machine), or a yield where the waiters may outnumber the
// processors (`crowded': the one waited for may need the waiter's core).
void wait_one_look(bool crowded);
// True when `threads' outnumber the processors the process may run on now.
bool threads_crowded(int threads);
// The processors the process may run on that no runnable thread of the machine but the caller
// holds at this moment, by the kernel's count of runnable threads: a hint, stale at once.
int idle_processors_now();
// The processors a job's threads run on, so that no two of them share one while others are free.
// Woken on a machine whose every processor runs other work, a thread is left on its waker's
// processor or its own last one (the system finds none idle to move it to): the makers of a
// file's pieces gathered there, four to eight of them, and shared one processor's time with the
// work it ran, each getting a fifth of it or less while the other processors ran our threads
// none. A thread that finds its processor held by another of the job's moves to one that none
// holds; a thread alone on its processor, or on a machine with idle ones, asks nothing of the
// system. Made by the job's caller, shared by its threads.
class ProcessorSpread {
  public:
    ProcessorSpread();
    ~ProcessorSpread();
    ProcessorSpread(const ProcessorSpread&) = delete;
    ProcessorSpread& operator=(const ProcessorSpread&) = delete;
    // Called by a thread of the job now and then (a look at its processor, a fraction of a
    // microsecond); *held is the processor it holds, -1 before its first call. Moves it when it
    // shares its processor with another of the job's threads and one that none holds is left.
    void settle(int* held);
    // Gives up the thread's processor when it leaves the job.
    void leave(int* held);

  private:
    struct State;
    std::unique_ptr<State> state_;
};
// Forces the count (tests compare 1 with many); 0 goes back to the machine's count.
void set_parallel_threads(int count);

// Runs body(block, context) for every block in [0, blocks) and returns when all are done. Blocks
// may run in any order and on any thread; a call from inside a block runs its blocks in line.
void parallel_for_blocks(int blocks, void (*body)(int block, void* context), void* context);

// True on a thread while it runs a block of a job (a worker, or the caller taking blocks).
bool inside_parallel_job();

// The same for any callable, without a virtual call per block.
template <class Body>
void parallel_blocks(int blocks, Body& body) {
    parallel_for_blocks(
        blocks, [](int block, void* context) { (*static_cast<Body*>(context))(block); }, &body);
}

// A job that may be stopped (by the interrupt or the closed world's budget, through
// long_loop_may_go_on(what)): its blocks ask parallel_job_stopped() every few milliseconds of work
// and end early once it is true. The poll runs on the caller's thread, from its own blocks and
// while it waits for the workers'. False when the job was stopped: its results are partial.
// `serial' runs the blocks in line on the caller's thread (a job too small to share out).
bool parallel_for_blocks_stoppable(int blocks, void (*body)(int block, void* context), void* context,
                                   const char* what, bool serial = false);
bool parallel_job_stopped();

template <class Body>
bool parallel_blocks_stoppable(int blocks, Body& body, const char* what, bool serial = false) {
    return parallel_for_blocks_stoppable(
        blocks, [](int block, void* context) { (*static_cast<Body*>(context))(block); }, &body, what, serial);
}

// Pieces 0 .. count-1 of an output that must go out in order: make(piece, slot) makes a piece
// into the caller's slot on the pool's threads, up to `width` at once, and take(piece, slot)
// hands the pieces on in order, one at a time, from whichever thread finished the next one, while
// the others go on making. The caller owns 2 x width slots (slot = piece mod 2 width); a piece
// must depend on its number alone.
void parallel_pieces_in_order(long count, int width, void (*make)(long piece, int slot, void* context),
                              void (*take)(long piece, int slot, void* context), void* context);
// The width for parallel_pieces_in_order: the threads.
int parallel_piece_width();

template <class Make, class Take>
void parallel_pieces(long count, int width, Make& make, Take& take) {
    struct Both {
        Make& make;
        Take& take;
    } both{make, take};
    parallel_pieces_in_order(
        count, width, [](long piece, int slot, void* c) { static_cast<Both*>(c)->make(piece, slot); },
        [](long piece, int slot, void* c) { static_cast<Both*>(c)->take(piece, slot); }, &both);
}

// Before one thread writes here and there into memory that the pool's threads have just read:
// takes every cache line of [data, data + bytes) for this thread in one sweep, so the processor
// overlaps the transfers that the scattered writes would otherwise wait for one at a time. The
// contents are unchanged.
void claim_cache_lines(void* data, unsigned long bytes);
