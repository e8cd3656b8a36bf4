// Owns the program-wide meta data of the current knot and the meta command; the knot file's META
// sections that carry it are io/meta_section.cpp.
#include "core/meta.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "core/closed_world.h"
#include "core/command.h"
#include "core/dates.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/reset.h"
#include "core/runtime.h"

// Holds key and value texts in one shared, ordered list and lets the meta command edit, query and
// print it. Both setters end in the string form, which keeps keys unique by removing before
// appending. The meta_* functions give other code access to the same list, and the command also
// registers a reset hook that empties it.
MetaMap meta_map;

void MetaMap::set(const std::string& key, const std::string& value) {
    // A key that is set again moves to the end instead of keeping its place.
    remove(key);
    entries.emplace_back(key, value);
}

void MetaMap::set(const char* key, double value) {
    // "%f" writes the largest doubles with over 300 digits, which still fit here. Six decimals are
    // kept, so 0.5 is stored as "0.500000".
    char text[400];
    std::snprintf(text, sizeof text, "%f", value);
    set(std::string(key ? key : ""), std::string(text));
}

void MetaMap::remove(const std::string& key) {
    entries.erase(std::remove_if(entries.begin(), entries.end(), [&](const auto& e) { return e.first == key; }),
                  entries.end());
}

// A missing key and a key with an empty value both give an empty string, so print_value shows
// "not-set" for either.
std::string MetaMap::get(const std::string& key) const {
    for (const auto& e : entries)
        if (e.first == key) return e.second;
    return std::string();
}

void MetaMap::print_value(const std::string& key) const {
    std::string v = get(key);
    print_std_string((v.empty() ? std::string("not-set") : v) + "\n");
}

void MetaMap::list(const std::string& prefix, bool values_only) const {
    for (const auto& e : entries) {
        if (!prefix.empty() && e.first.compare(0, prefix.size(), prefix) != 0) continue;
        print_std_string(values_only ? e.second + "\n" : e.first + ": " + e.second + "\n");
    }
}

// Orders the list once; a key set afterwards is again appended at the end.
void MetaMap::sort() {
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
}

void meta_set_string(const char* key, const char* value) { meta_map.set(key ? key : "", value ? value : ""); }
void meta_set_number(const char* key, double number) { meta_map.set(key, number); }
void meta_clear() { meta_map.clear(); }
bool meta_not_empty() { return !meta_map.empty(); }

static uint64_t meta_reset_hook(uint64_t value) {
    meta_clear();
    // The hook only uses the reset as a signal and hands the value back unchanged.
    return value;
}

// A key the map does not hold yet adds an entry; lines from outside add only while the map is small
// (the user's own sets are not bounded, and scan nothing for it).
static void set_from_command(const std::string& key, const std::string& value) {
    const bool outside_line_adds =
        in_closed_world() &&
        std::none_of(meta_map.entries.begin(), meta_map.entries.end(), [&](const auto& e) { return e.first == key; });
    if (outside_line_adds) {
        double bytes = 0;
        for (const auto& e : meta_map.entries) bytes += e.first.size() + e.second.size();
        if (!closed_world_may_keep("meta", meta_map.entries.size(), bytes, 1, key.size() + value.size())) return;
    }
    meta_map.set(key, value);
}

static int meta_command(char argv[][kWordSize], int*, double*, unsigned char*, int argc) {
    register_reset_hook(meta_reset_hook, "meta_clear");
    if (argc == 0) {
        meta_map.list("", false);
        return 1;
    }
    std::string first = argv[1];
    if (argc == 1) {
        if (first == "-init") meta_clear();
        else if (first == "-date") {
            char date[kDateTextSize];
            format_utc_time(date);
            meta_set_string("CreationDate", date);
        } else if (first == "-user") {
            if (!user_name.empty()) meta_set_string("Creator", user_name.c_str());
        } else if (first == "-host") {
            if (!host_name.empty()) meta_set_string("Hostname", host_name.c_str());
        } else if (first == "-info") {
            execute_command_line("meta -user");
            execute_command_line("meta -date");
            execute_command_line("meta -host");
            if (params.verbose >= 2) meta_map.list("", false);
        } else if (first == "-sort") meta_map.sort();
        else if (first[0] == '-') print_std_string("unknown option `" + first + "'\n");
        else meta_map.list(first, false);
        return 1;
    }
    if (argc == 2) {
        std::string second = argv[2];
        if (first == "-") meta_map.remove(second);
        else if (first == "-value") meta_map.print_value(second);
        else if (first == "-v") meta_map.list(second, true);
        else set_from_command(first, second);
        return 1;
    }
    std::string value = argv[2];
    for (int k = 3; k <= argc; k++) value += std::string(" ") + argv[k];
    set_from_command(first, value);
    return 1;
}

void register_meta_commands() { register_command("meta", meta_command, kOpenInClosedWorld); }
