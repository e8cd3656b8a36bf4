// Edit mode of the view window: the tool keys, the press-drag-release tools, joins, loops, hover
// picking of beads, cylinders and component handles, the bead move tool and the pick ray.
#pragma once
#include "core/vec.h"

// Tool codes, one bit each.
enum {
    TOOL_MOVE = 1, TOOL_DELETE = 2, TOOL_SPLIT = 4, TOOL_ADD_LOOP = 8, TOOL_LENGTH = 16, TOOL_FLEX = 32,
    TOOL_PIVOT = 64, TOOL_PUSH = 16384, TOOL_PULL = 32768, TOOL_DRAG = 65536
};
// Hover kinds.
enum { HOVER_NONE = 0, HOVER_BEAD = 1, HOVER_CYLINDER = 2, HOVER_HANDLE = 4 };

extern int edit_tool, default_edit_tool;
extern int edit_mode_on, edit_callbacks_on;
extern int hover_kind, hover_index;
extern int press_kind, press_index;
extern int join_pair[2];
// Options of the Edit page and the edit command.
extern int prohibit_unsafe, join_open_ends, loop_beads, loop_offset_mode;
extern double loop_edge_length, loop_offset;
extern char select_callback[260];

// Picking.
extern int info_flags;              // bit 8: component handles are picked
void select_something(int x, int y);
void set_edit_targets(const char* letters);
void set_tool_hover_function();
// Window and world position of the handle of the component whose first bead is given; false when
// the view cannot map it.
bool component_handle_position(Vec3* window, Vec3* world, int bead);

// GLUT callbacks; the motion callback the current tool installed at the press (null for none).
extern void (*edit_motion_callback)(int x, int y);
void manipulate_mouse(int button, int state, int x, int y);
void manipulate_move(int x, int y);
void enable_magnet(int on);
void install_edit_callbacks(int on);

void get_add_loop_parameters(int kind, int index, Vec3* u, Vec3* w, Vec3* centre, double* radius, int* count);

// Pivot tool state: the mouse sets it, the overlay shows it.
struct WormSegment;
extern WormSegment* pivot_segment;
extern int pivot_angle_index;     // 0 theta, 1 phi, 2 tau
extern int pivot_to_end;
// The worm segment that begins at the bead while worms are loaded, else null.
WormSegment* pivot_segment_at_bead(int bead);

// The move tool.
extern int move_mode;               // 1 whole components, 2 beads with a region of influence
extern int move_constraints;        // 1 none; 2 x, 4 y, 8 z, 16 r, 32 xy, 64 yz, 128 zx blocked
extern int constraint_axes_choice, constraint_planes_choice;
extern int show_delta;
extern Vec3 grab_point;
extern int mouse_bead;
void update_movement_constraints();
// The axes the move tool leaves free, as short lines through the point (nothing when unconstrained).
void draw_movement_constraints(Vec3 point);
void movement_constraint_callback1(int old_value, int new_value);
void movement_constraint_callback2(int old_value, int new_value);

// The ray under window point (x, y) (y from the top): near point and unit direction to the viewer;
// false, with nothing set, when the view maps no point there.
bool mouse_pick_ray(int x, int y, Vec3* near_point, Vec3* direction);
int closest_bead_to_line(const Vec3& near_point, const Vec3& direction);

void register_edit_commands();
