// The knot as character art on the console (`ascii`) and the angle offset of its glyphs (`ooo`).
#pragma once

extern double ascii_angle_offset;  // degrees
// The grid of W x H characters over [-10.22, 10.22]^2; argc is the number of size words given.
void register_ascii_commands();
