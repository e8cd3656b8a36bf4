// On/off switches, heap-string setters and character tests on words.
#include "core/switches.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "core/command.h"
#include "core/output.h"

// Turns an option word into a flag state and prints the result. Words are tried before the number,
// and an unmatched word returns 0 before any change or output. The int form runs the bool form on
// a local copy; set_string_unless_none filters its source, then lets set_string replace the heap
// copy.
int set_on_off_option(bool* flag, const char* word, int value, int argc, const char* label) {
    if (argc >= 2) {
        if (match_abbrev(word, "toggle")) *flag = !*flag;
        else if (match_abbrev(word, "enabled") || std::strcmp(word, "on") == 0) *flag = true;
        else if (match_abbrev(word, "disabled") || std::strcmp(word, "off") == 0) *flag = false;
        else if (std::isalpha(static_cast<unsigned char>(word[0]))) return 0;
        else *flag = value != 0;
    }
    print_formatted_string("%s is ", label);
    print_text(*flag ? "on\n" : "off\n");
    return 1;
}

int set_int_on_off_option(int* flag, const char* word, int value, int argc, const char* label) {
    bool on = *flag != 0;
    int result = set_on_off_option(&on, word, value, argc, label);
    // A bare report also returns 1, so a flag holding 5 becomes 1.
    if (result == 1) *flag = on ? 1 : 0;
    return result;
}

// A zero c is refused because strchr would find the terminator.
bool string_has_char(const char* s, char c) { return s && *s && c && std::strchr(s, c) != nullptr; }
bool string_has_dot(const char* s) { return string_has_char(s, '.'); }
bool string_has_colon(const char* s) { return string_has_char(s, ':'); }

void set_string(char** dst, const char* src) {
    std::free(*dst);
    *dst = nullptr;
    if (!src) return;
    size_t n = std::strlen(src);
    // The zeroed block supplies the terminator that memcpy leaves out: "abc" gets 105 bytes.
    char* copy = static_cast<char*>(std::calloc(n + 102, 1));
    if (!copy) return;
    std::memcpy(copy, src, n);
    *dst = copy;
}

void set_string_unless_none(char** dst, const char* src) {
    if (src && match_abbrev(src, "none")) src = nullptr;
    set_string(dst, src);
}
