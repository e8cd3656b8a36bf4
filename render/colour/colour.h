// Colours for the whole program: the RGB and packed types, colour specifications as commands
// write them, the colour-name database read from colours.txt, and HSV/RGB conversion.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct ColourRGB {
    double r, g, b;
};
// Red in the least significant byte: A * 2^24 + B * 2^16 + G * 2^8 + R.
typedef uint32_t PackedColour;

// Multiplies every saturation given to hsv_to_rgb (the grey anaglyph materials lower it).
extern double anaglyph_saturation_scale;

// h in degrees, s and v nominally 0..1; writes r, g, b through the pointers that are not null and
// returns the packed colour (alpha 0xFF, channels truncated).
// A hue in degrees as the converters take it: below zero it is raised by 7200 (twenty turns), as
// always; what is still negative, beyond the precision of a sector, or not finite is wrapped into
// [0, 7200) (non-finite hues count as 0), so every hue names a colour.
double wrap_hue(double h);
// Channels leave the hue converters clamped to [0, 1] (NaN as 0).
PackedColour hsv_to_rgb(double* r, double* g, double* b, double h, double s, double v);
// What hsv_to_rgb multiplies a value v (held to 0..1) by for each channel of hue h and
// saturation s before it holds the channel to 0..1: one hue for many values is found once.
void hsv_channel_scales(double h, double s, double scale[3]);
void rgb_to_hsv(double* h, double* s, double* v, double r, double g, double b);
void unpack_rgb(PackedColour packed, double* r, double* g, double* b);

// Reads a colour specification: a database name ("random" picks one and is written over the text, which must
// be writable for at least 260 bytes), "#rgb"/"#argb"/"#rrggbb"/"#aarrggbb", "0x" packed hex, a
// decimal packed value, "rgb:", "rgba:", "hsv:" reals or "rgbi:" integers separated by "/".
// Every output may be null. Returns 1, or 0 after reporting.
int parse_colour_spec(char* spec, int* R, int* G, int* B, int* A, double* r, double* g, double* b, double* a,
                      PackedColour* packed);
int colour_spec_to_rgb(char* spec, int* R, int* G, int* B, double* r, double* g, double* b);
int colour_spec_to_rgb_array(char* spec, double out[3]);
// The same without the name lookup's own "not found" report, for a caller that reports an
// unknown colour in its own words.
int colour_spec_to_rgb_array_quietly(char* spec, double out[3]);
int colour_spec_to_rgb_ints(char* spec, int* R, int* G, int* B);

bool load_default_colours();
bool load_colour_file(const std::string& path);
bool setColoursDatabase(const char* name);
int get_named_colour(char* name, int* R, int* G, int* B);
std::string randomlyChosenColourName(const char* word, int count);
std::string getBestMatchingColourName(double r, double g, double b);
void listColours();
// The database's distinct colours in file order: display name, entry name and components.
struct NamedColourEntry {
    std::string display, entry;
    int R, G, B;
};
std::vector<NamedColourEntry> distinct_colour_entries();
// The colour chooser scene of "colour show".
void showColours();
// Forgets the database so the next lookup reads the default file again (tests).
void forget_colour_database();
