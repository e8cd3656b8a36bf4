// What the measures and the load command hand to the lattice engine's data recorder: results go
// into the current data record by field letter, only while a data file is open.
#pragma once

extern int data_recording_on;
void data_set_double_field(char letter, double value);
void data_set_int_field(char letter, int value);
void data_set_string_field(char letter, const char* text);
