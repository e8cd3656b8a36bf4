// The data recorder: one line per record into the data file, laid out by a format of field
// letters, echoed on the console; and its command "data".
#pragma once

// Opens the data file (closing one that is open); words counts the words after "open".
void data_open_file(const char* name, int words);
void data_close_file();
void data_subcommand(const char* word1, const char* word2, int argc);
void register_data_commands();
