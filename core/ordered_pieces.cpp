// Makes a file's pieces on the worker threads; each maker writes its own piece when its turn comes.
#include "core/ordered_pieces.h"

#include <algorithm>
#include <atomic>
#include <sched.h>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/parallel.h"
#include "core/safe_file.h"

namespace {

// One a maker, kept between files.
std::vector<std::string> slots;

// A maker whose piece is made waits for the pieces before it to be written: a few writes of a
// fraction of a millisecond. It waits awake, on its core: asleep, its wake-up took a third of a
// millisecond here (a virtual machine's idle processor), as long as two writes, and a sleeper
// may wake on another core, away from the piece in its cache. After a few tens of microseconds
// it gives its core to any other thread that wants it between looks.
void wait_for_turn(const std::atomic<long>& written, long k) {
    for (int looks = 0; written.load(std::memory_order_acquire) != k; looks++) {
#if defined(__SSE2__)
        if (looks < 2000) {
            _mm_pause();
            continue;
        }
#endif
        sched_yield();
    }
}

}  // namespace

bool write_ordered_pieces(FILE* stream, long count, void (*make)(std::string& piece, long k, void* context),
                          void* context, const char* what, int makers, bool* written) {
    OutputStream* direct = begin_output_direct(stream);
    std::atomic<bool> failed{!direct && is_output_stream(stream)};
    const int width = static_cast<int>(std::max(1L, std::min<long>(count, std::min(makers, parallel_threads()))));
    if (slots.size() < static_cast<size_t>(width)) slots.resize(static_cast<size_t>(width));
    // Pieces are claimed in order and a claimed piece is always made and written, so the lowest
    // piece not yet written belongs to a maker that is running and does not wait: the job ends on
    // any number of threads. A stop is seen only before a claim.
    std::atomic<long> next{0}, done{0};  // done: the pieces before it are written
    auto body = [&](int block) {
        std::string& piece = slots[static_cast<size_t>(block)];
        for (;;) {
            // After a failed write the file is lost: the pieces not yet claimed are not made.
            if (parallel_job_stopped() || failed.load(std::memory_order_relaxed)) return;
            const long k = next.fetch_add(1, std::memory_order_relaxed);
            if (k >= count) return;
            make(piece, k, context);
            wait_for_turn(done, k);
            if (!failed.load(std::memory_order_relaxed) && !piece.empty()) {
                const bool ok = direct ? write_output_direct(direct, piece.data(), piece.size())
                                       : std::fwrite(piece.data(), 1, piece.size(), stream) == piece.size();
                if (!ok) failed.store(true, std::memory_order_relaxed);
            }
            done.store(k + 1, std::memory_order_release);
        }
    };
    const bool went_on = parallel_blocks_stoppable(width, body, what);
    if (direct && !end_output_direct(stream)) failed = true;
    if (written) *written = !failed;
    return went_on;
}
