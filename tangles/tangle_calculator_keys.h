// The tangle calculator's keys: the integer the " N" slider sets and the handler of a key.
#pragma once

extern int tcalc_integer_n;  // the integer tangle "<-- create" makes (-2 .. 2 on its slider)
// A key sends its character (the button id) to the calculator, as one calculator string.
void tcalc_button_function(int c);
