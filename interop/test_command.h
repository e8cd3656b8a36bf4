// The test command: a workbench of small experiments and self-checks chosen by keyword, and the
// camel text utility registered beside it.
#pragma once
#include <string>

void register_test_commands();

// The files the tests read and write (by default inside the scratch folder): the LZW data file
// read by "lzw", the image written by "png" and the native knot file written by "save" and read
// by "bknot". An empty text keeps the current path.
struct TestFiles {
    std::string lzw, image, knot;
};
const TestFiles& test_files();
void set_test_files(const TestFiles& files);

// The exact sum 1 + 2 + ... + count (count at most 10^15) as a decimal text, and the same sum as
// the two words the trillium test prints: low below 10^19, high the carries.
void trillion_sum_words(unsigned long long count, unsigned long long* high, unsigned long long* low);
// The second form of the trillion sum, printed to standard output.
void print_trillion_sum_stdout();
// Moves every bead to a uniformly random point of the unit sphere and sets `dirty`.
void scatter_beads_on_unit_sphere();
