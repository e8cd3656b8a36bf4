// The control panel written as an Encapsulated PostScript picture (the panel command's PostScript word).
#pragma once
#include <cstdio>
#include <string>

// The EPS header comments (EPSF-2.0 line, Title, Creator, CreationDate, BoundingBox, Pages,
// EndComments). The PostScript writer above this layer installs its own form at start-up;
// until then the panel's own copy of the same form writes them.
typedef void (*EpsHeaderWriter)(FILE* stream, const char* title, int llx, int lly, int urx, int ury);

// A text as a PostScript string body: "(", ")" and "\" get a backslash.
std::string postscript_string_body(const char* text);
// The value text of a slider on paper: two blanks and %6.Nf (%7.Nf below 0), N = 4 decimals less
// the value's order of magnitude, limited to 0..4.
std::string eps_value_text(double v);
// The visible panel objects in the band [y0, y1] (panel units) as EPS; count is the number of
// words after the PostScript word (0: file "cpanel", whole panel; 1: whole panel; 2: y0 to the top).
void write_panel_eps(const char* file, int y0, int y1, int count);
void install_panel_eps();
