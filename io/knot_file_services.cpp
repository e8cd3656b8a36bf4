// The knot files' table of services from above; each call falls back to leaving the knot alone.
#include "io/knot_file_services.h"

KnotFileServices knot_file_services;

void fix_loaded_component_twists(int given, double twist) {
    if (knot_file_services.fix_component_twists) knot_file_services.fix_component_twists(given, twist);
}

void set_loaded_component_hue_colours(int force) {
    if (knot_file_services.set_component_hue_colours) knot_file_services.set_component_hue_colours(force);
}

double knot_energy_for_save() { return knot_file_services.knot_energy ? knot_file_services.knot_energy() : 0.0; }
