// Dowker-Thistlethwaite (DT) and extended Gauss codes of the current projection, the bridge count
// of the diagram, crossing labels in the view, and the code files that stay open over many
// commands (while a script makes many knots).
#pragma once
#include <string>

// The dowker command and every caller that wants a code: options (projection, open, close,
// convention, noblank, maxxings, compute, alpha) or the code, on the console and in the files.
void dowker_command(const char* word1, const char* word2, const char* word3, const char* word4, int count);
// The gauss command: dowker_command with the extended Gauss kind, which is set back to DT after.
void gauss_command(const char* word1, const char* word2, const char* word3, const char* word4, int count);

// The code of the current knot into the buffer (emptied first); it is printed as well.
void dt_code_into_buffer(std::string* buffer);
// The same, silent and off the console; the summary (when given) gets "%d crossing%c   writhe %d".
// With the Lk = Tw + Wr labelling on, the buffer holds a single blank.
void dowker_code_to_string(std::string* buffer, std::string* summary);
// Computes the code with the data record left alone and returns its bridge count.
int dowker_bridge_count();

// Switches the alphabetic form of DT codes on or off; returns the previous setting.
bool set_alphabetic_dt_codes(bool on);

// The reset's part: DT kind, Lk = Tw + Wr and alphabetic codes off.
void reset_code_settings();
