// Conway fraction tables (named knots and links by p/q) and the Velmora zoos built from them.
#pragma once
#include <string>

int read_conway_fraction_table();
std::string fraction_name(int p, int q);
void velmora_load_zoo(int mode);
void page_zoo(int id);
void set_zoo_kind();
void build_knot_from_conway_fraction(int n, int select);
void build_tangle_zoo_knot(int n, int select);
void step_distance_one_zoo(int id);
