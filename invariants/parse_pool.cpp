// Owns the parse pool that the Conway-notation and braid-word parsers share: a singly linked list
// of zero-filled blocks, released together at the end of a parse.
#include "invariants/parse_pool.h"

#include <cstdlib>
#include <new>

namespace {

struct PoolBlock {
    PoolBlock* next;
};

PoolBlock* pool_head = nullptr;
PoolBlock* pool_tail = nullptr;
int pool_blocks = 0;

}  // namespace

char* parse_pool_alloc(std::size_t size) {
    // The data follows the link, padded so that it is aligned for any type.
    constexpr std::size_t header = (sizeof(PoolBlock) + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) *
                                   alignof(std::max_align_t);
    if (size > static_cast<std::size_t>(-1) - header) return nullptr;
    void* raw = std::calloc(1, header + size);
    if (!raw) return nullptr;
    PoolBlock* block = new (raw) PoolBlock{nullptr};
    if (pool_tail)
        pool_tail->next = block;
    else
        pool_head = block;
    pool_tail = block;
    pool_blocks++;
    return static_cast<char*>(raw) + header;
}

void parse_pool_free_all() {
    PoolBlock* b = pool_head;
    while (b) {
        PoolBlock* next = b->next;
        std::free(b);
        b = next;
    }
    pool_head = pool_tail = nullptr;
    pool_blocks = 0;
}

int parse_pool_block_count() { return pool_blocks; }
