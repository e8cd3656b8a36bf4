// Digests and string hashes: MD5 (RFC 1321) and the djb2, sdbm and Jenkins lookup2 hashes.
// Pure functions; nothing survives a call.
#pragma once
#include <cstddef>
#include <cstdint>

struct MD5Context {
    uint32_t bit_count[2];  // message length in bits, low word first
    uint32_t state[4];      // chaining words A, B, C, D
    unsigned char buffer[64];
};

void md5_init(MD5Context* context);
void md5_update(MD5Context* context, const unsigned char* bytes, int length);  // length < 1 adds nothing
void md5_final(MD5Context* context, unsigned char digest[16]);
// 32 lowercase hex digits and a terminating zero into out (at least 33 bytes).
void md5_hex(char* out, const char* text);
// Digest bytes 0..3 and 6..9, each read most significant byte first.
void md5_two_words(uint32_t* first, uint32_t* second, const char* text);

uint32_t djb2_hash(const char* text);  // h = 33 h + c from 5381
uint32_t sdbm_hash(const char* text);  // h = 65599 h + c from 0
uint32_t jenkins_hash(const unsigned char* k, uint32_t length, uint32_t initval);
uint32_t jenkins_hash_string(const char* text);
