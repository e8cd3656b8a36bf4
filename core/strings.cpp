// String utilities: splitting, plurals, printing line by line.
#include "core/strings.h"

#include <map>

#include "core/output.h"

std::vector<std::string> split_string(const std::string& delimiter, const std::string& text, bool drop_empty) {
    std::vector<std::string> fields;
    if (delimiter.empty()) {
        if (!(drop_empty && text.empty())) fields.push_back(text);
        return fields;
    }
    size_t start = 0;
    while (true) {
        size_t at = text.find(delimiter, start);
        std::string f = text.substr(start, at == std::string::npos ? std::string::npos : at - start);
        if (!(drop_empty && f.empty())) fields.push_back(f);
        if (at == std::string::npos) break;
        start = at + delimiter.size();
    }
    return fields;
}

void print_lines(const std::string& text) {
    std::vector<std::string> lines = split_string("\n", text, false);
    for (size_t i = 0; i < lines.size(); i++) {
        if (i > 0) print_text("\n");
        print_std_string(lines[i]);
    }
}

std::string pluralize(int count, const std::string& word) {
    static const std::map<std::string, std::string> irregular_plurals = {
        {"child", "children"}, {"person", "people"}, {"man", "men"}, {"woman", "women"},
        {"mouse", "mice"},     {"vertex", "vertices"}, {"index", "indices"}, {"matrix", "matrices"},
    };
    std::string out = std::to_string(count) + " ";
    if (count == 1) return out + word;
    auto it = irregular_plurals.find(word);
    return out + (it != irregular_plurals.end() ? it->second : word + "s");
}
