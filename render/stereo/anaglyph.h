// The anaglyph command: red/blue stereo on and off, the eye masks, spacing and saturation.
#pragma once

extern double anaglyph_factors[2];       // left and right brightness of the grey materials
extern double saved_saturation;          // the saturation parameter while anaglyph mode is on
extern double anaglyph_z_settings[3];    // znear, zscreen, zfar (kept and printed)
extern double anaglyph_eye_spacing;      // 3.0

// word1 and the numbers of words 2 to 4; count is the number of words after the command word.
void anaglyph(const char* word1, double a, double b, double c, int count);
void register_anaglyph_commands();
