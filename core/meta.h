// Knot meta data: an ordered list of (key, value) texts. The current knot has one program-wide
// list, each Knot its own; setting a key drops every entry with that key and appends the pair.
#pragma once
#include <string>
#include <utility>
#include <vector>

struct MetaMap {
    std::vector<std::pair<std::string, std::string>> entries;

    bool empty() const { return entries.empty(); }
    void clear() { entries.clear(); }
    void set(const std::string& key, const std::string& value);
};

extern MetaMap meta_map;

void meta_set_string(const char* key, const char* value);
void meta_clear();
bool meta_not_empty();
