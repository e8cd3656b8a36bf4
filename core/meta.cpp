// Owns the program-wide meta data of the current knot, the meta command and the META sections of
// the native knot file (the file's own reader and writer call them through their owner table).
#include "core/meta.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "core/command.h"
#include "core/dates.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/reset.h"
#include "core/runtime.h"
#include "io/byte_order.h"
#include "io/knot_file_hooks.h"

MetaMap meta_map;

void MetaMap::set(const std::string& key, const std::string& value) {
    remove(key);
    entries.emplace_back(key, value);
}

void MetaMap::set(const char* key, double value) {
    char text[400];
    std::snprintf(text, sizeof text, "%f", value);
    set(std::string(key ? key : ""), std::string(text));
}

void MetaMap::remove(const std::string& key) {
    entries.erase(std::remove_if(entries.begin(), entries.end(), [&](const auto& e) { return e.first == key; }),
                  entries.end());
}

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

void MetaMap::sort() {
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
}

bool meta_map_is_empty(const MetaMap& map) { return map.empty(); }
void meta_set_string(const char* key, const char* value) { meta_map.set(key ? key : "", value ? value : ""); }
void meta_set_number(const char* key, double number) { meta_map.set(key, number); }
void meta_clear() { meta_map.clear(); }
bool meta_not_empty() { return !meta_map.empty(); }

int write_meta_sections(FILE* file) {
    for (const auto& e : meta_map.entries) {
        uint32_t k = static_cast<uint32_t>(e.first.size());
        uint32_t l = 4 + k + static_cast<uint32_t>(e.second.size());
        std::fwrite("META", 1, 4, file);
        write_be_u32(&l, file);
        write_be_u32(&k, file);
        std::fwrite(e.first.data(), 1, e.first.size(), file);
        std::fwrite(e.second.data(), 1, e.second.size(), file);
    }
    return 1;
}

// Reads up to n bytes into text; returns the count that arrived.
static long read_text(FILE* file, long n, std::string* text) {
    text->assign(static_cast<size_t>(n), '\0');
    return static_cast<long>(std::fread(&(*text)[0], 1, static_cast<size_t>(n), file));
}

int read_meta_section(FILE* file) {
    uint32_t l = 0, k = 0;
    read_be_u32(&l, file); // a short read leaves zeros, which the size test refuses
    read_be_u32(&k, file);
    int32_t name_size = static_cast<int32_t>(k);
    int32_t rest = static_cast<int32_t>(l - k);
    if (name_size < 1 || rest < 4 || name_size > kMaxMetaKey || rest - 4 > kMaxMetaValue) {
        report_format("!META section: hideous values for sizeName (%d) or sizeValue (%d)", name_size,
                      static_cast<int32_t>(l - k - 4));
        return 0;
    }
    std::string key, value;
    long got = read_text(file, name_size, &key);
    if (got < name_size) {
        report_format("!Only read %ld characters for META name, expecting %d", got, name_size);
        return 0;
    }
    if (rest >= 5) {
        got = read_text(file, rest - 4, &value);
        if (got < rest - 4) {
            report_format("!Only read %ld characters for META value, expecting %d", got, rest - 4);
            return 0;
        }
    }
    meta_map.set(key, value);
    return 1;
}

static uint64_t meta_reset_hook(uint64_t value) {
    meta_clear();
    return value;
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
        else meta_map.set(first, second);
        return 1;
    }
    std::string value = argv[2];
    for (int k = 3; k <= argc; k++) value += std::string(" ") + argv[k];
    meta_map.set(first, value);
    return 1;
}

static bool meta_section_active() { return meta_not_empty(); }

void register_meta_commands() {
    register_command("meta", meta_command);
    // The native knot file carries one META section per entry through its owner table.
    OwnedSection section;
    section.tag = "META";
    section.read = read_meta_section;
    section.write = write_meta_sections;
    section.active = meta_section_active;
    section.reset = meta_clear;
    register_owned_section(section);
}
