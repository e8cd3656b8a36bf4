// String utilities shared by every module.
#pragma once
#include <string>
#include <vector>

std::vector<std::string> split_string(const std::string& delimiter, const std::string& text, bool drop_empty);
void print_lines(const std::string& text);
std::string pluralize(int count, const std::string& word);
