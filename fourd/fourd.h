// What the rest of the program asks of the four-dimensional views: the start-up and reset calls,
// the knot drawing's 4-D style, the spin-plane special and the actions of its controls.
#pragma once

// The body of `4dto3d` and the start-up and reset call (0, "persp", 1): with use_keyword the mode
// becomes 1, 2, 4 or 8 when the keyword abbreviates "orthographic", "perspective", "hopf" or
// "test", else the number; without it the mode stays. Prints the mode once announcing is on.
void set_4d_projection_mode(int number, const char* keyword, int use_keyword);
// The body of `4doptions`: "axes" with four labels (count 5, the option word included), "font F",
// "display LETTERS [N]", "mrg COUNT STEP".
void set_4d_axes_option(const char* option, const char* x, const char* y, const char* z, const char* w, int count);
// The 4-D drawing flags from letters s c a p, with a leading "~" (toggle) or "+" (add).
void set_4d_drawing_mode(const char* letters, const char* text, int count);
// The body of `saxes`: with count 3 stores plane index = (a, b); prints the three planes.
// Returns 0 after "Improper values.".
int set_rotation_plane(int index, int a, int b, int count);
const char* four_d_axis_label(int axis);

// The reset's own steps of the 4-D views (drawing mode "s", the three planes, the movie flag off).
void reset_4d_views();

// What the view's dirt check compares between frames: the projection mode and the drawing flags.
int fourd_projection_mode();
int fourd_display_setting();

// Set while the spun surface was loaded from a file; the knot draw then runs even with no beads.
extern int fourd_object_loaded;
// Draws the 4-D scene (the knot drawing mode 2048) through the active drawing primitives.
void draw_4d();
// Called in every frame while the "spin" special element is shown.
void position_spin_plane();
// A mouse press in the view while the "spin" special is shown.
void begin_spin_plane_drag(int x, int y);

// The "4D knots" page of controls: its sliders and buttons call these.
void apply_spin_increments();
void refresh_spun_surface();
void toggle_spin_animation();
// The "Spin" button: the angle command of `spin` without arguments.
void spin_button_pressed();

void register_4d_commands();
