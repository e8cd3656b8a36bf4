// A small text pattern for tests (std::regex trips GCC 12's warnings under the sanitizers):
// '#' stands for one or more decimal digits, every other character for itself.
#pragma once
#include <string>

inline bool matches_pattern(const std::string& text, const std::string& pattern) {
    size_t t = 0;
    for (char p : pattern) {
        if (p == '#') {
            if (t >= text.size() || text[t] < '0' || text[t] > '9') return false;
            while (t < text.size() && text[t] >= '0' && text[t] <= '9') t++;
        } else {
            if (t >= text.size() || text[t] != p) return false;
            t++;
        }
    }
    return t == text.size();
}
