// Whole-grid operations of the Celtic designer: breaklines and activity by rule, region or pattern,
// bordered frames, corner renumbering, and moving, turning, scaling or projecting the grid.
#pragma once

struct CelticCell;

// The active-pattern state: rows of typed characters switch successive cells on and off.
struct CelticPatternState {
    int pattern_total = 0;     // cells the pattern expects (0 until a pattern grid is made)
    int pattern_position = 0;
    int pattern_cursor = 0;    // position in the cell list of the next cell to receive a character
    int pattern_debug = 0;
};

void rotate_cell_corners(CelticCell* cell);
void rotate_random_cell();
void mirror_grid(int axis);
void clear_breaklines(int mask);
void celtic_clear(const char* word);
void randomize_grid(const char* word, int nparams, double p);
void select_by_annulus(char letter, int on, double rmin, double rmax, double x, double y);
void select_by_line(char letter, int on, double x, double y, double dx, double dy);
void make_border_grid(int a, int b, int c, int nparams, double inner_radius);
void celtic_active_pattern(const char* word, int i2, int i3, int nwords);
void rotate_grid(double degrees);
void translate_grid(double dx, double dy);
void scale_grid(int nparams, double sx, double sy, double sz);
void project_grid_on_sphere(int nparams, double radius);
void convert_grid_to_mesh();

// The rebuild after a change of breaklines or activity, when auto complete is on.
void rebuild_if_auto();
