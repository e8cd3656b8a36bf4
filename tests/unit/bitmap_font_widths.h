// freeglut's advance widths (glutBitmapWidth) of the seven bitmap fonts for the characters 32..126,
// so text placement can be checked without a display; the graphics tests compare the table with
// the library.
#pragma once
#include <GL/freeglut.h>

#include <cstdlib>
#include <cstring>

namespace font_widths {

inline const char* const kWidths[7] = {
    // Times Roman 10
    "2 3 4 5 5 8 8 3 4 4 5 6 3 7 3 3 5 5 5 5 5 5 5 5 5 5 3 3 5 6 5 4 9 8 6 7 7 6 6 7 8 4 4 7 6 10 8 7 6 7 7 5 6 8 8 "
    "10 8 8 6 3 3 3 5 5 3 4 5 4 5 4 4 5 5 3 3 5 4 8 5 5 5 5 4 4 4 5 5 8 6 5 5 4 2 4 7",
    // Times Roman 24
    "6 8 10 13 12 19 18 8 8 8 12 14 7 14 6 7 12 12 12 12 12 12 12 12 12 12 6 7 13 14 13 11 22 17 16 16 17 15 14 18 19 "
    "8 11 17 14 22 18 18 15 18 16 13 16 18 17 23 18 16 15 8 7 8 11 13 7 11 12 11 12 11 7 12 13 6 6 12 6 20 13 12 12 12 "
    "8 10 7 13 11 17 13 11 10 10 6 10 13",
    // Helvetica 10
    "3 3 4 6 6 9 8 3 4 4 4 6 3 7 3 3 6 6 6 6 6 6 6 6 6 6 3 3 6 5 6 6 11 7 7 8 8 7 6 8 8 3 5 7 6 9 8 8 7 8 7 7 5 8 7 9 "
    "7 7 7 3 3 3 6 6 3 5 6 5 6 5 4 6 6 2 2 5 2 8 6 6 6 6 4 5 4 5 6 8 6 5 5 3 3 3 7",
    // Helvetica 12
    "4 3 5 7 7 11 9 3 4 4 5 7 4 8 3 4 7 7 7 7 7 7 7 7 7 7 3 3 7 7 7 7 12 9 8 9 9 8 8 9 9 3 7 8 7 11 9 10 8 10 8 8 7 8 "
    "9 11 9 9 9 3 4 3 6 7 3 7 7 7 7 7 3 7 7 3 3 6 3 9 7 7 7 7 4 6 3 7 7 9 6 7 6 4 3 4 7",
    // Helvetica 18
    "5 6 5 10 10 16 13 4 6 6 7 10 5 11 5 5 10 10 10 10 10 10 10 10 10 10 5 5 10 11 10 10 18 12 13 14 13 11 11 14 13 6 "
    "10 13 10 16 13 15 12 15 12 13 12 13 14 18 13 14 12 5 5 5 9 10 4 9 11 10 11 10 6 11 10 4 4 9 4 14 10 11 11 11 6 9 "
    "6 10 10 14 10 10 9 6 4 6 10",
    nullptr,  // 8 x 13: 8 for every character
    nullptr,  // 9 x 15: 9
};

inline void* font_handle(int k) {
    void* const fonts[7] = {GLUT_BITMAP_TIMES_ROMAN_10, GLUT_BITMAP_TIMES_ROMAN_24, GLUT_BITMAP_HELVETICA_10,
                            GLUT_BITMAP_HELVETICA_12,   GLUT_BITMAP_HELVETICA_18,   GLUT_BITMAP_8_BY_13,
                            GLUT_BITMAP_9_BY_15};
    return fonts[k];
}

inline int char_width(int font, unsigned char c) {
    if (c < 32 || c > 126) return 0;
    if (font == 5) return 8;
    if (font == 6) return 9;
    const char* p = kWidths[font];
    for (int k = 32; k < c; k++) {
        while (*p && *p != ' ') p++;
        while (*p == ' ') p++;
    }
    return std::atoi(p);
}

// The width of a text in a font handle, as glutBitmapWidth sums it.
inline int text_width(void* font, const char* text) {
    int f = -1;
    for (int k = 0; k < 7; k++)
        if (font_handle(k) == font) f = k;
    if (f < 0) return 0;
    int w = 0;
    for (const char* c = text; *c; c++) w += char_width(f, static_cast<unsigned char>(*c));
    return w;
}

}  // namespace font_widths
