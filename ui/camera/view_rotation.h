// View rotation by command: rotations about model or screen axes, Euler angles, the two-letter
// orientations, turning a direction towards the viewer, setting rows, printing the rotation as
// reusable commands, and baking it into the beads. All of it is our own matrix arithmetic on
// view_matrix, so it works the same with and without windows.
#pragma once

// The single entry of the commands, the keyboard and the reset: "norotate", "home", "identity",
// "unit"; a two-letter orientation (count 1); "preset" N; an axis letter x y z r (model axes) or
// i j k (screen axes) with an angle in angle units (count 2); "fix".
void apply_view_rotation(const char* word, int count, double angle);
// The viewmatrix command's work: euler/angles/test, rows from R and U (count 6), printing (0, 1).
void viewmatrix_command(const char* word, int count, double rx, double ry, double rz, double ux, double uy,
                        double uz);
// p/q as p * 360 / q degrees; 0 after "!badly formed fraction `%s'" or "!denominator of 0 in `%s'".
int turnsToDegrees(const char* word, double* degrees);

void register_view_rotation_commands();
