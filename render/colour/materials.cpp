// The fourteen materials and their display lists: records in memory, compiled into one GL list per
// slot and recompiled on every change. Drawing code selects a slot by number; commands name it by
// the first letter of a name. Without graphics nothing here changes.
#include "render/colour/materials.h"

#include <GL/gl.h>

#include "core/output.h"
#include "core/parameters.h"
#include "core/runtime.h"
#include "render/colour/colour.h"
#include "render/scene/draw_hooks.h"
#include "render/colour/hue_colours.h"
#include "render/stereo/stereo.h"

// specular, diffuse, ambient, shininess, emission, alpha
const MaterialRecord default_material_table[kMaterialSlots] = {
    {{0.5f, 0.5f, 0.5f}, {0.2f, 0.5f, 1.0f}, {0.0f, 0.2f, 0.2f}, 30.0f, {0, 0, 0}, 1.0f},
    {{1, 1, 1}, {0.9f, 0.5f, 0.0f}, {0.3f, 0.3f, 0.0f}, 30.0f, {0.4f, 0.2f, 0.0f}, 1.0f},
    {{0.3f, 0.4f, 0.2f}, {0.9f, 0.7f, 0.5f}, {0.3f, 0.1f, 0.0f}, 20.0f, {0, 0, 0}, 1.0f},
    {{1, 1, 1}, {0.9f, 0.7f, 0.5f}, {0.3f, 0.1f, 0.0f}, 102.2f, {0, 0, 0}, 1.0f},
    {{1, 1, 1}, {0.9f, 0.0f, 0.0f}, {0.3f, 0.3f, 0.0f}, 30.0f, {0.4f, 0.0f, 0.0f}, 1.0f},
    {{0, 0, 0}, {0.3f, 0.1f, 0.0f}, {0.06f, 0.04f, 0.0f}, 30.0f, {0, 0, 0}, 0.5f},
    {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, 30.0f, {0, 0, 0}, 1.0f},
    {{0.5f, 0.5f, 0.5f}, {0.2f, 0.5f, 1.0f}, {0.0f, 0.2f, 0.2f}, 30.0f, {0, 0, 0}, 1.0f},
    {{0.5f, 0.27f, 0.0f}, {0.5f, 0.5f, 0.5f}, {0.3f, 0.3f, 0.3f}, 20.0f, {0.15f, 0.08f, 0.0f}, 1.0f},
    {{0.5f, 0.5f, 0.5f}, {0.2f, 0.5f, 1.0f}, {0.0f, 0.2f, 0.2f}, 30.0f, {0, 0, 0}, 1.0f},
    {{1, 1, 1}, {1.0f, 0.5f, 0.0f}, {0.2f, 0.2f, 0.2f}, 20.0f, {0, 0, 0}, 1.0f},
    {{1, 1, 1}, {0.6f, 1.0f, 0.2f}, {0.2f, 0.2f, 0.2f}, 22.0f, {0, 0, 0}, 1.0f},
    {{0.3f, 0.4f, 0.2f}, {0.9f, 0.7f, 0.5f}, {0.3f, 0.1f, 0.0f}, 20.0f, {0, 0, 0}, 1.0f},
    {{0.3f, 0.4f, 0.2f}, {0.9f, 0.7f, 0.5f}, {0.3f, 0.1f, 0.0f}, 20.0f, {0, 0, 0}, 1.0f},
};

// The working copy that the setters below change and define_material compiles. It starts as a
// value copy of the defaults, so later edits leave default_material_table as it was.
MaterialRecord material_table[kMaterialSlots] = {
    default_material_table[0],  default_material_table[1],  default_material_table[2],  default_material_table[3],
    default_material_table[4],  default_material_table[5],  default_material_table[6],  default_material_table[7],
    default_material_table[8],  default_material_table[9],  default_material_table[10], default_material_table[11],
    default_material_table[12], default_material_table[13],
};

// GL display list names by slot, where 0 means no list exists yet. That works as a marker because
// GL doesn't use 0 as a list name.
static GLuint material_lists[kMaterialSlots];
// Both sides of a polygon get the same material, so surfaces seen from behind keep their colours.
static const GLenum material_face = GL_FRONT_AND_BACK;
int silhouette_on = 0;
// The scmode to give back when the anaglyph look ends. It holds a caller's value only while
// anaglyph_materials_in_force is set.
static int saved_scmode = 1;
// Set while set_surfaces has put the grey anaglyph materials in force.
static int anaglyph_materials_in_force = 0;

// The list holds specular, diffuse, ambient and emission as four-value colours whose fourth value
// is the record's alpha, then the shininess.
static void define_material(int slot) {
    // The list name is generated once per slot and then reused: glNewList replaces the old
    // contents, so edits don't use up new names. The list is a snapshot, so any change to a record
    // needs another call here before drawing shows it.
    const MaterialRecord& m = material_table[slot];
    if (!material_lists[slot]) material_lists[slot] = glGenLists(1);
    auto four = [&](const float* c, float* out) {
        out[0] = c[0];
        out[1] = c[1];
        out[2] = c[2];
        out[3] = m.alpha;
    };
    float spec[4], diff[4], amb[4], emis[4];
    four(m.specular, spec);
    four(m.diffuse, diff);
    four(m.ambient, amb);
    four(m.emission, emis);
    glNewList(material_lists[slot], GL_COMPILE);
    glMaterialfv(material_face, GL_SPECULAR, spec);
    glMaterialfv(material_face, GL_DIFFUSE, diff);
    glMaterialfv(material_face, GL_AMBIENT, amb);
    glMaterialfv(material_face, GL_EMISSION, emis);
    glMaterialf(material_face, GL_SHININESS, m.shininess);
    glEndList();
}

// Fills the lists from the current table, including edits made to it earlier. It issues GL calls,
// so the GL context has to be current.
void initialize_surfaces() {
    if (!graphics_enabled) return;
    for (int i = 0; i < kMaterialSlots; i++) define_material(i);
}

// Numbers outside the table are ignored, which leaves the previous material current. A slot whose
// list is still 0 is compiled on first use, so drawing doesn't depend on initialize_surfaces
// having run.
void use_material(int n) {
    if (!graphics_enabled || n < 0 || n >= kMaterialSlots) return;
    if (!material_lists[n]) define_material(n);
    glCallList(material_lists[n]);
}

// Only the first letter counts and its case matters: "smoo" gives slot 0 but "S" gives 11, "cyl"
// gives 7 but "C" gives 8. Null and empty names fall to -1. Slots 6, 10 and 13 have no letter, so
// the name-based setters can't reach them.
int material_slot_of(const char* name) {
    switch (name ? name[0] : '\0') {
        case 's': case 'L': return 0;
        case 'b': return 1;
        case 'a': return 2;
        case 'm': return 3;
        case 'h': return 4;
        case '4': return 5;
        case 'c': case 'k': return 7;
        case 'C': return 8;
        case 'R': return 9;
        case 'S': return 11;
        case 'q': return 12;
        default: return -1;
    }
}

// The slot named by the first letter of the name, or -1 after "unknown material `%s', ...".
static int find_material(const char* name) {
    int slot = material_slot_of(name);
    if (slot < 0) report_formatted_string("unknown material `%s', choose from s b c a S C 4 q", name ? name : "");
    return slot;
}

static float clamp01(double x) { return static_cast<float>(x < 0 ? 0 : (x > 1 ? 1 : x)); }

// The count and component are checked before the name, and nothing is written until all three are
// accepted, so a refused call leaves the record and its list unchanged.
void set_material_colour(const char* name, const char* component, int count, double r, double g, double b) {
    if (!graphics_enabled) return;
    char which = 'd';
    bool given = false;
    if (count == 2) {
        // With two arguments green is forced to 0, while blue is still taken from the caller.
        g = 0;
    } else if (count == 5) {
        // A null or empty component leaves given false, so count 5 then acts like count 3 and sets
        // diffuse together with ambient.
        if (component && component[0]) {
            which = component[0];
            given = true;
            if (which != 'a' && which != 'd' && which != 'e' && which != 's') {
                print_format("unknown material component `%c', choose from: d e s a\n", which);
                return;
            }
        }
    } else if (count != 3 && count != 4) {
        report_message("Incorrect number of arguments.");
        return;
    }
    int slot = find_material(name);
    if (slot < 0) return;
    MaterialRecord& m = material_table[slot];
    float c[3] = {clamp01(r), clamp01(g), clamp01(b)};
    float* target = which == 'a' ? m.ambient : which == 'e' ? m.emission : which == 's' ? m.specular : m.diffuse;
    for (int i = 0; i < 3; i++) target[i] = c[i];
    // Ambient follows diffuse only when no component was named: diffuse 1, 0.5, 0 gives ambient
    // 0.2, 0.1, 0. Naming "d" leaves the ambient colour alone.
    if (!given)
        for (int i = 0; i < 3; i++) m.ambient[i] = 0.2f * c[i];
    define_material(slot);
    // Running the rebuilt list also makes this the current GL material.
    glCallList(material_lists[slot]);
    params.dirty = 1;
}

void new_set_material_hsv(const char* name, const char* component, int count, double h, double s, double v) {
    // Fills in the values the caller left out, so the converter below gets a full hue, saturation
    // and value.
    if (count == 2) s = v = 1;
    else if (count == 3) v = 1;
    else if (count != 4 && count != 5) {
        report_message("incorrect number of arguments");
        return;
    }
    double r, g, b;
    colour_converter(&r, &g, &b, h, s, v);
    // Counts below 5 go on as 4, because the missing values are already filled in. Passing 2 on
    // would make set_material_colour zero the green channel: a converted pure green 0, 1, 0 would
    // turn black.
    set_material_colour(name, component, count > 4 ? count : 4, r, g, b);
}

void set_material_hsv(const char* name, int count, double h, double s, double v) {
    new_set_material_hsv(name, nullptr, count, h, s, v);
}

void set_material_alpha(const char* name, double value) {
    if (!graphics_enabled) return;
    // The range is tested before the name, so a call with both wrong reports only the value.
    if (value < 0 || value > 1) {
        report_formatted_double("!bad value (%f) for alpha", value);
        return;
    }
    int slot = find_material(name);
    if (slot < 0) return;
    // One alpha serves all four colours of the list. Unlike a colour change, the rebuilt list
    // isn't run here, so the new alpha shows when the slot is next selected.
    material_table[slot].alpha = static_cast<float>(value);
    define_material(slot);
    params.dirty = 1;
}

// Reads the record and not the GL state, so the listing also works without graphics.
void print_material(const char* name) {
    int slot = find_material(name);
    if (slot < 0) return;
    const MaterialRecord& m = material_table[slot];
    print_format("SPECULAR  %.2f %.2f %.2f\n", m.specular[0], m.specular[1], m.specular[2]);
    print_format("DIFFUSE   %.2f %.2f %.2f\n", m.diffuse[0], m.diffuse[1], m.diffuse[2]);
    print_format("AMBIENT   %.2f %.2f %.2f\n", m.ambient[0], m.ambient[1], m.ambient[2]);
    print_format("SHININESS %.2f\n", m.shininess);
    print_format("EMISSION  %.2f %.2f %.2f\n", m.emission[0], m.emission[1], m.emission[2]);
    print_format("ALPHA     %.2f\n", m.alpha);
}

// The ordinary look, or the grey materials the anaglyph views need (colours would reach the wrong
// eye). Leaving the anaglyph look gives back the colour mode it replaced; without it in force the
// colour mode stays as it is, so the reset keeps the hue-coloured tubes.
void set_surfaces() {
    if (!anaglyph_mode) {
        anaglyph_saturation_scale = 1;
        // Guarded by the flag because this branch also runs when no anaglyph look was in force,
        // and saved_scmode would then be stale.
        if (anaglyph_materials_in_force) params.scmode = saved_scmode;
        anaglyph_materials_in_force = 0;
        // Specular is named and so changes alone; the next call, with no component, sets diffuse
        // 0.2, 0.5, 1 and derives ambient 0.04, 0.1, 0.2.
        set_material_colour("cyl", "s", 5, 0.5, 0.5, 0.5);
        set_material_colour("cyl", nullptr, 3, 0.2, 0.5, 1);
        set_material_colour("smoo", "s", 5, 0.5, 0.5, 0.5);
        set_material_colour("smoo", nullptr, 3, 0.2, 0.5, 1);
        // The bead colours are set one component at a time because their ambient isn't a fifth of
        // the diffuse: 0.2 times 0.9 would give 0.18 red, not 0.3.
        set_material_colour("bead", "d", 5, 0.9, 0.5, 0);
        set_material_colour("bead", "e", 5, 0.4, 0.2, 0);
        set_material_colour("bead", "a", 5, 0.3, 0.3, 0);
        return;
    }
    // White diffuse with the derived ambient of 0.2 in each channel.
    set_material_colour("bead", nullptr, 3, 1, 1, 1);
    set_material_colour("L", nullptr, 3, 1, 1, 1);
    set_material_colour("R", nullptr, 3, 1, 1, 1);
    set_material_colour("cyl", nullptr, 3, 1, 1, 1);
    set_material_colour("arrow", nullptr, 3, 1, 1, 1);
    // Saved only on entry. A repeated call while the look is in force would otherwise store the 1
    // set just below and lose the caller's mode.
    if (!anaglyph_materials_in_force) saved_scmode = params.scmode;
    anaglyph_materials_in_force = 1;
    params.scmode = 1;
    anaglyph_saturation_scale = anaglyph_saturation;
}
