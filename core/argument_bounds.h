// Argument bounds: every count, size or index a command takes is multiplied and bounded here, in
// 64 bits, before anything is sized by it, and factors are checked before they reach the knot;
// never sizes, allocates or changes anything itself.
#pragma once
#include <cstdint>
#include <initializer_list>

// The product of the factors when every factor is at least 0 and the product is at most limit;
// -1 otherwise (a negative factor, a product past limit, or one past what 64 bits hold).
int64_t checked_product(std::initializer_list<int64_t> factors, int64_t limit);

// lo <= n <= hi, compared in 64 bits so that the caller's arithmetic on n cannot wrap first.
inline bool count_in_range(int64_t n, int64_t lo, int64_t hi) { return n >= lo && n <= hi; }

// Bytes free to an unprivileged writer on the file system holding path ("" the current folder);
// -1 when it cannot be told.
int64_t free_disk_bytes(const char* path);

// A file of about bytes may be written at path: no larger than cap and than the free space there.
// Otherwise reports "!output of %.0f bytes is too large (limit %.0f)" and returns false.
bool output_size_allowed(double bytes, double cap, const char* path);

// The largest file one command writes unasked for: 2 GiB.
constexpr double kOutputCapBytes = 2147483648.0;

// A geometric factor or radius typed as word (its type and real value from CommandArgs): true when
// the word is a number with a finite, non-zero value; otherwise reports
// "!`%s' is not a finite, non-zero number" with the word and returns false.
bool usable_factor(const char* word, unsigned char type, double value);
