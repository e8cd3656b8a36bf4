// The DNA looping display's state changes that need no drawing: the caption, the Show: bits, the
// preference line and the value callbacks of its controls (the drawing and the controls' pages live
// in the layers above).
#pragma once
#include <cstdio>

// Show: bit 8 puts the caption up through the `special` (as `spec`), `font` and `nstring` command lines.
void dna_show_caption();
// The caption's text for the current configuration word and solution.
const char* dna_caption_text(char* buffer, int size);
void dna_show_flags_changed();
void dna_update_interior_limits();
void dna_set_acn_exclude();
// "ldna draw N" when the Show: bits differ from 1.
void write_dna_guipref(FILE* file);
