// Validation of user-settable printf patterns: a small scanner of the conversion grammar.
#include "io/printf_patterns.h"

#include <cstring>

bool printf_pattern_is_safe(const char* pattern, PatternKind kind) {
    if (!pattern) return false;
    int conversions = 0;
    for (const char* p = pattern; *p; p++) {
        if (*p != '%') continue;
        p++;
        if (*p == '%') continue;
        while (*p && std::strchr("-+ #0'", *p)) p++;
        int digits = 0;
        while (*p >= '0' && *p <= '9' && digits < 3) p++, digits++;
        if (*p >= '0' && *p <= '9') return false;  // widths beyond 999 are no file name or number
        if (*p == '.') {
            p++;
            digits = 0;
            while (*p >= '0' && *p <= '9' && digits < 3) p++, digits++;
            if (*p >= '0' && *p <= '9') return false;
        }
        if (kind == PatternKind::Real && *p == 'l') p++;
        if (!*p) return false;
        const char* allowed = kind == PatternKind::Integer ? "diouxX" : "fFeEgGaA";
        if (!std::strchr(allowed, *p)) return false;
        conversions++;
    }
    return conversions == 1;
}
