// The control panel's 4-D, Lorenz, constructions and catalogue pages: the constructions page owns
// the torus, Lissajous and chain settings and rebuilds the knot from them.
#pragma once

struct PanelObject;

// Constructors of the construction subsystem this folder cannot find by name. An empty chain slot
// answers with the chain command's unknown-command message; an empty braids slot adds nothing.
struct ConstructionPageHooks {
    void (*construct_chain)(int rings, int ring_beads, int count, double twist, double second) = nullptr;
    void (*add_braids_panel)(int page_mask, double y) = nullptr;
};
extern ConstructionPageHooks construction_page_hooks;

struct ConstructionSettings {
    int torus_p = 2, torus_q = 5, torus_beads = 80, torus_auto_set = 1, torus_auto_create = 0;
    int lissajous_beads = 80;
    int lissajous_frequencies[4] = {3, 5, 7, 0};  // nx, ny, nz, nk
    double lissajous_phases[3] = {0.1, 0.7, 0};   // phix, phiy, phiz
    int lissajous_auto_create = 0, lissajous_auto_set = 0;
    int chain_rings = 12, chain_ring_beads = 9, chain_twist = 0, chain_auto_create = 0;
    int catalogue_set_ortho = 1, catalogue_set_sradius = 1, catalogue_untran = 1, catalogue_fitto = 1;
};
extern ConstructionSettings construction_settings;
extern PanelObject* torus_beads_slider;  // the " ntor" slider, whose knob torus_type_changed moves

void build_4d_page();
void build_lorenz_page();
void build_constructions_page();
void build_catalogue_page();

void torus_create_button();
void torus_shape_changed();
void torus_type_changed();
void chain_create_button();
void lissajous_create_button();
void decorative_knot_button(int id);

// Settings back to their defaults and the built flags forgotten (tests of a fresh panel).
void reset_construction_pages();
void register_construction_pages();
