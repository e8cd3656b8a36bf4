// Owns the looping display's caption, the Show: bits' side effects and the preference line that
// keeps them; everything here runs command lines or sets values, nothing draws.
#include "dna/dna_display.h"

#include <cmath>
#include <cstring>

#include "core/command.h"
#include "core/output.h"
#include "dna/dna_loop.h"
#include "dna/dna_services.h"
#include "model/draw_mode.h"

const char* dna_caption_text(char* buffer, int size) {
    const int type = dna_loop_configuration & 3;
    const char* head = type == kLoopDirect ? "Direct " : (type == kLoopInverse ? "Inverse " : "No solution");
    const int look = dna_loop_configuration & 0x1c;
    const char* tail = look == 16 ? "(Holliday Junction)" : (look == 8 ? "(Post)" : (look == 4 ? "(Pre)" : ""));
    std::snprintf(buffer, static_cast<size_t>(size), "%s%s", head, tail);
    return buffer;
}

void dna_show_caption() {
    if (sphere_display_flags & 256) {
        execute_command_line("spec +vwt");
        execute_command_line("font 4");
        char caption[64], line[128];
        dna_caption_text(caption, sizeof caption);
        std::snprintf(line, sizeof line, "nstring 30 30 \"%s\"", caption);
        execute_command_line(line);
    } else {
        execute_command_line("spec -vwt");
    }
}

void dna_show_flags_changed() {
    knot_drawing_mode = sphere_display_flags & 1;
    dna_show_caption();
    if (dna_loop_hooks.redisplay) dna_loop_hooks.redisplay();
}

// The limits are kept as cosines: an interior angle is allowed while its cosine lies between
// cos(max) and cos(min), the way the trial tests it.
void dna_update_interior_limits() {
    constexpr double kDeg = M_PI / 180.0;
    dna_params.cos_intangle_min = std::cos(dna_params.intangle_min * kDeg);
    dna_params.cos_intangle_max = std::cos(dna_params.intangle_max * kDeg);
}

// The box is bound to the exclude value, which dna_loop_acn reads: split_gauss_linking (between
// the loops only) when it is on, split_gauss_acn when it is off.
void dna_set_acn_exclude() {
    print_if_verbose(dna_params.exclude ? "Calculation of ACN set to exclude intradomainal crossings.\n"
                                        : "Calculation of ACN set to include intradomainal crossings.\n");
}

void write_dna_guipref(FILE* file) {
    if (sphere_display_flags != 1) std::fprintf(file, "ldna draw %d\n", sphere_display_flags);
}
