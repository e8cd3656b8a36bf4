// Owns the tangle calculator's panel keys: each key is one calculator character, run as a string of
// one character so that it stops, closes and reports exactly as the typed calculator does.
#include "tangles/tangle_calculator_keys.h"

#include "tangles/tangle_calculator.h"

int tcalc_integer_n = 1;

void tcalc_button_function(int c) {
    if (c <= 0 || c > 126) return;
    const char ops[2] = {static_cast<char>(c), 0};
    run_tangle_calc_string(ops);
}
