// The anaglyph command: red/blue stereo on and off, the eye masks, spacing and saturation.
#pragma once

// word1 and the numbers of words 2 to 4; count is the number of words after the command word.
void register_anaglyph_commands();
