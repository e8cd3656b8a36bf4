// How each psmode looks on paper: the PostScript procedures of the mode and the data line of each
// fragment (shaded triangle images, flat patches, the tiled texture, line drawings, idea files),
// and the texture image of psmode 30.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

struct PsFragment;
struct PsPairFormat;

// The procedures of the current psmode (the end of the definitions). False, after "!Unknown
// psmode.", for a mode without procedures. psmode 30 loads its texture here and falls back to
// mode 1 when it cannot.
bool write_mode_procedures(FILE* stream, const std::string& caption);
// The data lines of the store, in store order (patch or string family). The string family's
// before, when given, writes what goes ahead of the lines, on the command's thread, while the
// first lines are made on the others (the lines depend on nothing it sets). order, when given,
// puts the store in order on the command's thread before that, while the other threads wake
// (false: stopped, and nothing is written).
// The patches' data lines: with order given, the store holds patches (the caller found them) and
// a quiet before is written on a thread of its own while order puts them in order.
void write_patch_data(FILE* stream, void (*before)(void*) = nullptr, void* context = nullptr, bool (*order)() = nullptr);
// A quiet before (one that prints nothing) may be written on a thread of its own while a large
// store is put in order.
void write_string_data(FILE* stream, void (*before)(void*) = nullptr, void* context = nullptr,
                       bool (*order)() = nullptr, bool quiet_before = false);

// One coordinate pair as the data lines write it (their own fast form of put_ps_pair's bytes) at
// out, which has kPsPairRoom bytes; returns the length.
int put_ps_line_pair(const PsPairFormat& format, char* out, double x, double y);
// The numbers of one string line, count of them (6 or 8: three or four pairs), as the lines write
// them: the pairs' bytes, all the numbers of a line made at once in the default "%.2f" format (in
// vector lanes where the machine has them, else, or with lanes false, number by number). out has
// count / 2 x kPsPairRoom bytes and 8 more; returns the length.
int put_ps_line_numbers(const PsPairFormat& format, char* out, const double* values, int count, bool lanes = true);

// The hex bytes "{<...>}" of a shaded triangle image: psN rows by psM columns of the plane
// a + (b - a) u + (c - a) v through the apex shade a and the shades b, c of corners 1 and 3.
// Mode 0 one grey byte a pixel, 5 grey with the shading pattern, 10 and 11 three colour bytes
// (hue from the component, or the given angle for 11).
std::string shaded_image_hex(int mode, double a, double b, double c, int component, double angle);
// Bytes of one image of a mode: psM x psN for 0, 5 and 30, three times that for 10 and 11, 0 else.
int image_bytes_per_patch(int mode);
