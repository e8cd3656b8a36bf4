// Knot meta data: an ordered list of (key, value) texts. The current knot has one program-wide
// list, each Knot its own; setting a key drops every entry with that key and appends the pair.
#pragma once
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

struct MetaMap {
    std::vector<std::pair<std::string, std::string>> entries; // in the order each key was last set

    bool empty() const { return entries.empty(); }
    void clear() { entries.clear(); }
    void set(const std::string& key, const std::string& value);
    void set(const char* key, double value); // the value as "%f" writes it
    void remove(const std::string& key);
    std::string get(const std::string& key) const; // the first entry's value, or ""
    void print_value(const std::string& key) const; // the value, or "not-set", and a newline
    // Entries whose key begins with prefix (all when it is empty): "%s\n" values only, else "%s: %s\n".
    void list(const std::string& prefix, bool values_only) const;
    void sort(); // stable, by key bytes alone
};

extern MetaMap meta_map;

void meta_set_string(const char* key, const char* value);
void meta_set_number(const char* key, double number);
void meta_clear();
bool meta_not_empty();


void register_meta_commands();
