// Owns the tangle calculator's panel keys: each key is one calculator character, applied in the
// calculator window mode, which shows the stack instead of closing the top tangle into the knot.
#include "tangles/tangle_calculator_keys.h"

#include "core/view_requests.h"
#include "tangles/tangle_calculator.h"

int tcalc_integer_n = 1;

void tcalc_button_function(int c) {
    if (c <= 0 || c > 126) return;
    request_interaction_mode(4);
    tcalc_mode_active = 1;
    tangle_calc_apply(c);
}
