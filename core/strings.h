// String utilities shared by every module: splitting, replacing, trimming, affix tests, case,
// plurals, chunking, file-name suffixes on caller buffers, and folder listings. Byte strings only.
#pragma once
#include <string>
#include <vector>

// Fields of text between non-overlapping occurrences of delimiter, scanned left to right; an
// empty text gives one empty field, an empty delimiter no fields. drop_empty removes empty fields.
std::vector<std::string> split_string(const std::string& delimiter, const std::string& text, bool drop_empty);
// Prints text line by line (split at "\n", a "\n" between consecutive fields).
void print_lines(const std::string& text);
// Every occurrence, left to right; the replacement is not scanned again. An empty from changes nothing.
void replace_all(std::string& text, const std::string& from, const std::string& to);
void replace_all_pairs(std::string& text, const std::vector<std::string>& from, const std::vector<std::string>& to);
bool string_contains(const std::string& text, const std::string& part);  // empty part: true
bool starts_with(const std::string& text, const std::string& prefix);    // empty prefix: false
bool ends_with(const std::string& text, const std::string& suffix);      // empty suffix: true
// Whether the text ends with the suffix, letter case ignored.
bool ends_with_nocase(const std::string& text, const char* suffix);
void append_if_missing(const std::string& suffix, std::string& text);
std::string trim_string(const std::string& text, const std::string& set);
std::string trim_leading(const std::string& text, const std::string& set);
std::string trim_trailing(const std::string& text, const std::string& set);
std::string to_lower(std::string text);
std::string capitalize(std::string text);  // gumby -> Gumby, ZOIK -> Zoik
// "1 file", "2 files", "2 aliases" (irregular plurals from a small table).
std::string pluralize(int count, const std::string& word);
// Chunks of the text re-joined with the delimiter, each closed once it is longer than limit
// (limit <= 0: no limit).
std::vector<std::string> explode_string(const std::string& delimiter, const std::string& text, int limit);
// Names of the folder's entries that are not folders; "./" is dropped from names in ".".
std::vector<std::string> list_files(const std::string& folder);

// NUL-terminated buffers and single characters.
bool is_blank_char(int c);  // backspace, tab, newline, carriage return, space
// "\n" -> " ", a final "\n" ends the text; returns the length before the change.
int newlines_to_spaces(char* buffer);
bool is_all_digits(const char* buffer);
bool has_suffix_nocase(const char* suffix, const char* name);
// Appends suffix unless name already ends with it (ignoring case); name must have room for it.
void add_suffix_if_missing(const char* suffix, char* name);
bool has_short_extension(const char* name);
// The value rounded to an integer ("%.0f") with a comma before every group of three digits from
// the right: 1234567.8 -> "1,234,568".
std::string comma_grouped(double value);

// Self-tests run by the test command.
void test_string_utilities();
void test_list_files();
