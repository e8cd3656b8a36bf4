// GL render modes of the view window (blending, depth test and function, shade model, face
// culling, silhouette) and the colour-converter modes; the commands that set them.
#pragma once

// Blending: `off` (any prefix) disables it; otherwise exactly two factor words (count 2) are
// needed, e.g. "sa" "msa". Does nothing without graphics.
void set_blending_functions(const char* source, const char* destination, int count);
// The GL factors of a pair of blend words: 1 legal, 0 a word unknown, -1 a known word in a place
// where it is not allowed.
int blend_factors(const char* source, const char* destination, unsigned int* sfactor, unsigned int* dfactor);

// Depth comparison by word (less, lequal, equal, greater, notequal, gequal, never, always; prefixes
// in that order; no word is less). Returns the GL function, or 0 after "unknown option".
unsigned int set_zfunction(const char* word, int count);
// The GL function a depth word names (0 when none).
unsigned int zfunction_of(const char* word, int count);

// flat, or gouraud / smooth / no word.
void set_shademodel(const char* word, int count);

void set_backface_culling(int flag);
void set_depth_test(int flag);
void set_silhouette(int flag);

// The colour-converter modes of `cmode`: 0 hsv_to_rgb, 1..3 the wave converter with new phases,
// frequencies or amplitudes (values given count, up to 3), -1 random waves, 102 permuted waves.
// Returns 1, or 0 after "!Unknown option.".
int set_colour_mode(int which, int count, const double values[3]);
// The lines that restore the current converter when given as commands.
void print_colour_mode();

void register_render_mode_commands();
