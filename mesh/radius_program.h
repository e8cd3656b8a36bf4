// The radius program of smooth tubes: a postfix program run once per ring whose result is the
// ring's radius (the surface command's radfunction).
#pragma once

constexpr int kRadiusStackSize = 16;

extern int radius_program_active;  // 1: the program gives every ring's radius
extern double frame_time;          // seconds since the timer reset, sampled at each draw (the program's T)
// Runs the program (stack emptied, vcn_value refreshed) and returns the bottom of the stack; a
// result that is not finite, or passes kLargestCoordinate in size, gives the fixed rule's radius
// instead (which the tube writers check before they write).
double run_radius_program(double fixed_radius);
// Compiles the words into the program: 1 when it is in force (a refused word or a program that
// leaves nothing on the stack clears it).
int radius_program_compile(int count, const char* const* words);
void radius_program_clear();
