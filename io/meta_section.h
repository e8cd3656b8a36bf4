// The native knot file's META sections, which carry the current knot's meta data (core/meta.h).
#pragma once
#include <cstdio>

// "META", L = 4 + K + value length, K, key, value (all lengths big-endian 32-bit). The writer
// writes one section per entry in list order and returns 1.
int write_meta_sections(FILE* file);
// Reads the rest of one section after its tag and stores the entry; 1, or 0 after a message.
int read_meta_section(FILE* file);
// Keys and values longer than these are refused by the reader (the format allows 32-bit lengths).
constexpr long kMaxMetaKey = 65536;
constexpr long kMaxMetaValue = 16L * 1024 * 1024;

// Registers the META section with the knot file's owner table.
void register_meta_section();
