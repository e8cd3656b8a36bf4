// The material table: fourteen GL materials selected by number, each compiled into a display list,
// and the functions that edit them by name.
#pragma once

struct MaterialRecord {
    float specular[3];
    float diffuse[3];
    float ambient[3];
    float shininess;
    float emission[3];
    float alpha;
};

// Slots by number: 0 smooth tubes and the left eye (letters s, L), 1 beads (b), 2 arrows and cones
// (a), 3 obstacle boxes (m), 4 a drawing-mode extra (h), 5 spun surfaces (4), 6 unused, 7 cylinders
// and face colouring (c, k), 8 clusters (C), 9 the right eye (R), 10 DNA models, 11 sky box and
// sphere (S), 12 level-map previews (q), 13 unused.
constexpr int kMaterialSlots = 14;
extern MaterialRecord material_table[kMaterialSlots];
// The table as it stands at start (for tests and the listing of the defaults).
extern const MaterialRecord default_material_table[kMaterialSlots];

// Compiles every slot's list (graphics start-up).
void initialize_surfaces();
// Calls the display list of slot n (graphics only).
void use_material(int n);
// The slot of a name's first letter without any message (-1 when none).
int material_slot_of(const char* name);
// count 3 or 4: the diffuse colour (ambient 0.2 times it); count 2: green 0; count 5 the component
// named by the first letter of component (a, d, e, s; none: diffuse with ambient). Rebuilds and
// activates the list (graphics only).
void set_material_colour(const char* name, const char* component, int count, double r, double g, double b);
// Hue colours through the colour converter: count 2 uses s = v = 1, 3 v = 1, 4 and 5 the values.
void set_material_hsv(const char* name, int count, double h, double s, double v);
void new_set_material_hsv(const char* name, const char* component, int count, double h, double s, double v);
// The material's alpha, refused outside 0..1 with "!bad value (%f) for alpha" (graphics only). The
// alpha command and the per-bead colours turn GL blending on (source alpha, one minus source alpha)
// first, so a refused value still leaves it on.
void set_material_alpha(const char* name, double value);
// The smat listing of one material.
void print_material(const char* name);
// The look of the smooth tubes, cylinders and beads for the anaglyph state (reset, anaglyph and the
// per-bead colour drawing call it).
void set_surfaces();

// Registers the materials' steps of the reset (the colour converter, the material colours, the
// shade model).
void install_material_reset_steps();

// Thick outlines (the scene's silhouette pass, render/scene/scene_passes).
extern int silhouette_on;
