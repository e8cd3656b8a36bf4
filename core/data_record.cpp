// The data recorder's entry points. Until the recorder's file handling exists no data file can be
// open, so the flag stays clear and the setters keep nothing.
#include "core/data_record.h"

int data_recording_on = 0;

void data_set_double_field(char, double) {}
void data_set_int_field(char, int) {}
void data_set_string_field(char, const char*) {}
void data_set_matrix_field(char, const int*, int) {}
