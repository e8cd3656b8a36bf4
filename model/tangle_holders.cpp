// Owns the tangle-holder records and their allocation; their frames are the tangle tools' to compute.
#include "model/tangle_holders.h"

#include <vector>

#include "core/output.h"
#include "core/parameters.h"
#include "core/module_state.h"

// Start-up allocates the first 102 records.
static std::vector<TangleHolder> holder_records;
TangleHolder* tangle_holders = nullptr;
int tangle_holder_capacity = 0;
int tangle_holder_count = 0;
static void (*frame_builder)(int all) = nullptr;

void allocate_tangle_holders(int n) {
    if (n >= 4445) {
        report_formatted_int("!absurd number (%d) of tangle holders requested", n);
        return;
    }
    if (n <= tangle_holder_capacity) {
        print_formatted_int("maximum number of tangle holders is %d\n", tangle_holder_capacity);
        return;
    }
    // The holders in use keep their records: a count over zero-filled records would later be
    // computed as holders of bead 0.
    std::vector<TangleHolder> grown(static_cast<size_t>(n), TangleHolder{});
    for (int i = 0; i < tangle_holder_count && i < tangle_holder_capacity; i++)
        grown[static_cast<size_t>(i)] = holder_records[static_cast<size_t>(i)];
    holder_records.swap(grown);
    tangle_holders = holder_records.data();
    tangle_holder_capacity = n;
    if (tangle_holder_count > n) tangle_holder_count = n;
    if (params.Debug) print_format("%d tangle holders allocated (%d bytes)\n", n, 136 * n);
}

void clear_tangle_holders() {
    tangle_holder_count = 0;
    for (TangleHolder& h : holder_records) h.reverse = 0;
    params.dirty = 1;
}

void set_tangle_holder_frame_builder(void (*builder)(int all)) { frame_builder = builder; }

void update_tangle_holders(int all) {
    if (frame_builder) frame_builder(all);
}

namespace {
const bool holders_registered =
    register_module_state("tangle holder count", nullptr, [] { tangle_holder_count = 0; }, RESET_STEP_11_AFTER_MODE);
}  // namespace
