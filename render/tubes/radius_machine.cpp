// The radius and colour machine's screen side: the surface command's body, the radius program
// (mesh/radius_program) compiled and cleared with the cached rings forgotten, and the per-bead
// colours the tube material takes. Owns the colour entries; never draws.
#include "render/tubes/radius_machine.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/command.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/reset.h"
#include "core/view_requests.h"
#include "model/knot_arrays.h"
#include "render/colour/colour.h"
#include "render/colour/materials.h"
#include "render/tubes/tube_cache.h"

namespace {

// Per bead slot; entries beyond the vector (grown capacity) are unset.
bool colours_exist = false;
// A red value of -1 marks a bead without a colour of its own.
std::vector<std::array<double, 3>> bead_colours;
// The bead last passed to colour_tube_from_bead, kept so that repeated calls for one bead set the
// material once.
int last_bead_seen = -1;

}  // namespace

// Rings built by another program (or none) must not be replayed: a new generation makes every
// cached ring and mesh stale.
void clear_radius_program() {
    radius_program_clear();
    tube_geometry_generation++;
}

int compile_radius_program(int count, const char* const* words) {
    int active = radius_program_compile(count, words);
    // Raised whatever the compiler returns, so rings cached under the previous program are not
    // replayed.
    tube_geometry_generation++;
    return active;
}

bool bead_colours_present() { return colours_exist; }

bool radius_machine_in_use() { return radius_program_active || colours_exist; }

// Call this at the start of each tube. Otherwise a tube that begins at the bead where the last one
// ended would skip setting its colour.
void bead_colour_tube_start() { last_bead_seen = -1; }

void colour_tube_from_bead(int bead) {
    if (!colours_exist || bead == last_bead_seen) return;
    // Remembered before the range and unset tests, so a bead without a colour is also looked up
    // just once in a row.
    last_bead_seen = bead;
    if (bead < 0 || static_cast<size_t>(bead) >= bead_colours.size()) return;
    const std::array<double, 3>& c = bead_colours[static_cast<size_t>(bead)];
    // An unset bead leaves the material alone, so the colour before it carries on: with bead 0
    // red, 1 and 2 unset and 3 blue, beads 1 and 2 stay red.
    if (c[0] > -0.5) set_material_colour("smoothtubes", nullptr, 3, c[0], c[1], c[2]);
}

void free_bead_colours() {
    bead_colours.clear();
    // clear alone keeps the storage; this asks for it to be given back.
    bead_colours.shrink_to_fit();
    colours_exist = false;
}

static void colour_action(char args[][260], const int* ints, int count) {
    // A negative capacity would turn into a huge size_t, so it counts as 0.
    size_t capacity = knot.bead_capacity > 0 ? static_cast<size_t>(knot.bead_capacity) : 0;
    if (!colours_exist) {
        bead_colours.assign(capacity, {-1, 0, 0});
        colours_exist = true;
    } else if (bead_colours.size() < capacity) {
        // The knot's capacity has grown: existing colours stay and the new slots start unset.
        bead_colours.resize(capacity, {-1, 0, 0});
    }
    if (count >= 2 && match_abbrev(args[1], "init")) {
        // The table remains in existence, so bead_colours_present still answers true after this.
        for (std::array<double, 3>& c : bead_colours) c = {-1, 0, 0};
        return;
    }
    // Words come in pairs of bead and colour after the action word: "colour 3 red 7 blue" reads
    // bead 3 at w = 1 and bead 7 at w = 3. A bad pair is skipped and the rest still apply.
    for (int w = 1; w < count; w += 2) {
        int bead = ints[w];
        char spec[260] = "";
        if (w + 1 < count) std::snprintf(spec, sizeof spec, "%s", args[w + 1]);
        if (bead < 0 || static_cast<size_t>(bead) >= bead_colours.size()) continue;
        double rgb[3];
        int quiet = supersilent;
        // Mutes the colour parser's messages; the old setting is put back before the result is
        // tested, so a failed parse cannot leave output muted.
        supersilent = 1;
        int ok = colour_spec_to_rgb_array(spec, rgb);
        supersilent = quiet;
        if (!ok) continue;
        bead_colours[static_cast<size_t>(bead)] = {rgb[0], rgb[1], rgb[2]};
        print_format("colour at bead #%d set to (%.2f, %.2f, %.2f)\n", bead, rgb[0], rgb[1], rgb[2]);
    }
}

void surface_command_body(char args[][260], const int* ints, int count) {
    const char* action = count >= 1 ? args[0] : "";
    if (match_abbrev(action, "radfunction")) {
        std::vector<const char*> words;
        // These pointers refer to the caller's words and hold only during this call.
        for (int i = 1; i < count; i++) words.push_back(args[i]);
        compile_radius_program(static_cast<int>(words.size()), words.data());
        params.dirty = 1;
        request_view_redisplay();
    } else if (std::strcmp(action, "init") == 0) {
        // Only the radius program goes; the bead colours stay.
        clear_radius_program();
    } else if (match_abbrev(action, "colour") || match_abbrev(action, "color")) {
        colour_action(args, ints, count);
        params.dirty = 1;
        request_view_redisplay();
    } else {
        report_formatted_string("!unknown option `%s', choose one of: init radfunc colour", action);
    }
}

static uint64_t reset_radius_machine(uint64_t v) {
    // A reset drops both halves, program and colours, and hands its value back unchanged.
    clear_radius_program();
    free_bead_colours();
    return v;
}

void register_radius_machine_commands() {
    register_reset_hook(reset_radius_machine, "radius machine");
}
