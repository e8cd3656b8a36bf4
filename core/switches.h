// Small helpers command handlers share: the on/off/toggle switch for flags, heap-string setters
// and character tests on words.
#pragma once

// Applies the word after an option keyword to a flag: a prefix of "toggle" inverts it, a prefix
// of "enabled" or exactly "on" sets it, a prefix of "disabled" or exactly "off" clears it, a
// number sets it when non-zero. argc below 2 only reports. Prints "LABEL is on|off". Returns 1,
// or 0 (changing and printing nothing) for any other word that begins with a letter.
int set_on_off_option(bool* flag, const char* word, int value, int argc, const char* label);
// The same for an int flag (non-zero counts as on); stored back as 0 or 1 only when the result is 1.
int set_int_on_off_option(int* flag, const char* word, int value, int argc, const char* label);

bool string_has_char(const char* s, char c);
bool string_has_dot(const char* s);
bool string_has_colon(const char* s);

// Frees *dst and, when src is given, stores a fresh copy with 102 zeroed bytes of spare room so
// callers may extend it in place.
void set_string(char** dst, const char* src);
// As set_string, but a src that is a prefix of "none" (n, no, non, none) leaves *dst cleared.
void set_string_unless_none(char** dst, const char* src);
