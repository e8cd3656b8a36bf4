// What the measures and the load command hand to the data recorder: results go into the current
// data record by field letter (most measures only while a data file is open), and the fields the
// recorder's writer reads back.
#pragma once
#include <string>
#include <vector>

extern int data_recording_on;
void data_set_double_field(char letter, double value);
void data_set_int_field(char letter, int value);
// As data_set_int_field; for B the kind (-2, 0 or 2) picks the move count, other kinds are ignored.
void data_set_int_field_by_kind(char letter, int value, int kind);
void data_set_string_field(char letter, const char* text);
// Stores a copy of the n x n matrix (row by row) in the field, replacing the one before.
void data_set_matrix_field(char letter, const int* matrix, int n);

// The size of the DT-code and HOMFLY buffers and the length at which appending stops.
constexpr int kDataTextBufferSize = 1012;
constexpr int kDataTextAppendLimit = 1008;

// A text buffer (d, h): absent until first used; length counts every text offered since it was
// last emptied, so it can run past what the buffer holds.
struct DataTextBuffer {
    bool allocated = false;
    int length = 0;
    std::string text;
};

// Every field of the record; ints and doubles are sums while averaging.
struct DataFields {
    double lattice_moves[3] = {0, 0, 0};  // -2, 0, +2 moves
    double entropy = 0, alex_d = 0, alex_e[2] = {0, 0}, linking = 0, unsigned_linking = 0, writhe = 0,
           piercings = 0;
    int alex_e_slot = 0;  // 0: the next E goes to A, 1: to B
    double mean_length = 0, length = 0, acn = 0, abn = 0, space_writhe = 0, rog = 0, eq_measure = 0,
           thickness = 0, energy = 0, ted = 0, r = 0, v = 0;
    std::string user0, file, id;
    bool user0_set = false, file_set = false, id_set = false;
    DataTextBuffer dowker, homfly;
    std::vector<int> matrix;  // F, row by row
    int matrix_size = 0;
};
extern DataFields data_fields;
extern int data_averaging;     // 1 while records are averages
extern int data_sample_count;  // the + words since the last record or header
// Makes the text buffer on first use, saying so.
void data_allocate_text_buffer(char letter);
