// Owns the program-wide meta data of the current knot.
#include "core/meta.h"

#include <algorithm>

MetaMap meta_map;

void MetaMap::set(const std::string& key, const std::string& value) {
    entries.erase(std::remove_if(entries.begin(), entries.end(), [&](const auto& e) { return e.first == key; }),
                  entries.end());
    entries.emplace_back(key, value);
}

void meta_set_string(const char* key, const char* value) { meta_map.set(key, value ? value : ""); }
void meta_clear() { meta_map.clear(); }
bool meta_not_empty() { return !meta_map.empty(); }
