// The LZW stream format against hand-computed streams and an independent decoder written from the
// format alone, round trips across the dictionary reset, refused corrupt streams, and LZWE files.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "io/lzw.h"
#include "tests/scratch_folder.h"

namespace {

// Copies the array that easyEncode allocates into a vector and frees it with delete[], so callers
// own nothing raw. The exact bit count comes back through bits, because the last byte may be only
// partly used and the size in bytes can't tell where the codes end.
std::vector<uint8_t> encode(const std::vector<uint8_t>& in, int* bits) {
    uint8_t* out = nullptr;
    int bytes = 0;
    EXPECT_TRUE(lzw::easyEncode(in.data(), int(in.size()), &out, &bytes, bits));
    std::vector<uint8_t> v(out, out + bytes);
    delete[] out;
    return v;
}

// Reference decoder: codes LSB first, width 9 growing when the dictionary reaches 2^width after an
// entry is added, reset to 256 entries at width 12; entries as whole strings.
std::vector<uint8_t> reference_decode(const std::vector<uint8_t>& s, int bits, std::vector<int>* codes) {
    // The index of an entry is its code, so entries must be pushed in the order the stream creates
    // them.
    std::vector<std::string> dict;
    auto reset = [&] {
        dict.clear();
        for (int i = 0; i < 256; ++i) dict.push_back(std::string(1, char(i)));
    };
    reset();
    int width = 9, pos = 0;
    std::string prev, out;
    bool have_prev = false;
    // Stops when fewer than width bits remain; such a leftover is dropped without an error.
    while (pos + width <= bits) {
        int code = 0;
        for (int i = 0; i < width; ++i, ++pos) code |= ((s[pos / 8] >> (pos % 8)) & 1) << i;
        if (codes) codes->push_back(code);
        std::string cur;
        // The first code, at the start or after a reset, has no predecessor, so it adds no entry
        // and must be one of the 256 single bytes; at() throws otherwise.
        if (!have_prev) {
            cur = dict.at(code);
            out += cur;
            prev = cur;
            have_prev = true;
            continue;
        }
        // A code can name the entry that this very step is about to add. That entry is the
        // previous string plus its own first byte: after "x", code 256 means "xx".
        cur = code < int(dict.size()) ? dict[code] : prev + prev[0];
        out += cur;
        dict.push_back(prev + cur[0]);
        // Checked after the push, so the entry that brings the size to 512 makes the next code 10
        // bits wide. At 4096 the dictionary is emptied instead, and the next code is read as a
        // first code of 9 bits.
        if (int(dict.size()) == (1 << width)) {
            if (width == 12) {
                reset();
                width = 9;
                have_prev = false;
                continue;
            }
            ++width;
        }
        prev = cur;
    }
    return std::vector<uint8_t>(out.begin(), out.end());
}

std::vector<uint8_t> bytes_of(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// "aba" gives the codes 97, 98, 97, as no pair repeats. Packed at bits 0, 9 and 18 they sum to
// 0x184C461, which is 61 C4 84 01 from the lowest byte up.
TEST(LzwStream, HandComputedStreams) {
    struct Case {
        std::string input;
        std::vector<uint8_t> stream;
        int bits;
    } cases[] = {
        {"a", {0x61, 0x00}, 9},
        {"aba", {0x61, 0xC4, 0x84, 0x01}, 27},
    };
    for (const Case& c : cases) {
        int bits = 0;
        EXPECT_EQ(encode(bytes_of(c.input), &bits), c.stream) << c.input;
        EXPECT_EQ(bits, c.bits) << c.input;
    }
}

TEST(LzwStream, RunOfEqualBytesUsesTheCodeNotYetInTheDictionary) {
    std::vector<uint8_t> run(300, 'x');
    int bits = 0;
    std::vector<uint8_t> s = encode(run, &bits);
    std::vector<int> codes;
    EXPECT_EQ(reference_decode(s, bits, &codes), run);
    ASSERT_GE(codes.size(), 2u);
    // The second code is read while the dictionary still holds only 0 to 255, so 256 exercises the
    // special case.
    EXPECT_EQ(codes[1], 256);
    std::vector<uint8_t> out(300);
    EXPECT_EQ(lzw::easyDecode(s.data(), int(s.size()), bits, out.data(), 300), 300);
    EXPECT_EQ(out, run);
}

// Inputs long enough to pass several resets; widths and codes must agree with the reference.
TEST(LzwStream, RandomRoundTripsAcrossTheReset) {
    std::mt19937 rng(12345);
    for (int alphabet : {2, 3, 17, 256}) {
        std::vector<uint8_t> in(60000);
        for (auto& b : in) b = uint8_t(rng() % alphabet);
        int bits = 0;
        std::vector<uint8_t> s = encode(in, &bits);
        std::vector<int> codes;
        EXPECT_EQ(reference_decode(s, bits, &codes), in) << alphabet;
        // The first code adds nothing and the next 3840 fill the dictionary from 256 to 4096, so
        // code 3842 is the first one after a reset.
        EXPECT_GT(codes.size(), 3842u) << "the input must cross the reset";
        std::vector<uint8_t> out(in.size());
        EXPECT_EQ(lzw::easyDecode(s.data(), int(s.size()), bits, out.data(), int(out.size())), int(in.size()));
        EXPECT_EQ(out, in) << alphabet;
    }
}

TEST(LzwStream, CorruptStreamsAreRefused) {
    std::vector<uint8_t> out(64);
    lzw::BitWriter w;
    w.appendBitsU64(256, 9);  // first code must be a single byte
    EXPECT_EQ(lzw::easyDecode(w.getBuffer(), w.getByteCount(), w.getBitCount(), out.data(), 64), -1);
    lzw::BitWriter w2;
    w2.appendBitsU64('a', 9);
    w2.appendBitsU64(300, 9);  // beyond the dictionary (257 entries so far)
    EXPECT_EQ(lzw::easyDecode(w2.getBuffer(), w2.getByteCount(), w2.getBitCount(), out.data(), 64), -1);
    int bits = 0;
    std::vector<uint8_t> s = encode(bytes_of("abcabcabcabc"), &bits);
    // Every code here is 9 bits wide, so taking away 3 bits leaves the last one incomplete.
    EXPECT_EQ(lzw::easyDecode(s.data(), int(s.size()), bits - 3, out.data(), 64), -1);  // truncated
    EXPECT_EQ(lzw::easyDecode(s.data(), int(s.size()), bits, out.data(), 5), -1);       // too small
    EXPECT_EQ(lzw::easyDecode(s.data(), int(s.size()), int(s.size()) * 8 + 8, out.data(), 64), -1);  // bits past bytes
    EXPECT_EQ(lzw::easyDecode(nullptr, 1, 9, out.data(), 64), -1);
    EXPECT_EQ(lzw::easyDecode(s.data(), int(s.size()), 0, out.data(), 64), -1);
}

TEST(BitWriterReader, BitStringsAndBounds) {
    lzw::BitWriter w(1, 1);  // one byte, growth factor raised to 2
    w.appendBitString("1101");
    w.appendBitsU64(0x5, 3);
    w.appendBitsU64(0xff, 4);
    // Numbers go in lowest bit first: 1101, then 5 as 101, then four ones. These 11 bits outgrow
    // the initial single byte.
    EXPECT_EQ(w.toBitString(), "11011011111");
    EXPECT_EQ(w.getByteCount(), 2);
    EXPECT_FALSE(w.appendBitsU64(0, 65));
    lzw::BitReader r(w);
    bool ok = true;
    // The reader also takes the lowest bit first, so 1101 reads as 1 + 2 + 8 = 0xb, and the next
    // seven bits, 1011111, as 0x7d.
    EXPECT_EQ(r.readBitsU64(4, &ok), 0xbu);
    EXPECT_EQ(r.readBitsU64(7, &ok), 0x7du);
    EXPECT_TRUE(ok);
    // The end comes after exactly 11 bits, so the refused 65-bit append added nothing.
    EXPECT_TRUE(r.isEndOfStream());
    r.readBitsU64(1, &ok);
    EXPECT_FALSE(ok);
    lzw::BitWriter empty{lzw::BitWriter::Empty{}};
    empty.appendBit(true);
    EXPECT_EQ(empty.toBitString(), "1");
}

std::string write_file(const ScratchFolder& folder, const std::string& name, const std::vector<uint8_t>& bytes) {
    std::string path = folder / name;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return path;
}

// Builds a file image: the four magic bytes, the decoded size u and the bit count b as
// little-endian 32-bit integers, then the stream. A size of 25 is stored as 19 00 00 00, and
// negative values keep their two's complement bytes.
std::vector<uint8_t> lzwe(int32_t u, int32_t b, const std::vector<uint8_t>& stream) {
    std::vector<uint8_t> f = bytes_of("LZWE");
    for (int32_t v : {u, b})
        for (int k = 0; k < 4; ++k) f.push_back(uint8_t(uint32_t(v) >> (8 * k)));
    f.insert(f.end(), stream.begin(), stream.end());
    return f;
}

TEST(LzweFile, ReadsGoodFilesAndRefusesBadOnes) {
    std::vector<uint8_t> in = bytes_of("knot knot knot not a knot");
    int bits = 0;
    std::vector<uint8_t> s = encode(in, &bits);
    int n = 0;
    ScratchFolder folder("lzwe");
    ASSERT_FALSE(folder.path().empty());
    uint8_t* data = read_lzwe_file(write_file(folder, "good.lzwe", lzwe(int(in.size()), bits, s)).c_str(), &n, false);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(data, data + n), in);
    delete[] data;
    struct Bad {
        const char* name;
        std::vector<uint8_t> file;
    } bad[] = {
        {"short.lzwe", bytes_of("LZWE1234")},
        {"magic.lzwe", [&] { auto f = lzwe(int(in.size()), bits, s); f[0] = 'X'; return f; }()},
        {"header_only.lzwe", lzwe(int(in.size()), bits, {})},
        {"bigger.lzwe", lzwe(int(in.size()) + 1, bits, s)},
        {"negative_u.lzwe", lzwe(-1, bits, s)},
        {"negative_b.lzwe", lzwe(int(in.size()), -9, s)},
        {"bits_past_end.lzwe", lzwe(int(in.size()), int(s.size()) * 8 + 1, s)},
        {"huge_u.lzwe", lzwe(0x7fffffff, bits, s)},
        {"empty.lzwe", {}},
    };
    for (const Bad& b : bad) {
        n = -7;
        EXPECT_EQ(read_lzwe_file(write_file(folder, b.name, b.file).c_str(), &n, false), nullptr) << b.name;
        EXPECT_EQ(n, -7) << b.name;
    }
    EXPECT_EQ(read_lzwe_file((folder / "no_such.lzwe").c_str(), &n, false), nullptr);
}

}  // namespace
