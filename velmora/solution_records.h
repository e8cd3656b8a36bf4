// The tangle-equation solver's records and context, and the script of tsolver lines that shows one
// solution (or the error screen). The solver fills the records; this module writes the script.
#pragma once
#include <string>
#include <vector>

constexpr int kMaxRecordTexts = 20;

struct SolutionRecord {
    int A = 0, B = 0, Z = 0, V = 0;
    int free_count = 0;
    int serial = 0;
    int ordinal = -1;
    char letter1 = 0, letter2 = 0;
    std::vector<std::string> titles, top_annotations, bottom_annotations;
    std::string upper_left, upper_right, lower_left, lower_right;
    int duplicate = 0;
    int k1 = 0, k2 = 0, k3 = 0, k4 = 0, k5 = 0, k6 = 0, k7 = 0;
    int na = 0, nb = 0;
};

struct SolverContext {
    std::vector<SolutionRecord> records; // creation order; the index is the serial
    int problem_A = 0, problem_B = 0, problem_Z = 0, problem_V = 0;
    int move_f1 = 0, move_g1 = 1, move_f2 = 0, move_g2 = 1;
    bool verbose = false, crossing_change = false, filter_f2g2 = false, ignore = false;
    char edition_letter = 'R';
    std::vector<std::string> solver_output_lines;
    bool script_ok = true;
};
extern SolverContext solver_context;

void append_command_lines(const std::string& text);
void clear_solution_records();
SolutionRecord& new_solution_record(int A, int B, int Z, int V, int free_count, char letter1, char letter2);
void mark_nonrational_duplicate(SolutionRecord& r, int k1, int k2, int k3, int k4, int k5, int k6, int k7);
void mark_rational_duplicate(SolutionRecord& r, int a, int b, int c, int d);
void add_solution_title(SolutionRecord& r, const std::string& text);
void add_top_annotation(SolutionRecord& r, const std::string& text);
void add_bottom_annotation(SolutionRecord& r, const std::string& text);
void set_upper_equation(SolutionRecord& r, const std::string& left, const std::string& right);
void set_lower_equation(SolutionRecord& r, const std::string& left, const std::string& right);
void add_version_title(SolutionRecord* r);
void emit_solution_script(int k, int i_value, int j_value);
