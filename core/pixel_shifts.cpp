// The pixel channel shifts, settled from the host byte order at compile time so that no reader can
// run before they are chosen.
#include "core/pixel_shifts.h"

#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
const int pixel_shift_red = 24, pixel_shift_green = 16, pixel_shift_blue = 8, pixel_shift_alpha = 0;
#else
const int pixel_shift_red = 0, pixel_shift_green = 8, pixel_shift_blue = 16, pixel_shift_alpha = 24;
#endif
