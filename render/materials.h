// The material table: fourteen GL materials selected by number, each compiled into a display list.
#pragma once

struct MaterialRecord {
    float specular[3];
    float diffuse[3];
    float ambient[3];
    float shininess;
    float emission[3];
    float alpha;
};

constexpr int kMaterialSlots = 14;
extern MaterialRecord material_table[kMaterialSlots];

// Compiles every slot's list (graphics start-up).
void initialize_surfaces();
// Calls the display list of slot n (graphics only).
void use_material(int n);
// The slot named by the first letter of the name, or -1 after "unknown material `%s', ...".
int find_material(const char* name);
// count 3 or 4: the diffuse colour (ambient 0.2 times it), or with count 5 the component named by
// the first letter of component (a, d, e, s). Rebuilds and activates the list (graphics only).
void set_material_colour(const char* name, const char* component, int count, double r, double g, double b);
void set_material_rgb(const char* name, int count, double r, double g, double b);

extern int silhouette_on;
void draw_silhouette_edges();
