// What the knot files ask of the subsystems above them: the tube's twist fix and the hue colours
// after a load, the knot's energy for the save rule. The owners install them at start-up; an empty
// slot leaves the knot as it is (and the energy reads 0).
#pragma once

struct KnotFileServices {
    // Each closed component gets its own twist (with given, the `twist` parameter becomes twist first).
    void (*fix_component_twists)(int given, double twist) = nullptr;
    // Recolours the components by hue when the colour modes use hue colours (or always with force).
    void (*set_component_hue_colours)(int force) = nullptr;
    // The energy of the current knot.
    double (*knot_energy)() = nullptr;
    // With HVA, the beads as a graph: writes the graph file of that name, 1 when written.
    int (*save_graph)(const char* name) = nullptr;
};
extern KnotFileServices knot_file_services;

void fix_loaded_component_twists(int given, double twist);
void set_loaded_component_hue_colours(int force);
double knot_energy_for_save();
