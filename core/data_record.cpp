// The data record's fields and their setters; the recorder's writer and its command (lattice/) read
// them. Owns no file: whether one is open is only the data_recording_on flag.
#include "core/data_record.h"

#include <cstring>

#include "core/output.h"

int data_recording_on = 0;
DataFields data_fields;
int data_averaging = 0;
int data_sample_count = 0;

// A new value replaces the stored one, except while averaging with samples counted, when the
// stored value is the running sum that the writer divides by the sample count.
static void store_number(double* slot, double value) {
    if (data_averaging && data_sample_count > 0)
        *slot += value;
    else
        *slot = value;
}

static double* double_slot(char letter) {
    DataFields& f = data_fields;
    switch (letter) {
    case '=': return &f.ted;
    case 'R': return &f.r;
    case 'V': return &f.v;
    case 'W': return &f.space_writhe;
    case 'a': return &f.acn;
    case 'b': return &f.abn;
    case 'e': return &f.energy;
    case 'g': return &f.rog;
    case 'l': return &f.length;
    case 'q': return &f.eq_measure;
    case 't': return &f.thickness;
    default: return &f.mean_length;  // M, and every letter without a double of its own
    }
}

void data_set_double_field(char letter, double value) { store_number(double_slot(letter), value); }

void data_set_int_field_by_kind(char letter, int value, int kind) {
    DataFields& f = data_fields;
    switch (letter) {
    case 'B':
        if (kind == -2) store_number(&f.lattice_moves[0], value);
        else if (kind == 0) store_number(&f.lattice_moves[1], value);
        else if (kind == 2) store_number(&f.lattice_moves[2], value);
        return;
    case 'D': store_number(&f.alex_d, value); return;
    case 'E':
        // The two Alexander evaluations of one record arrive one after the other.
        store_number(&f.alex_e[f.alex_e_slot], value);
        f.alex_e_slot ^= 1;
        return;
    case 'L': store_number(&f.linking, value); return;
    case 'P': store_number(&f.piercings, value); return;
    case 'T': store_number(&f.entropy, value); return;
    case 'U': store_number(&f.unsigned_linking, value); return;
    case 'w': store_number(&f.writhe, value); return;
    default: return;
    }
}

void data_set_int_field(char letter, int value) { data_set_int_field_by_kind(letter, value, 0); }

void data_allocate_text_buffer(char letter) {
    DataTextBuffer& b = letter == 'd' ? data_fields.dowker : data_fields.homfly;
    if (b.allocated) return;
    b.allocated = true;
    b.text.reserve(kDataTextBufferSize);
    print_text(letter == 'd' ? "Allocating space for dowker code\n" : "Allocating space for HOMFLY poly\n");
}

// "!" empties the buffer; otherwise the text is appended while the total offered stays below the
// limit, and once it reaches it nothing more goes in until the buffer is emptied.
static void append_text(char letter, const char* text) {
    DataTextBuffer& b = letter == 'd' ? data_fields.dowker : data_fields.homfly;
    data_allocate_text_buffer(letter);
    if (text[0] == '!') {
        b.text.clear();
        b.length = 0;
        return;
    }
    b.length += (int)std::strlen(text);
    if (b.length < kDataTextAppendLimit) b.text += text;
    // A polynomial arrives line by line; its lines join into one record field.
    if (letter == 'h' && !b.text.empty() && b.text.back() == '\n') b.text.back() = ' ';
}

void data_set_string_field(char letter, const char* text) {
    if (!text) return;
    DataFields& f = data_fields;
    switch (letter) {
    case '0': f.user0 = text; f.user0_set = true; return;
    case 'f': f.file = text; f.file_set = true; return;
    case 'i': f.id = text; f.id_set = true; return;
    case 'd':
    case 'h': append_text(letter, text); return;
    default: return;
    }
}

void data_set_matrix_field(char letter, const int* matrix, int n) {
    if (letter != 'F' || n < 0 || (n > 0 && !matrix)) return;
    data_fields.matrix.assign(matrix, matrix + (size_t)n * n);
    data_fields.matrix_size = n;
}
