// Many short bitmap texts in window coordinates drawn as one batch of textured quads from a glyph
// atlas per window and font: one GL draw for a whole frame's labels.
#pragma once
#include "render/overlays/specials_hooks.h"

// Draws the texts in the GLUT bitmap font `font` in the current colour, depth-tested like bitmaps
// at their raster positions. Where the atlas cannot be made, the texts go through glBitmap.
void draw_window_texts(void* font, int count, const WindowText* texts);

// Around any text drawing in the view: texturing, texture-coordinate generation and the shader
// program off, and back as they were after (the calls nest).
void begin_plain_text_state();
void end_plain_text_state();
