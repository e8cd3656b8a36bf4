// The DNA looping model: two loops outside the utility sphere joining four points on it, its state
// and parameters, one random trial, the loop builders and the pre/post and Holliday pictures.
#pragma once
#include <cstdio>

#include "core/vec.h"

constexpr int kLoopDirect = 1;   // u0-v0 and w0-t0
constexpr int kLoopInverse = 2;  // u0-w0 and v0-t0

// The model's one state record; points and directions are unit vectors (geometry on the unit
// sphere, positions become p * R + centre only when beads are written).
struct DnaLoopState {
    Vec3 t0{0, 0, 1}, u0{1, 0, 0}, v0{0, 0, -1}, w0{-1, 0, 0};
    Vec3 dir_t{0, 0, 1}, dir_u{1, 0, 0}, dir_v{0, 0, -1}, dir_w{-1, 0, 0};
    int edges0 = 0, edges1 = 0;
    double acni = 0, swi = 0, len0i = 0, len1i = 0, sep0i = 0, sep1i = 0;
    double acnd = 0, swd = 0, len0d = 0, len1d = 0, sep0d = 0, sep1d = 0;
    double acni_tot = 0, swi_tot = 0, acnd_tot = 0, swd_tot = 0, acnd_post = 0, swd_post = 0;
    double arc_angle = 90;   // degrees
    double cone_angle_t = 0, cone_angle_v = 0, fan_angle_u = 0, fan_angle_w = 0;  // degrees
    double interior_cosine = 0;
    int hj_look = 0;
    double saved_cyl_rad = 0;
};
extern DnaLoopState dna_loop;
// The solution flag and configuration word live with the reset state (dna_services.h):
// dna_loop_solution_found and dna_loop_configuration (bits 0-1 loop type, 4 pre, 8 post, 16 HJ).

struct DnaLoopParameters {
    int nedges = 10;
    double length0 = 7.2, length1 = 14.4;   // in R
    double arc_min = 90, arc_max = 90;      // degrees
    double cone = 60, fangle = 60;          // degrees
    double intangle_min = 0, intangle_max = 180;
    double cos_intangle_min = 1, cos_intangle_max = -1;
    double close = 0, cos_close = 1;
    double acni_min = 0, acni_max = 0.1;
    double acnd_min = 0.6, acnd_max = 3.0;
    int acnsplit = 3;
    int exclude = 1;
    int method = 1;      // 1 default, 2 planar
    int join_type = 2;   // 1 bezier, 2 line
    // the looping display's values (the Show: bits are sphere_display_flags, dna_services.h)
    double cone_height = 1.0, fan_height = 1.0;  // in R
    int slices = 16, stacks = 10;
    double label_offset = 0.7;  // in R
    double vscale = 1.0;        // arrow length in R
    int label_font = 1;         // 1 Helvetica, 2 Helvetica small, 4 Times, 8 other
};
extern DnaLoopParameters dna_params;

// The search settings (records and browsing).
struct DnaSearchSettings {
    double time_limit = 1.02;
    int save_level = 0;
    int browse_count = 1000, browse_digits = 3, browse_number = 0;
};
extern DnaSearchSettings dna_search_settings;

// What the looping model asks of the layers above; empty entries do nothing.
struct DnaLoopHooks {
    // Schedules the command line after the delay; 0 when no timer can run it.
    int (*schedule_command)(double delay, const char* line) = nullptr;
    void (*show_caption)() = nullptr;  // the caption's command lines (dna_show_caption)
    void (*redisplay)() = nullptr;
    void (*zones_changed)() = nullptr;  // the zone rings are rebuilt
    void (*hue_colours)(int force) = nullptr;  // the components' automatic hues
};
extern DnaLoopHooks dna_loop_hooks;

// The chosen ACN measure (exclude: between the loops only) at n points per segment; the signed sum
// goes to *writhe.
double dna_loop_acn(int splits, double* writhe);

int dna_random_trial();
int make_loop(int type, int check, double r_squared);
int bezier_arc_of_length(const Vec3* a, const Vec3* da, const Vec3* b, const Vec3* db, int n, double length);
// The edge counts of the two loops by the model's rule.
void dna_loop_edge_counts(int nedges, double length0, double length1, int* e0, int* e1);
void dna_remake_loops();
void dna_make_pre_post(int code);
void dna_make_holliday_junction();
void dna_undo_holliday_look();
// Loads "inv" or "dir" for the loop type and restores the type; 0 when it is missing.
int dna_fetch_configuration(int type);
// Stores the current knot as "inv" or "dir" with its loop type.
void dna_store_configuration(int type);
// Reserves the scratch beads that arcs of the current settings need behind the last bead.
int dna_reserve_loop_room();

// The search command and its operations.
void register_dna_looping_command();
// The callbacks of the search and browse controls (dna/ldna_command.cpp).
void dna_browse_load();
void dna_browse_step(int delta);
void dna_browse_format();
void dna_set_close_angle();

// The DNAL section and the AFM reader.
int write_dnal_section(FILE* file);
int read_dnal_section(FILE* file);
int read_afm_data(const char* name, int nx, int ny, int word_count);
void register_dna_loop_files();
