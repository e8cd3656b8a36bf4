// The recent-save ring and the small printing helpers of the file commands.
#include "io/file_utils.h"

#include <cstring>
#include <strings.h>

#include "core/output.h"
#include "core/strings.h"
#include "model/knot_arrays.h"

static std::string recent_save_ring[kRecentSaves];
static int recent_save_position = 0;

void record_recent_save(const char* name) {
    recent_save_ring[recent_save_position] = name ? name : "";
    recent_save_position = (recent_save_position + 1) % kRecentSaves;
}

std::string recent_save_name(int n) {
    if (n < 0 || n >= kRecentSaves) return std::string();
    int slot = ((recent_save_position - 1 - n) % kRecentSaves + kRecentSaves) % kRecentSaves;
    return recent_save_ring[slot];
}

void clear_recent_saves() {
    for (std::string& s : recent_save_ring) s.clear();
    recent_save_position = 0;
}

const char* knot_or_link_word() {
    if (knot.component_count <= 0) return "";
    return knot.component_count == 1 ? "knot" : "link";
}

bool is_memory_knot_name(const std::string& name) {
    if (name.empty()) return false;
    char c = name[0];
    // "." alone, ".." and "./..." name places in the file system, not stored knots.
    return c == '-' || c == '|' || c == '\\' || (c == '.' && name.size() >= 2 && name[1] != '.' && name[1] != '/');
}
