// What the measures and the load command hand to the lattice engine's data recorder: results go
// into the current data record by field letter, only while a data file is open.
#pragma once

extern int data_recording_on;
void data_set_double_field(char letter, double value);
void data_set_int_field(char letter, int value);
void data_set_string_field(char letter, const char* text);
// Stores a copy of the n x n matrix (row by row) in the field, replacing the one before.
void data_set_matrix_field(char letter, const int* matrix, int n);
