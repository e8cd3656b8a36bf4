// Text with sub- and superscripts drawn at the raster position: the markup of the tangle
// calculator's labels and the specials' text.
#pragma once

// Draws text in the current colour: '^' raises and '_' lowers what follows in the small font until
// '}' ('{' only opens a group), and a back-quote with a letter changes the font (0 H h P p T t).
void draw_marked_up_string(const char* text, int has_position, const double position[3]);
