// Component index lists applied to the current knot: closed flags, attribute words, and deleting
// or keeping the listed components.
#include <memory>
#include <vector>

#include "core/index_list.h"
#include "model/knot_memory.h"
#include "core/output.h"
#include "core/parameters.h"
#include "model/auto_colour.h"
#include "model/knot_arrays.h"

// Parses the list over 0..component_count-1 and prints the indexes ("%d " each, then a line
// break); false when it does not parse.
static bool listed_components(const char* list, std::vector<int>& out) {
    bool ok = false;
    out = parse_component_index_list(list, ok, knot.component_count - 1, 0);
    if (!ok) return false;
    for (int i : out) print_format("%d ", i);
    print_text("\n");
    return true;
}

bool apply_index_list_to_closed_flags(const char* list, int value) {
    std::vector<int> indexes;
    if (!listed_components(list, indexes)) return false;
    for (int i : indexes) knot.component_table[i].closed = value;
    params.dirty = 1;
    return true;
}

bool apply_index_list_to_attributes(const char* list, uint32_t value) {
    std::vector<int> indexes;
    if (!listed_components(list, indexes)) return false;
    for (int i : indexes) knot.component_table[i].attributes = value;
    params.dirty = 1;
    return true;
}

bool delete_or_keep_index_list(const char* list, int keep) {
    std::vector<int> indexes;
    if (!listed_components(list, indexes)) return false;
    save_undo_state();
    std::unique_ptr<bool[]> drop(new bool[knot.component_count]);
    for (int c = 0; c < knot.component_count; c++) drop[c] = keep != 0;
    for (int i : indexes) drop[i] = keep == 0;
    remove_components(drop.get());
    auto_colour_components();
    knot_changed();
    params.dirty = 1;
    return true;
}
