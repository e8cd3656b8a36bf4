// Makes a file's pieces on the worker threads and hands them in order to its writing thread.
#include "core/ordered_pieces.h"

#include <algorithm>
#include <vector>

#include "core/background_writer.h"
#include "core/interrupt_check.h"
#include "core/parallel.h"

namespace {

// Two a maker: one being made while the one before waits for its turn to be handed on.
std::vector<std::string> slots;

}  // namespace

bool write_ordered_pieces(BackgroundWriter& writer, long count, void (*make)(std::string& piece, long k, void* context),
                          void* context, const char* what, int makers) {
    const int width = std::max(1, std::min(makers, parallel_threads() - 1));
    if (slots.size() < static_cast<size_t>(2 * width)) slots.resize(static_cast<size_t>(2 * width));
    // A run ends with its slowest piece: a few hundred pieces of a megabyte or so lose little of the
    // makers' time and keep the interrupt's answer within a second.
    constexpr long kRun = 256;
    long from = 0;
    auto make_one = [&](long k, int slot) { make(slots[static_cast<size_t>(slot)], from + k, context); };
    auto take = [&](long, int slot) { writer.give(slots[static_cast<size_t>(slot)]); };
    for (; from < count; from += kRun) {
        if (!long_loop_may_go_on(what)) return false;
        parallel_pieces(std::min(kRun, count - from), width, make_one, take);
    }
    return true;
}
