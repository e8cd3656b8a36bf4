// The data recorder: one line per record into the data file, laid out by a format of field
// letters, echoed on the console; and its command "data".
#pragma once

// Writes one line with the format (header = 1: the header line). 1 when written, 0 after a
// reported fault (no format, unknown escape or field).
int data_write_record(int header, const char* format);
// Opens the data file (closing one that is open); words counts the words after "open".
void data_open_file(const char* name, int words);
void data_close_file();
void data_subcommand(const char* word1, const char* word2, int argc);
void register_data_commands();
