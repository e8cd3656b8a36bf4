// On/off switches, heap-string setters, character tests and the two-component comparisons.
#include "core/switches.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/command.h"
#include "core/output.h"
#include "core/vec.h"
#include "model/knot_arrays.h"
#include "model/draw_mode.h"

int set_on_off_option(bool* flag, const char* word, int value, int argc, const char* label) {
    if (argc >= 2) {
        if (match_abbrev(word, "toggle")) *flag = !*flag;
        else if (match_abbrev(word, "enabled") || std::strcmp(word, "on") == 0) *flag = true;
        else if (match_abbrev(word, "disabled") || std::strcmp(word, "off") == 0) *flag = false;
        else if (std::isalpha(static_cast<unsigned char>(word[0]))) return 0;
        else *flag = value != 0;
    }
    print_formatted_string("%s is ", label);
    print_text(*flag ? "on\n" : "off\n");
    return 1;
}

int set_int_on_off_option(int* flag, const char* word, int value, int argc, const char* label) {
    bool on = *flag != 0;
    int result = set_on_off_option(&on, word, value, argc, label);
    if (result == 1) *flag = on ? 1 : 0;
    return result;
}

void switch_smooth_tubes_to_beads() {
    if (knot_drawing_mode == DRAW_SMOOTH_TUBES) knot_drawing_mode = DRAW_CYLINDERS | DRAW_BEADS;
}

bool string_has_char(const char* s, char c) { return s && *s && c && std::strchr(s, c) != nullptr; }
bool string_has_dot(const char* s) { return string_has_char(s, '.'); }
bool string_has_colon(const char* s) { return string_has_char(s, ':'); }

void set_string(char** dst, const char* src) {
    std::free(*dst);
    *dst = nullptr;
    if (!src) return;
    size_t n = std::strlen(src);
    char* copy = static_cast<char*>(std::calloc(n + 102, 1));
    if (!copy) return;
    std::memcpy(copy, src, n);
    *dst = copy;
}

void set_string_unless_none(char** dst, const char* src) {
    if (src && match_abbrev(src, "none")) src = nullptr;
    set_string(dst, src);
}

void two_component_rmsd() {
    if (knot.component_count != 2) {
        report_message("!must have exactly 2 components");
        return;
    }
    const ComponentRecord* c = knot.component_table;
    if (c[0].last_bead - c[0].first_bead != c[1].last_bead - c[1].first_bead) {
        report_message("!components must be same size");
        return;
    }
    // The second component's beads follow the first's, so bead i + h partners bead i.
    int h = knot.bead_count / 2;
    double sum = 0;
    for (int i = 0; i < h; i++) {
        const Vec3& a = knot.bead_positions[i];
        const Vec3& b = knot.bead_positions[i + h];
        double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
        sum += dx * dx + dy * dy + dz * dz;
    }
    print_formatted_double("%f\n", std::sqrt(sum));
}

// The componentwise minimum and maximum of a component's beads.
static void component_box(int k, Vec3* lo, Vec3* hi) {
    const ComponentRecord& c = knot.component_table[k];
    *lo = *hi = knot.bead_positions[c.first_bead];
    for (int b = c.first_bead + 1; b <= c.last_bead; b++) {
        const Vec3& p = knot.bead_positions[b];
        lo->x = std::fmin(lo->x, p.x), lo->y = std::fmin(lo->y, p.y), lo->z = std::fmin(lo->z, p.z);
        hi->x = std::fmax(hi->x, p.x), hi->y = std::fmax(hi->y, p.y), hi->z = std::fmax(hi->z, p.z);
    }
}

bool same_component_boxes() {
    if (knot.component_count != 2) return false;
    Vec3 lo0, hi0, lo1, hi1;
    component_box(0, &lo0, &hi0);
    component_box(1, &lo1, &hi1);
    return nearly_equal_vectors(&lo0, &lo1) && nearly_equal_vectors(&hi0, &hi1);
}
