// Named blocks without graphics: the BLOK section's bytes field by field, its round trip, the
// refused lengths, and clearing.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "core/output.h"
#include "io/byte_order.h"
#include "scenery/blocks.h"

namespace {

// Checks a global linked list of named blocks by writing it to an in-memory stream and reading the
// bytes back. The fixture empties the list and switches output capture on before a test and undoes
// both after it, because the list, blocks_shown and the capture switch are globals. The reader
// expects a stream already past the four-byte tag, so the round trip takes the tag itself and the
// refusal cases start at the length word.
struct BlockList : ::testing::Test {
    void SetUp() override {
        capture_output = 1;
        clear_blocks();
    }
    void TearDown() override {
        clear_blocks();
        capture_output = 0;
    }
};

// The buffer and size are final only after fclose flushes the stream, so the string is built then.
// The buffer belongs to the caller and is freed here.
std::string written() {
    char* buf = nullptr;
    size_t size = 0;
    FILE* f = open_memstream(&buf, &size);
    write_blok_sections(f);
    std::fclose(f);
    std::string s(buf, size);
    std::free(buf);
    return s;
}

float be_float(const std::string& s, size_t at) { return decode_be_f32(reinterpret_cast<const unsigned char*>(&s[at])); }

TEST_F(BlockList, SectionBytesFieldByField) {
    const double green[3] = {0, 1, 0};
    add_block("cube", Vec3{1, 2, 3}, Vec3{2, 4, 6}, green);
    EXPECT_EQ(blocks_shown, 1);
    const std::string s = written();
    // Tag, length word, then a 40-byte payload: four name letters without a terminator and nine
    // 4-byte floats, so the name's length is 40 - 36 = 4.
    ASSERT_EQ(s.size(), 4u + 4u + 40u);
    EXPECT_EQ(s.substr(0, 4), "BLOK");
    EXPECT_EQ(decode_be_u32(reinterpret_cast<const unsigned char*>(&s[4])), 40u);
    EXPECT_EQ(s.substr(8, 4), "cube");
    const float want[9] = {1, 2, 3, 2, 4, 6, 0, 1, 0};
    for (int k = 0; k < 9; k++) EXPECT_EQ(be_float(s, 12 + 4 * k), want[k]) << k;
}

TEST_F(BlockList, RoundTripInListOrder) {
    const double c1[3] = {0.1, 0.2, 0.3}, c2[3] = {1, 0.5, 0};
    add_block("first", Vec3{0.1, -2.5, 3}, Vec3{1, 1, 1}, c1);
    add_block("a longer name", Vec3{0, 0, 0}, Vec3{3, 1, 0.5}, c2);
    std::string bytes = written();
    clear_blocks();
    EXPECT_EQ(blocks_shown, 0);
    FILE* f = fmemopen(&bytes[0], bytes.size(), "rb");
    char tag[4];
    while (std::fread(tag, 1, 4, f) == 4) {
        ASSERT_EQ(std::string(tag, 4), "BLOK");
        ASSERT_EQ(read_blok_section(f), 1);
    }
    std::fclose(f);
    ASSERT_EQ(block_count(), 2);
    const BlockRecord* b = block_list_head;
    EXPECT_EQ(b->name, "first");
    // 0.1 has no exact float form, so it is compared in float precision; 0.5 is exact and can be
    // compared directly.
    EXPECT_FLOAT_EQ(b->position.x, 0.1f);
    EXPECT_FLOAT_EQ(b->colour[2], 0.3f);
    EXPECT_EQ(b->next->name, "a longer name");
    EXPECT_EQ(b->next->size.z, 0.5);
    EXPECT_EQ(blocks_shown, 1);
    EXPECT_EQ(written(), bytes) << "written again byte for byte";
}

TEST_F(BlockList, RefusedLengths) {
    struct Case {
        const char* what;
        std::string payload;  // after the tag
        int result;
        const char* message;
    } cases[] = {
        {"below 36, skipped", std::string("\0\0\0\x0a", 4) + "0123456789", 1, "too short for a block"},
        {"beyond the file", std::string("\0\0\x0f\xa0", 4) + "name", 0, "beyond the end of the file"},
        {"triples cut short", std::string("\0\0\0\x28", 4) + "cube" + std::string(20, '\0'), 0,
         "beyond the end of the file"},
        {"no length word", std::string("\0\0", 2), 0, "end of file in BLOK section"},
    };
    // A length of 10 is passed over and still returns 1, so loading can go on. Lengths 4000 and 40
    // promise more bytes than follow and return 0.
    for (const Case& c : cases) {
        std::string bytes = c.payload;
        FILE* f = fmemopen(&bytes[0], bytes.size(), "rb");
        captured_output.clear();
        EXPECT_EQ(read_blok_section(f), c.result) << c.what;
        std::fclose(f);
        EXPECT_NE(captured_output.find(c.message), std::string::npos) << c.what << ": " << captured_output;
        EXPECT_EQ(block_count(), 0) << c.what;
    }
}

TEST_F(BlockList, NothingWrittenWithoutBlocks) {
    FILE* f = std::tmpfile();
    EXPECT_EQ(write_blok_sections(f), 0);
    EXPECT_EQ(std::ftell(f), 0);
    std::fclose(f);
}

}  // namespace
