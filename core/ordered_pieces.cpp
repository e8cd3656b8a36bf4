// Makes a file's pieces on the worker threads; each maker writes its own piece when its turn comes.
#include "core/ordered_pieces.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <vector>

#include "core/parallel.h"
#include "core/safe_file.h"

namespace {

// One a maker, kept between files, and one more each for the late pieces it makes for others.
std::vector<std::string> slots, spare_slots;

// A maker whose piece is made waits for the pieces before it to be written: a few writes of a
// fraction of a millisecond. It waits awake, on its core, and keeps it: asleep, its wake-up took a
// third of a millisecond here (a virtual machine's idle processor), as long as two writes; and a
// thread that gives its core away between looks gets it back a time slice later on a busy machine
// (several milliseconds, while the file waits for its piece: 0.17-0.22 of the plain fwrite beside
// fifteen busy loops).
//
// A turn that has not moved for this long waits on a late maker, which lost its core: the waiter
// then makes that piece itself. A piece takes about a millisecond to make and a quarter of one to
// write; sooner than this, pieces would mostly be made twice for nothing. Where the makers
// outnumber the processors the process may run on now (the pool asked for more threads, or the
// affinity narrowed since the pool counted them), the thread that holds the turn may be waiting
// for a waiter's core: a waiter that finds the late piece taken by another helper then gives its
// core away between looks (with makers no more than the processors, giving it away halved the
// ratios beside fifteen busy loops).
constexpr auto kLate = std::chrono::microseconds(600);

// A maker whose piece is made takes its turn within a look of it, a fraction of a microsecond; a
// made piece whose turn has stood this long belongs to a maker that lost its core, or that is
// making another's late piece. A waiter then writes it from its maker's string: the bytes are made
// already, so nothing is made twice. Most late turns were these (two in five of the pieces of
// `povray` under others' work): a helper making a late piece missed its own turn in turn, and
// the next waiter made that one again too.
constexpr auto kAway = std::chrono::microseconds(30);

// Waits for the pieces before k to be written; true when piece k is still this caller's to write,
// false when another thread took its write. While it waits, late(d, remake) may write the piece d
// that holds the turn up, from its maker's string once its turn has stood kAway, or made again
// (remake) once it has stood kLate (true when it did something).
template <class Late>
bool wait_for_turn(const std::atomic<long>& done, const std::atomic<long>& claimed, long k, Late& late,
                   bool crowded) {
    long seen = -1;
    auto since = std::chrono::steady_clock::now();
    for (;;) {
        if (claimed.load(std::memory_order_acquire) > k) return false;
        const long d = done.load(std::memory_order_acquire);
        if (d == k) return true;
        const auto now = std::chrono::steady_clock::now();
        if (d != seen) {
            seen = d, since = now;
        } else if (now - since > kAway) {
            const bool remake = now - since > kLate;
            if (late(d, remake)) {
                since = std::chrono::steady_clock::now();
                continue;
            }
            if (remake && crowded) {
                wait_one_look(true);
                continue;
            }
        }
        wait_one_look(false);
    }
}

}  // namespace

bool write_ordered_pieces(FILE* stream, long count, void (*make)(std::string& piece, long k, void* context),
                          void* context, const char* what, int makers, bool* written) {
    OutputStream* direct = begin_output_direct(stream);
    std::atomic<bool> failed{!direct && is_output_stream(stream)};
    const int width = static_cast<int>(std::max(1L, std::min<long>(count, std::min(makers, parallel_threads()))));
    if (slots.size() < static_cast<size_t>(width)) slots.resize(static_cast<size_t>(width));
    if (spare_slots.size() < static_cast<size_t>(width)) spare_slots.resize(static_cast<size_t>(width));
    const bool crowded = threads_crowded(width);
    // Pieces are claimed in order and a claimed piece is always made and written, so the lowest
    // piece not yet written belongs to a maker that is running and does not wait: the job ends on
    // any number of threads. A stop is seen only before a claim.
    // done: the pieces before it are written (or, written at places, placed, their writes under
    // way); claimed: the pieces before it are written or being written, done or one more. A piece
    // is written by whoever first moves claimed past it: its maker, a maker that wrote it from its
    // maker's string while that maker was away, or one that waited on it too long and made it
    // again; a copy made again that comes too late is dropped.
    // helped: the last piece made again, one helper a piece.
    std::atomic<long> next{0}, done{0}, claimed{0}, helped{-1};
    // made[b]: the piece whose bytes slots[b] holds whole, its maker not yet past it (-1: none);
    // lent(k) while a helper reads that piece from it, which its maker waits out before it makes
    // its next piece there.
    std::vector<std::atomic<long>> made(static_cast<size_t>(width));
    for (auto& m : made) m.store(-1, std::memory_order_relaxed);
    auto lent = [](long k) { return -2 - k; };
    // An output stream's pieces are written at their places: the turn gives piece k its place
    // (`end', the turn holder's alone) and passes on before the write, so the next piece's write
    // waits in the system for this one's bytes alone, not for its writer's return. A writer that
    // lost its core on its way back from the system (beside fifteen busy loops, every write that
    // took over 2 ms, a time slice or more, each holding the whole file) then holds nothing.
    long long end = direct ? output_direct_place(direct) : -1;
    const bool placing = end >= 0;
    auto write = [&](const std::string& piece, long k) {
        if (placing) {
            const long long at = end;
            end += static_cast<long long>(piece.size());
            done.store(k + 1, std::memory_order_release);
            if (!failed.load(std::memory_order_relaxed) && !piece.empty() &&
                !write_output_direct_at(direct, piece.data(), piece.size(), at))
                failed.store(true, std::memory_order_relaxed);
            return;
        }
        if (!failed.load(std::memory_order_relaxed) && !piece.empty()) {
            const bool ok = direct ? write_output_direct(direct, piece.data(), piece.size())
                                   : std::fwrite(piece.data(), 1, piece.size(), stream) == piece.size();
            if (!ok) failed.store(true, std::memory_order_relaxed);
        }
        done.store(k + 1, std::memory_order_release);
    };
    // Takes piece k's write once the pieces before it are written (or placed); false when another
    // took it.
    auto take_turn = [&](long k) {
        long expected = k;
        return done.load(std::memory_order_acquire) == k &&
               claimed.compare_exchange_strong(expected, k + 1, std::memory_order_acq_rel);
    };
    // The makers each on a processor of their own: beside other work on every processor they were
    // left on one or two, the file's pieces made at a fraction of a processor's pace.
    ProcessorSpread spread;
    auto body = [&](int block) {
        int processor = -1;
        std::string& piece = slots[static_cast<size_t>(block)];
        std::string& spare = spare_slots[static_cast<size_t>(block)];
        std::atomic<long>& mine_made = made[static_cast<size_t>(block)];
        // The piece d that holds the turn: written here from its maker's string when it is made
        // and its maker is away, or made here again when its maker is late: a stall of the whole
        // file becomes one write, or one piece's making, on a running thread. Pieces depend on
        // their index alone, so either copy is the same bytes.
        auto late = [&](long d, bool remake) {
            if (claimed.load(std::memory_order_acquire) != d) return false;
            for (size_t b = 0; b < made.size(); b++)
                if (made[b].load(std::memory_order_acquire) == d) {
                    long m = d;
                    if (!made[b].compare_exchange_strong(m, lent(d), std::memory_order_acq_rel)) return false;
                    const bool took = take_turn(d);
                    if (took) write(slots[b], d);
                    // Written, the string is its maker's again; not taken, the maker wrote it.
                    made[b].store(took ? -1 : d, std::memory_order_release);
                    return took;
                }
            long h = helped.load(std::memory_order_relaxed);
            if (!remake || h >= d || !helped.compare_exchange_strong(h, d, std::memory_order_relaxed))
                return false;
            make(spare, d, context);
            // The turn is d's until d is written: this copy or its maker's goes at once.
            if (take_turn(d)) write(spare, d);
            return true;
        };
        for (;;) {
            // After a failed write the file is lost: the pieces not yet claimed are not made.
            if (parallel_job_stopped() || failed.load(std::memory_order_relaxed)) return spread.leave(&processor);
            // Before the claim: a move may wait some milliseconds for the new processor, while no
            // piece waits for this thread.
            spread.settle(&processor);
            const long k = next.fetch_add(1, std::memory_order_relaxed);
            if (k >= count) return spread.leave(&processor);
            make(piece, k, context);
            mine_made.store(k, std::memory_order_release);
            bool mine = false;
            while (wait_for_turn(done, claimed, k, late, crowded))
                if (take_turn(k)) {
                    mine = true;
                    break;
                }
            // Another thread may be writing from this string: it is not made over until then.
            for (;;) {
                long m = k;
                if (mine_made.compare_exchange_weak(m, -1, std::memory_order_acq_rel) || m == -1) break;
                wait_one_look(crowded);
            }
            if (mine) write(piece, k);
        }
    };
    const bool went_on = parallel_blocks_stoppable(width, body, what);
    if (direct && !end_output_direct(stream)) failed = true;
    if (written) *written = !failed;
    return went_on;
}
