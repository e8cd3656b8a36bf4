// MD5 against the RFC 1321 suite and the padding boundaries, and the string hashes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/hash.h"

namespace {

// The buffer takes 32 hex digits and the terminating zero. The text is passed as a C string, so it
// would end at an embedded zero byte.
std::string hex_of(const std::string& text) {
    char out[33];
    md5_hex(out, text.c_str());
    return out;
}

// The incremental interface, fed in uneven pieces.
std::string hex_incremental(const std::string& text, int piece) {
    MD5Context c;
    md5_init(&c);
    for (size_t i = 0; i < text.size(); i += piece) {
        // The last piece may be shorter than the others. For an empty text the loop does not run
        // at all, and md5_final must give the digest of no data.
        int n = static_cast<int>(std::min(text.size() - i, static_cast<size_t>(piece)));
        md5_update(&c, reinterpret_cast<const unsigned char*>(text.data() + i), n);
    }
    unsigned char d[16];
    md5_final(&c, d);
    char out[33];
    // Each call writes two digits and a zero that the next call overwrites; the last zero lands in
    // out[32] and ends the string.
    for (int i = 0; i < 16; i++) snprintf(out + 2 * i, 3, "%02x", d[i]);
    return out;
}

}  // namespace

TEST(Hash, Md5Rfc1321Suite) {
    struct {
        const char* text;
        const char* digest;
    } rows[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(hex_of(r.text), r.digest) << r.text;
        // Pieces of 1 and 7 bytes leave partly filled 64-byte blocks between calls, 64 matches the
        // block size, and 1000 passes any of these texts in one call.
        for (int piece : {1, 7, 64, 1000}) EXPECT_EQ(hex_incremental(r.text, piece), r.digest) << r.text;
    }
}

TEST(Hash, Md5PaddingBoundaries) {
    // Texts of 55, 56, 63, 64 and 65 bytes take the one- and two-block padding paths; the
    // one-pass and incremental forms must agree, and the digests are the published ones.
    struct {
        size_t length;
        const char* digest;
    } rows[] = {
        {55, "ef1772b6dff9a122358552954ad0df65"},
        {56, "3b0c8ac703f828b04c6c197006d17218"},
        {63, "b06521f39153d618550606be297466d5"},
        {64, "014842d480b571495a4a0363793f7367"},
        {65, "c743a45e0d2e6a95cb859adae0248435"},
    };
    for (const auto& r : rows) {
        std::string text(r.length, 'a');
        EXPECT_EQ(hex_of(text), r.digest) << r.length;
        // 13 does not divide 64, so for the 65-byte text the fifth piece, bytes 52 to 64, crosses
        // the block boundary.
        EXPECT_EQ(hex_incremental(text, 13), r.digest) << r.length;
    }
}

TEST(Hash, Md5TwoWords) {
    uint32_t first = 0, second = 0;
    md5_two_words(&first, &second, "abc");  // 90 01 50 98 3c d2 | 4f b0 d6 96 | ...
    EXPECT_EQ(first, 0x90015098u);
    // The second word is bytes 6 to 9 of the digest, not 4 to 7: the bytes 3c d2 are skipped. Both
    // words take their first byte as the highest.
    EXPECT_EQ(second, 0x4fb0d696u);
}

TEST(Hash, StringHashes) {
    EXPECT_EQ(djb2_hash(""), 5381u);
    // One step is h * 33 + c from a start of 5381, so "a" gives 177573 + 97 = 177670.
    EXPECT_EQ(djb2_hash("a"), 5381u * 33u + 97u);
    EXPECT_EQ(sdbm_hash(""), 0u);
    EXPECT_EQ(sdbm_hash("a"), 97u);
    EXPECT_EQ(sdbm_hash("ab"), 97u * 65599u + 98u);
    // High bytes count as 128..255, not as negative chars.
    EXPECT_EQ(djb2_hash("\xff"), 5381u * 33u + 255u);
    EXPECT_EQ(sdbm_hash("\x80"), 128u);
    // Wrapping modulo 2^32.
    uint32_t h = 5381;
    for (char c : std::string("the quick brown fox jumps over the lazy dog")) h = h * 33u + static_cast<unsigned char>(c);
    EXPECT_EQ(djb2_hash("the quick brown fox jumps over the lazy dog"), h);
}

TEST(Hash, JenkinsLookup2) {
    // Every tail length 0..11 and the 12-byte block path, against a direct transcription.
    auto mix = [](uint32_t& a, uint32_t& b, uint32_t& c) {
        a -= b; a -= c; a ^= (c >> 13); b -= c; b -= a; b ^= (a << 8); c -= a; c -= b; c ^= (b >> 13);
        a -= b; a -= c; a ^= (c >> 12); b -= c; b -= a; b ^= (a << 16); c -= a; c -= b; c ^= (b >> 5);
        a -= b; a -= c; a ^= (c >> 3); b -= c; b -= a; b ^= (a << 10); c -= a; c -= b; c ^= (b >> 15);
    };
    auto reference = [&](const unsigned char* k, uint32_t length, uint32_t init) {
        uint32_t a = 0x9e3779b9, b = 0x9e3779b9, c = init, len = length;
        uint32_t words[3];
        while (len >= 12) {
            // The top byte is widened to uint32_t before the shift, because a byte of 128 or more
            // shifted by 24 does not fit in an int.
            for (int w = 0; w < 3; w++) words[w] = k[4 * w] + (k[4 * w + 1] << 8) + (k[4 * w + 2] << 16) + (uint32_t(k[4 * w + 3]) << 24);
            a += words[0], b += words[1], c += words[2];
            mix(a, b, c);
            k += 12;
            len -= 12;
        }
        // Adds the whole length, not what is left of it, and does so even when no tail bytes
        // follow.
        c += length;
        for (uint32_t i = 0; i < len; i++) {
            if (i < 4) a += uint32_t(k[i]) << (8 * i);
            else if (i < 8) b += uint32_t(k[i]) << (8 * (i - 4));
            else c += uint32_t(k[i]) << (8 * (i - 7));  // the low byte of c holds the length
        }
        mix(a, b, c);
        return c;
    };
    unsigned char bytes[40];
    // Starts at 200 and wraps modulo 256 (200, 237, 18, ...), so bytes above 127 occur and a
    // sign-extending implementation would differ.
    for (int i = 0; i < 40; i++) bytes[i] = static_cast<unsigned char>(i * 37 + 200);
    // Up to 40 bytes covers three full blocks and a tail of 4, and tails of all lengths both with
    // and without a block before them.
    for (uint32_t n = 0; n <= 40; n++)
        for (uint32_t init : {0u, 1u, 0xdeadbeefu}) EXPECT_EQ(jenkins_hash(bytes, n, init), reference(bytes, n, init)) << n;
    // The string form hashes the characters without the terminating zero and starts from an init
    // of 0.
    EXPECT_EQ(jenkins_hash_string("abc"), jenkins_hash(reinterpret_cast<const unsigned char*>("abc"), 3, 0));
    EXPECT_NE(jenkins_hash_string("texture1.ppm"), jenkins_hash_string("texture2.ppm"));
}
