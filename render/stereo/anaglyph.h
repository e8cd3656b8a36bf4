// The anaglyph command: red/blue stereo on and off, the eye masks, spacing and saturation.
#pragma once

// word1 and the numbers of words 2 to 4; count is the number of words after the command word.
void anaglyph(const char* word1, double a, double b, double c, int count);
void register_anaglyph_commands();
