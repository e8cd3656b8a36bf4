// Index-list specifications and the whole-file line reader. The parser's complaints go to the
// console, not to the message reporter: they are not counted as errors.
#include "core/index_list.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/output.h"
#include "core/strings.h"

// Turns a text that names component indices into a sorted vector of integers, and reads whole text
// files into one string. The parser tries the keywords first, then lets is_index_list_spec screen
// the characters before it splits at commas and dashes and converts each field. Failure is
// reported through the ok reference; the returned vector may then still hold indices gathered
// before the bad field, so callers must test ok first.
std::string read_text_file(const char* folder, const char* name, char* line_buffer) {
    std::string path = std::string(folder) + "/" + name;
    FILE* f = std::fopen(path.c_str(), "r");
    if (!f) return std::string();
    // At most 199 characters arrive per fgets call, so a longer line comes in pieces that the
    // append joins again.
    std::string text;
    while (std::fgets(line_buffer, 200, f)) text += line_buffer;
    std::fclose(f);
    return text;
}

bool is_index_list_spec(const char* text) {
    if (std::strcmp(text, "odd") == 0 || std::strcmp(text, "even") == 0) return true;
    size_t n = std::strlen(text);
    if (n == 0) return false;
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    if (!digit(text[0]) || !digit(text[n - 1])) return false;
    bool separator = false;
    for (size_t i = 0; i < n; i++) {
        char c = text[i];
        if (c == ',' || c == '-')
            separator = true;
        else if (!digit(c))
            return false;
    }
    return separator;
}

// The integer conversion of one field: an empty field or a number beyond 32 bits is refused.
static bool convert_index(const std::string& field, int* value) {
    if (field.empty()) return false;
    // strtol sets errno on overflow but does not reset it on success, so a stale ERANGE would
    // refuse a good number.
    errno = 0;
    char* end = nullptr;
    long v = std::strtol(field.c_str(), &end, 10);
    if (end == field.c_str() || errno == ERANGE || v > INT_MAX || v < INT_MIN) return false;
    *value = static_cast<int>(v);
    return true;
}

// Ends a parse at a bad index. Only an index above high gets this message; one below low fails
// without it.
static std::vector<int> fail_at(std::vector<int>& list, bool& ok, int index, int high) {
    if (index > high) print_format("no component with index %d\n", index);
    ok = false;
    return list;
}

std::vector<int> parse_component_index_list(const char* text, bool& ok, int high, int low) {
    ok = true;
    std::vector<int> list;
    if (high < low) {
        print_text("nothing loaded\n");
        ok = false;
        return list;
    }
    std::string spec = text;
    if (spec == "all" || spec == "even" || spec == "odd") {
        // The guard above ensures low <= high, so the break at high is reached.
        for (int i = low;; i++) {
            bool take = spec == "all" || (spec == "even" ? i % 2 == 0 : i % 2 == 1);
            if (take) list.push_back(i);
            if (i == high) break;  // no i++ past INT_MAX
        }
        return list;
    }
    if (spec == "first") return {low};
    if (spec == "last") return {high};
    if (!is_index_list_spec(text)) {
        ok = false;
        return list;
    }
    for (const std::string& field : split_string(",", spec, false)) {
        std::vector<std::string> ends = split_string("-", field, false);
        if (ends.size() > 2) {
            print_text("bad array spec!\n");
            ok = false;
            return list;
        }
        int a = 0, b = 0;
        if (!convert_index(ends[0], &a) || (ends.size() == 2 && !convert_index(ends[1], &b))) {
            print_text("bad array spec!\n");
            ok = false;
            return list;
        }
        if (ends.size() == 1) {
            if (a < low || a > high) return fail_at(list, ok, a, high);
            list.push_back(a);
        } else {
            // A range needs both ends inside [low, high] and a strictly smaller start, so "3-3" is
            // refused. With low 0 and high 5, "2,0,3-4" pushes 2, 0, 3, 4, which the sort turns
            // into 0, 2, 3, 4.
            if (a >= low && b <= high && a < b) {
                // The wide counter lets the loop end when b is INT_MAX.
                for (long long i = a; i <= b; i++) list.push_back(static_cast<int>(i));
            } else {
                if (a >= b) print_text("bad array spec!\n");
                return fail_at(list, ok, b, high);
            }
        }
    }
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
    ok = true;
    return list;
}

// Only the leading number counts: strtol stops at the first other character, so "12abc" gives 12.
std::vector<int> try_parse_index(const char* text, bool& ok) {
    errno = 0;
    char* end = nullptr;
    long v = std::strtol(text, &end, 10);
    if (end == text || errno == ERANGE || v > INT_MAX || v < INT_MIN) {
        printf("not valid!\n");
        ok = false;
        return {};
    }
    printf("`%s' gives value is %d\n", text, static_cast<int>(v));
    printf("valid\n");
    ok = true;
    return {static_cast<int>(v)};
}
