// Owns the knot drawing-style bit set; the knot drawing reads it every frame. Also the letters of
// the `mode` command, one per bit, and the order in which the current letters are printed.
#include "model/draw_mode.h"

#include "core/output.h"
#include "core/parameters.h"
#include "core/module_state.h"

int knot_drawing_mode = DRAW_SMOOTH_TUBES;

// Letter -> bit number. b and B, t and z name the same bit.
static const struct {
    char letter;
    int bit;
} mode_letters[] = {{'s', 0},  {'c', 1},  {'V', 2},  {'l', 3},  {'b', 4},  {'B', 4},  {'p', 5},
                    {'f', 6},  {'C', 7},  {'t', 8},  {'z', 8},  {'h', 11}, {'a', 14}, {'L', 15},
                    {'q', 16}, {'E', 17}, {'A', 18}, {'F', 19}, {'w', 20}, {'k', 21}, {'T', 22},
                    {'x', 23}, {'u', 26}, {'n', 28}, {'D', 29}, {'S', 30}};

int mode_letter_bit(char letter) {
    for (const auto& m : mode_letters)
        if (m.letter == letter) return static_cast<int>(1u << m.bit);
    return 0;
}

int apply_mode_letters(int mask, const char* word) {
    bool replace = true, toggle = false;
    unsigned int m = static_cast<unsigned int>(mask);
    for (const char* p = word; *p; p++) {
        char ch = *p;
        if (ch == '+') {
            replace = false;
            continue;
        }
        if (ch == '~') {
            toggle = true;
            continue;
        }
        unsigned int bit = static_cast<unsigned int>(mode_letter_bit(ch));
        if (ch == 'h') replace = true;
        if (bit == 0) {
            if (ch != '-') report_format("!unrecognized option `%c'", ch);
            if (!toggle) {
                if (replace) m = 0;
                replace = false;
            }
            continue;
        }
        if (params.Debug) print_format("mode = %d.\n", static_cast<int>(bit));
        if (toggle) {
            m ^= bit;
        } else {
            if (replace) {
                m = 0;
                replace = false;
            }
            m |= bit;
        }
    }
    return static_cast<int>(m);
}

std::string mode_letters_of(int mask) {
    static const char order[] = "scbplCDSEq";
    std::string letters;
    for (const char* p = order; *p; p++)
        if (static_cast<unsigned int>(mask) & static_cast<unsigned int>(mode_letter_bit(*p))) letters += *p;
    return letters;
}

namespace {
int kept_drawing_mode = DRAW_SMOOTH_TUBES;
const bool drawing_mode_registered = register_module_state(
    "drawing mode", [] { kept_drawing_mode = knot_drawing_mode; }, [] { knot_drawing_mode = kept_drawing_mode; },
    RESET_STEP_11, [] { knot_drawing_mode = DRAW_SMOOTH_TUBES; });
}  // namespace
