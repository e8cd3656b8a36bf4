// The segment pairs of the current knot cut into fixed blocks of rows, for the all-pairs sums that
// run on many threads (energies, Gauss integrals). Row r is one segment i with its partners j, in
// for_each_segment_pair's order; a block is kRowsPerBlock consecutive rows. A sum taken block by
// block in that order, with the block results added in block order, is the same on any number of
// threads.
#pragma once
#include <algorithm>
#include <limits>
#include <vector>

#include "core/interrupt_check.h"
#include "core/parallel.h"
#include "model/knot_arrays.h"
#include "model/segment_iterators.h"

struct PairRow {
    int i, c;
};
constexpr int kRowsPerBlock = 16;
constexpr int kSerialBelow = 256; // fewer rows than this are not worth waking the threads

inline int block_count(int rows) { return (rows + kRowsPerBlock - 1) / kRowsPerBlock; }

// One row per segment, in for_each_segment's order; returns the number of rows.
inline int build_pair_rows(std::vector<PairRow>& rows) {
    rows.clear();
    for_each_segment([&](int i, int c) { rows.push_back(PairRow{i, c}); });
    return static_cast<int>(rows.size());
}

// fn(i, j) for the row's pairs, in the iterator's order; with intercomponent_only, only the
// partners in later components.
template <class Fn>
void for_each_pair_of_row(const PairRow& row, Fn& fn, bool intercomponent_only = false) {
    const int i = row.i, c = row.c;
    const ComponentRecord& r = knot.component_table[c];
    const int e = segment_end(c);
    if (!intercomponent_only && r.last_bead - r.first_bead >= 3) {
        int j0 = knot.next_bead[knot.next_bead[i]];
        int e2 = knot.prev_bead[i] == e ? knot.prev_bead[e] : e;
        if (j0 > i)
            for (int j = j0; j <= e2; j++) fn(i, j);
    }
    for (int c2 = c + 1; c2 < knot.component_count; c2++) {
        int e3 = segment_end(c2);
        for (int j = knot.component_table[c2].first_bead; j <= e3; j++) fn(i, j);
    }
}

// The same pairs as runs of consecutive partners: fn(i, j_begin, j_end) for j in [j_begin, j_end).
template <class Fn>
void for_each_pair_run_of_row(const PairRow& row, Fn& fn) {
    const int i = row.i, c = row.c;
    const ComponentRecord& r = knot.component_table[c];
    const int e = segment_end(c);
    if (r.last_bead - r.first_bead >= 3) {
        int j0 = knot.next_bead[knot.next_bead[i]];
        int e2 = knot.prev_bead[i] == e ? knot.prev_bead[e] : e;
        if (j0 > i && j0 <= e2) fn(i, j0, e2 + 1);
    }
    for (int c2 = c + 1; c2 < knot.component_count; c2++) {
        int first = knot.component_table[c2].first_bead, e3 = segment_end(c2);
        if (first <= e3) fn(i, first, e3 + 1);
    }
}

// Set when an all-pairs pass was stopped (the interrupt, or a closed-world line's seconds): its
// sums are partial. The commands that report them clear it first.
inline bool row_blocks_stopped = false;

// body(block, first row, end row) for every block, on the threads when there are enough rows. A
// pass run from the main thread goes in waves of blocks and asks between them whether it may go
// on, so a long pass stops within a fraction of a second; the blocks of a stopped pass are not
// all run.
template <class Body>
void for_each_row_block(int rows, Body& body) {
    const int blocks = block_count(rows);
    auto run = [&](int b) { body(b, b * kRowsPerBlock, std::min(rows, (b + 1) * kRowsPerBlock)); };
    const bool may_stop = !inside_parallel_job();
    const int wave = rows < kSerialBelow ? 1 : 8 * parallel_threads();
    for (int first = 0; first < blocks; first += wave) {
        if (may_stop && !long_loop_may_go_on("all-pairs measure")) {
            row_blocks_stopped = true;
            return;
        }
        const int count = std::min(wave, blocks - first);
        auto shifted = [&](int b) { run(first + b); };
        if (count == 1) shifted(0);
        else parallel_blocks(count, shifted);
    }
}

// body(block) for every block in [0, blocks), in waves of 64 on the threads (a wave of fewer than
// four runs in line), asking between waves whether the pass may go on (long_loop_may_go_on(what);
// not from inside a job of the pool). False when it was stopped: the later waves did not run.
template <class Body>
bool blocks_in_waves(int blocks, Body& body, const char* what) {
    const bool may_stop = !inside_parallel_job();
    constexpr int kWave = 64;
    for (int w0 = 0; w0 < blocks; w0 += kWave) {
        if (may_stop && !long_loop_may_go_on(what)) return false;
        const int w = std::min(kWave, blocks - w0);
        auto wave_block = [&](int k) { body(w0 + k); };
        if (w < 4)
            for (int k = 0; k < w; k++) wave_block(k);
        else
            parallel_blocks(w, wave_block);
    }
    return true;
}

// The sum over rows 0 .. rows-1 of add_row(r, sum), which adds row r's terms to sum in order, taken
// block by block as above.
template <class AddRow>
double blocked_row_sum(int rows, AddRow& add_row) {
    std::vector<double> partial(block_count(rows), 0.0);
    auto block = [&](int b, int first, int end) {
        double sum = 0;
        for (int r = first; r < end; r++) add_row(r, sum);
        partial[b] = sum;
    };
    row_blocks_stopped = false;
    for_each_row_block(rows, block);
    if (row_blocks_stopped) return std::numeric_limits<double>::quiet_NaN();  // no partial sum passes for the total
    double sum = 0;
    for (double p : partial) sum += p;
    return sum;
}
