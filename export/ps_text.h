// Outside text made safe for a PostScript file (export/ps_text.cpp).
#pragma once
#include <string>

// Text made safe for a PostScript string "( )": backslash and both parentheses escaped, bytes
// outside printable ASCII written as octal escapes.
std::string ps_string_escape(const std::string& text);
// Text made safe for one "%" comment line: carriage returns and line feeds become blanks.
std::string ps_comment_text(const std::string& text);
