// Index-list specifications ("all", "odd", "2,0,3-4" ...) naming sets of components, and the
// whole-file line reader.
#pragma once
#include <string>
#include <vector>

// The text of folder + "/" + name, read line by line through the caller's buffer (at least 200
// bytes); empty when the file cannot be opened.
std::string read_text_file(const char* folder, const char* name, char* line_buffer);

// "odd", "even", or digits, commas and dashes that start and end with a digit and hold at least
// one comma or dash. A lone number is not a list (callers read it as an integer).
bool is_index_list_spec(const char* text);

// The sorted, repeat-free indices the text names within [low, high]; ok reports success. Also
// accepts the keywords "all", "even", "odd", "first" and "last". Complaints go to the console.
std::vector<int> parse_component_index_list(const char* text, bool& ok, int high, int low);

// Developer check of the integer conversion used by the parser.
std::vector<int> try_parse_index(const char* text, bool& ok);
