// Owns the escapes that keep outside text (file, knot and host names, captions) inert in a
// PostScript file: inside a string it cannot close the string, inside a comment it cannot end the line.
#include "export/ps_text.h"

#include <cstdio>

std::string ps_string_escape(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        if (c == '\\' || c == '(' || c == ')') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 32 || c > 126) {
            char octal[8];
            std::snprintf(octal, sizeof octal, "\\%03o", c);
            out += octal;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::string ps_comment_text(const std::string& text) {
    std::string out = text;
    for (char& c : out)
        if (c == '\r' || c == '\n') c = ' ';
    return out;
}
