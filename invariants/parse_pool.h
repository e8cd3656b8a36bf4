// The allocation pool of the notation parsers: every string built during one parse comes from it,
// and the whole pool is released when the parse ends.
#pragma once
#include <cstddef>

// A zero-filled buffer of size bytes that lives until parse_pool_free_all(); null when memory is short.
char* parse_pool_alloc(std::size_t size);
// Releases every buffer of the pool.
void parse_pool_free_all();
// Number of buffers the pool holds now (for tests).
int parse_pool_block_count();
