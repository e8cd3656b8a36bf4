// Byte-order helpers: exact bytes written, values read back, the short-read rules.
#include <gtest/gtest.h>

#include <cstring>

#include "io/byte_order.h"
#include "io/file_utils.h"
#include "knot_test_support.h"

// Runs the byte-order writers into a captured stream and the readers over a stream of known bytes,
// so both directions are checked against exact values. Written bytes are turned into uppercase hex
// text, two digits per byte, which makes a mismatch readable in the failure message. The remaining
// tests cover the list of recent saves and the word for the current knot; both live outside the
// tests, so each test puts them in a known state before checking.
static std::string hex(const std::string& s) {
    std::string out;
    char b[4];
    // Going through unsigned char keeps bytes from 0x80 up positive; a sign-extended 0xFF would
    // format as FFFFFFFF and be cut to fit the buffer.
    for (unsigned char c : s) {
        std::snprintf(b, sizeof b, "%02X", c);
        out += b;
    }
    return out;
}

// The writers run while the table is being built, and the loop only compares. A double 1.0 is 3FF0
// followed by twelve zero digits, and two zero doubles add 32 more, hence the 44 zeros. The
// be_f32x3 case passes integers to show that the 32-bit patterns are stored as they are, without
// conversion to float.
TEST(ByteOrder, WritersProduceExactBytes) {
    struct Case {
        const char* what;
        std::string bytes;
        std::string expected;
    } cases[] = {
        {"be_u32", capture_stream([](FILE* f) { uint32_t v = 0x12345678; write_be_u32(&v, f); }), "12345678"},
        {"be_f32 1.0", capture_stream([](FILE* f) { float v = 1.0f; write_be_f32(&v, f); }), "3F800000"},
        {"be_double_f32 1.0", capture_stream([](FILE* f) { double v = 1.0; write_be_double_f32(&v, f); }), "3F800000"},
        {"be_f64x3 (1,0,0)", capture_stream([](FILE* f) { double v[3] = {1, 0, 0}; write_be_f64x3(v, f); }),
         "3FF0" + std::string(44, '0')},
        {"le_i32 1", capture_stream([](FILE* f) { int32_t v = 1; write_le_i32(&v, f); }), "01000000"},
        {"le_i32 -2", capture_stream([](FILE* f) { int32_t v = -2; write_le_i32(&v, f); }), "FEFFFFFF"},
        {"le_u16", capture_stream([](FILE* f) { uint16_t v = 0x1234; write_le_u16(&v, f); }), "3412"},
        {"be_u16", capture_stream([](FILE* f) { uint16_t v = 0x1234; write_be_u16(&v, f); }), "1234"},
        {"le_i16 -1", capture_stream([](FILE* f) { int16_t v = -1; write_le_i16(&v, f); }), "FFFF"},
        {"be_f32x3 ints", capture_stream([](FILE* f) { int32_t v[3] = {1, -1, 256}; write_be_f32x3(v, f); }),
         "00000001FFFFFFFF00000100"},
        {"le_u32x3", capture_stream([](FILE* f) { uint32_t v[3] = {1, 2, 3}; write_le_u32x3(v, f); }),
         "010000000200000003000000"},
        {"be_vec3_f32", capture_stream([](FILE* f) { Vec3 v = {1, -2, 0.5}; write_be_vec3_f32(&v, f); }),
         "3F800000C00000003F000000"},
    };
    for (const Case& c : cases) EXPECT_EQ(hex(c.bytes), c.expected) << c.what;
}

// The stream carries no tags, so the reads must follow the order of the writes. Values sent
// through 32-bit floats are exact in binary, which allows equality checks; 0.1 and -1e300 go
// through the 64-bit writer, since a float would round the first and overflow on the second.
TEST(ByteOrder, ReadersRoundTripWriters) {
    std::string bytes = capture_stream([](FILE* f) {
        uint32_t u = 0xDEADBEEF;
        write_be_u32(&u, f);
        float x = -3.25f;
        write_be_f32(&x, f);
        double t[3] = {0.1, -1e300, 3.0};
        write_be_f64x3(t, f);
        Vec3 v = {1.5, 2.5, -7.0};
        write_be_vec3_f32(&v, f);
        double d = 0.375;
        write_be_double_f32(&d, f);
        uint16_t s = 0xBEEF;
        write_be_u16(&s, f);
    });
    FILE* f = stream_over(bytes);
    uint32_t u;
    ASSERT_TRUE(read_be_u32(&u, f));
    EXPECT_EQ(u, 0xDEADBEEFu);
    float x;
    ASSERT_TRUE(read_be_f32(&x, f));
    EXPECT_EQ(x, -3.25f);
    double t[3];
    ASSERT_TRUE(read_be_f64x3(t, f));
    EXPECT_EQ(t[0], 0.1);
    EXPECT_EQ(t[1], -1e300);
    EXPECT_EQ(t[2], 3.0);
    Vec3 v = {0, 0, 0};
    ASSERT_TRUE(read_be_vec3_f32(&v, f));
    EXPECT_EQ(v.x, 1.5);
    EXPECT_EQ(v.z, -7.0);
    double d = 0;
    ASSERT_TRUE(read_be_double_f32(&d, f));
    EXPECT_EQ(d, 0.375);
    uint16_t s;
    ASSERT_TRUE(read_be_u16(&s, f));
    EXPECT_EQ(s, 0xBEEF);
    // The reads above used up all 50 bytes, so one more must report failure.
    EXPECT_FALSE(read_be_u32(&u, f));
    std::fclose(f);
}

TEST(ByteOrder, LittleEndianReaders) {
    // The explicit length is needed because the data contains zero bytes; without it the string
    // would end after the first four.
    std::string bytes("\x78\x56\x34\x12\x00\x00\x80\x3F\x34\x12", 10);
    FILE* f = stream_over(bytes);
    uint32_t u;
    ASSERT_TRUE(read_le_u32(&u, f));
    EXPECT_EQ(u, 0x12345678u);
    float x;
    ASSERT_TRUE(read_le_f32(&x, f));
    EXPECT_EQ(x, 1.0f);
    uint16_t s;
    ASSERT_TRUE(read_le_u16(&s, f));
    EXPECT_EQ(s, 0x1234);
    std::fclose(f);
}

TEST(ByteOrder, ShortReads) {
    // Two bytes of a four-byte value: the bytes read keep their high places, the rest is zero.
    std::string two("\x12\x34", 2);
    FILE* f = stream_over(two);
    // Starting from all ones shows that the low half is really cleared, not just left untouched.
    uint32_t u = 0xFFFFFFFF;
    EXPECT_EQ(read_be_u32(&u, f), 0);
    EXPECT_EQ(u, 0x12340000u);
    std::fclose(f);

    // The float readers leave their destination alone.
    f = stream_over(two);
    float x = 9.0f;
    EXPECT_EQ(read_be_f32(&x, f), 0);
    EXPECT_EQ(x, 9.0f);
    std::fclose(f);
    // The failed read may have consumed bytes, so the next reader gets a fresh stream.
    f = stream_over(two);
    double d = 9.0;
    EXPECT_EQ(read_be_double_f32(&d, f), 0);
    EXPECT_EQ(d, 9.0);
    std::fclose(f);

    // Of a triple, only the values whose own four bytes arrived are stored.
    std::string five("\x3F\x80\x00\x00\x01", 5);
    f = stream_over(five);
    float t[3] = {7, 7, 7};
    // The first four bytes make 1.0 and the fifth only begins the second value, so the call
    // reports failure although t[0] has been stored.
    EXPECT_EQ(read_be_f32x3(t, f), 0);
    EXPECT_EQ(t[0], 1.0f);
    EXPECT_EQ(t[1], 7.0f);
    EXPECT_EQ(t[2], 7.0f);
    std::fclose(f);
}

TEST(ByteOrder, SkipBytesStopsAtEnd) {
    std::string bytes("abcdef");
    FILE* f = stream_over(bytes);
    skip_bytes(f, 2);
    EXPECT_EQ(std::fgetc(f), 'c');
    // A negative count must not move the position: 'c' has just been read, so 'd' follows.
    skip_bytes(f, -5);
    EXPECT_EQ(std::fgetc(f), 'd');
    skip_bytes(f, 1000);
    EXPECT_EQ(std::fgetc(f), EOF);
    std::fclose(f);
    EXPECT_TRUE(host_is_little_endian());
}

// Index 0 is the newest save and higher indexes go back in time; an index with no save behind it,
// negative ones included, gives an empty string.
TEST(FileUtils, RecentSaveRing) {
    clear_recent_saves();
    EXPECT_EQ(recent_save_name(0), "");
    record_recent_save("a");
    record_recent_save("b");
    record_recent_save("c");
    EXPECT_EQ(recent_save_name(0), "c");
    EXPECT_EQ(recent_save_name(2), "a");
    EXPECT_EQ(recent_save_name(3), "");
    EXPECT_EQ(recent_save_name(10), "");
    EXPECT_EQ(recent_save_name(-1), "");
    // After these saves n7 to n0 sit at indexes 0 to 7, c at 8 and b at 9.
    for (int i = 0; i < 8; i++) record_recent_save(("n" + std::to_string(i)).c_str());
    EXPECT_EQ(recent_save_name(9), "b");  // eleven saves: the first is gone
    EXPECT_EQ(recent_save_name(0), "n7");
    clear_recent_saves();
}

TEST(FileUtils, KnotOrLinkWord) {
    // An empty knot has no word, one component is a knot, and several make a link.
    build_test_knot({});
    EXPECT_STREQ(knot_or_link_word(), "");
    build_test_knot({{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, true}});
    EXPECT_STREQ(knot_or_link_word(), "knot");
    std::vector<TestComponent> five(5, TestComponent{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, true});
    build_test_knot(five);
    EXPECT_STREQ(knot_or_link_word(), "link");
}
