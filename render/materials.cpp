// The fourteen materials and their display lists. The material commands arrive with the colour
// work; this module holds the table, its lists and the colour converter they share.
#include "render/materials.h"

#include <GL/gl.h>

#include "core/output.h"
#include "core/parameters.h"
#include "core/runtime.h"

// specular, diffuse, ambient, shininess, emission, alpha
MaterialRecord material_table[kMaterialSlots] = {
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

// One list name per slot; 0 means none has been generated yet, which is safe as a marker because
// glGenLists never returns 0 for a valid list.
static GLuint material_lists[kMaterialSlots];
int silhouette_on = 0;

// Copies the slot's table entry into its display list. The list keeps the values it was compiled
// with, so a later change to material_table shows only after this runs again. The list name is
// generated once and reused, so recompiling replaces the old contents.
static void define_material(int slot) {
    const MaterialRecord& m = material_table[slot];
    if (!material_lists[slot]) material_lists[slot] = glGenLists(1);
    auto four = [&](const float* c, float* out) {
        out[0] = c[0];
        out[1] = c[1];
        out[2] = c[2];
        // All four colours carry the record's one alpha, though fixed-function lighting takes a
        // lit vertex's alpha from the diffuse colour alone.
        out[3] = m.alpha;
    };
    float spec[4], diff[4], amb[4], emis[4];
    four(m.specular, spec);
    four(m.diffuse, diff);
    four(m.ambient, amb);
    four(m.emission, emis);
    glNewList(material_lists[slot], GL_COMPILE);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, spec);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diff);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, amb);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, emis);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, m.shininess);
    glEndList();
}

void initialize_surfaces() {
    if (!graphics_enabled) return;
    for (int i = 0; i < kMaterialSlots; i++) define_material(i);
}

// A number outside 0 to 13 leaves the current material as it is. A slot without a list is compiled
// here on first use, so a call before initialize_surfaces still works.
void use_material(int n) {
    if (!graphics_enabled || n < 0 || n >= kMaterialSlots) return;
    if (!material_lists[n]) define_material(n);
    glCallList(material_lists[n]);
}

// Only the first letter counts, and case matters: "knot" gives slot 7, "copper" also 7, "Copper"
// 8. A null or empty name falls through to the message and -1. No letter leads to slots 6, 10 and
// 13, which are reached by number only.
int find_material(const char* name) {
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
        default: break;
    }
    report_formatted_string("unknown material `%s', choose from s b c a S C 4 q", name ? name : "");
    return -1;
}

static float clamp01(double x) { return static_cast<float>(x < 0 ? 0 : (x > 1 ? 1 : x)); }

// Edits the table entry in place, so the new colour lasts, then recompiles the list. With count 3
// and (0.5, 1.5, -1) the diffuse colour becomes (0.5, 1, 0) and the ambient (0.1, 0.2, 0).
void set_material_colour(const char* name, const char* component, int count, double r, double g, double b) {
    if (!graphics_enabled) return;
    char which = 'd';
    bool given = false;
    if (count == 2) {
        g = 0;
    } else if (count == 5) {
        // An empty component leaves given false, so the call acts like the plain diffuse form and
        // derives the ambient too. An explicit d changes the diffuse colour alone.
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
    // Looked up only after the arguments have passed, and before anything is written, so a
    // rejected call leaves the table untouched.
    int slot = find_material(name);
    if (slot < 0) return;
    MaterialRecord& m = material_table[slot];
    float c[3] = {clamp01(r), clamp01(g), clamp01(b)};
    float* target = which == 'a' ? m.ambient : which == 'e' ? m.emission : which == 's' ? m.specular : m.diffuse;
    for (int i = 0; i < 3; i++) target[i] = c[i];
    if (!given)
        for (int i = 0; i < 3; i++) m.ambient[i] = 0.2f * c[i];
    // The recompile must come before the call, since the old list still holds the old colour.
    define_material(slot);
    glCallList(material_lists[slot]);
    params.dirty = 1;
}

// With no component to name, this sets the diffuse colour and its derived ambient.
void set_material_rgb(const char* name, int count, double r, double g, double b) {
    set_material_colour(name, nullptr, count, r, g, b);
}

void draw_silhouette_edges() {}
