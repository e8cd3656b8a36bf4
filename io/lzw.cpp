// The LZW coder and the LZWE reader; every read is bounded by the given byte and bit counts, and a
// failure ends the operation (never the program) with a message on standard error.
#include "io/lzw.h"

#include <cstdio>
#include <cstring>

#include "core/output.h"

namespace lzw {
namespace {

// Turns bytes into a stream of LZW codes and back, and loads such a stream from a file into a
// fresh buffer. easyEncode pushes codes through a BitWriter and hands its buffer to the caller,
// while easyDecode takes codes straight out of the input bytes and rebuilds the same table as it
// goes. The two agree only while their tables grow, widen and reset at the same code, so a change
// to one rule has to be made on both sides. Errors inside them are thrown as this struct and
// caught before they return. read_lzwe_file checks the header first, then decodes and compares the
// size.
struct Failure {
    const char* message;
};

[[noreturn]] void fail(const char* message) { throw Failure{message}; }

// Prints its own message and throws a null one, so the catch blocks, which print only non-null
// messages, do not report the failure twice.
[[noreturn]] void failCheck(const char* condition, const char* operation) {
    std::fprintf(stderr, "lzw: check `%s' failed in %s\n", condition, operation);
    throw Failure{nullptr};
}

// A size in bits raised to whole bytes: a multiple of 8 stays, anything else becomes the next
// power of two, and a size below 1 counts as 8 bits.
int roundBits(int bits) {
    if (bits < 1) return 8;
    if (bits % 8 == 0) return bits;
    // Doubling from 8 gives 16 for 10 bits and 32 for 20, whereas 24 has already been returned
    // unchanged.
    int n = 8;
    while (n < bits && n < (1 << 30)) n <<= 1;
    return n;
}

}  // namespace

BitWriter::BitWriter() : buffer_(new uint8_t[1024]()), bytesAllocated_(1024) {}
BitWriter::BitWriter(Empty) {}
BitWriter::BitWriter(int initialSizeInBits, int growthFactor) {
    setGrowthFactor(growthFactor);
    int bits = roundBits(initialSizeInBits);
    if (bits >= 8) {
        bytesAllocated_ = bits / 8;
        buffer_ = new uint8_t[bytesAllocated_]();
    }
}
BitWriter::~BitWriter() { delete[] buffer_; }

// Takes a total size, not an increase. Existing bytes are copied and the added ones are zero; the
// write position is untouched, so appending carries on where it was.
void BitWriter::allocate(int bitsWanted) {
    int bytes = roundBits(bitsWanted) / 8;
    if (bytes <= bytesAllocated_) return;
    uint8_t* fresh = new uint8_t[bytes]();
    if (buffer_) std::memcpy(fresh, buffer_, bytesAllocated_);
    delete[] buffer_;
    buffer_ = fresh;
    bytesAllocated_ = bytes;
}

void BitWriter::setGrowthFactor(int factor) { growthFactor_ = factor < 2 ? 2 : factor; }

void BitWriter::grow() {
    // appendBit calls this when the write position has reached the end of the buffer, so
    // currentByte_ is the full size: 1024 bytes become 2048 with factor 2. An empty buffer gives
    // 0, which the next line lifts to one byte.
    int bytes = growthFactor_ * currentByte_;
    if (bytes < 1) bytes = 1;
    uint8_t* fresh = new uint8_t[bytes]();
    if (buffer_) std::memcpy(fresh, buffer_, bytesAllocated_);
    delete[] buffer_;
    buffer_ = fresh;
    bytesAllocated_ = bytes;
}

void BitWriter::appendBit(bool bit) {
    // The room test comes first because the previous bit may have moved currentByte_ just past the
    // buffer, or there may be no buffer yet.
    if (currentByte_ >= bytesAllocated_) grow();
    if (bit) buffer_[currentByte_] |= static_cast<uint8_t>(1u << nextBit_);
    else buffer_[currentByte_] &= static_cast<uint8_t>(~(1u << nextBit_));
    ++bitsWritten_;
    if (++nextBit_ == 8) {
        nextBit_ = 0;
        ++currentByte_;
    }
}

// Sends the lowest bit first, the order in which readBitsU64 and easyDecode put a code together.
// The value 5 in 9 bits goes out as 1, 0, 1 and six zeros. Bits above bitCount are dropped, and a
// refused count writes nothing.
bool BitWriter::appendBitsU64(uint64_t value, int bitCount) {
    if (bitCount > 64) {
        std::fprintf(stderr, "lzw: check `bitCount <= 64' failed in appendBitsU64\n");
        return false;
    }
    for (int i = 0; i < bitCount; ++i) appendBit((value >> i) & 1u);
    return true;
}

// Any character other than '0' appends a set bit, including spaces and separators.
void BitWriter::appendBitString(const std::string& bits) {
    for (char c : bits) appendBit(c != '0');
}

std::string BitWriter::toBitString() const {
    std::string s;
    for (int i = 0; i < bitsWritten_; ++i) s += ((buffer_[i / 8] >> (i % 8)) & 1) ? '1' : '0';
    return s;
}

int BitWriter::getByteCount() const {
    // Rounds up so that a partly filled last byte counts: two 9-bit codes are 18 bits and take 3
    // bytes.
    int used = (bitsWritten_ + 7) / 8;
    if (used > bytesAllocated_) std::fprintf(stderr, "lzw: check `usedBytes <= bytesAllocated' failed in getByteCount\n");
    return used;
}

// Ownership passes to the caller, and the zeroed counters leave an empty writer that can be filled
// again, starting from a one-byte buffer. Read the byte and bit counts before this call, as
// easyEncode does.
uint8_t* BitWriter::release() {
    uint8_t* b = buffer_;
    buffer_ = nullptr;
    bytesAllocated_ = currentByte_ = nextBit_ = bitsWritten_ = 0;
    return b;
}

// Borrows the writer's buffer and takes its counts as they are now. The writer must outlive the
// reader and must not reallocate or release the buffer meanwhile; bits appended later are not
// seen.
BitReader::BitReader(const BitWriter& writer)
    : buffer_(writer.getBuffer()), sizeInBytes_(writer.getByteCount()), sizeInBits_(writer.getBitCount()) {}

// The bit count is trusted only as far as the bytes reach.
BitReader::BitReader(const uint8_t* buffer, int byteCount, int bitCount)
    : buffer_(buffer), sizeInBytes_(byteCount < 0 ? 0 : byteCount), sizeInBits_(bitCount < 0 ? 0 : bitCount) {
    // Compares whole bytes first and leftover bits second, so nothing is multiplied before the
    // size is known to be too large. With 2 bytes, 16 bits pass, but 20 bits leave a remainder of
    // 4 and are cut to 16.
    if (sizeInBits_ / 8 > sizeInBytes_ || (sizeInBits_ / 8 == sizeInBytes_ && sizeInBits_ % 8))
        sizeInBits_ = sizeInBytes_ * 8;
    if (!buffer_) sizeInBits_ = 0;
}

void BitReader::rewind() { currentByte_ = nextBit_ = bitsRead_ = 0; }

// The end of the stream also gives false, just like a zero bit, so a caller that must tell them
// apart asks isEndOfStream first.
bool BitReader::readNextBit() {
    if (isEndOfStream()) return false;
    bool bit = (buffer_[currentByte_] >> nextBit_) & 1;
    ++bitsRead_;
    if (++nextBit_ == 8) {
        nextBit_ = 0;
        ++currentByte_;
    }
    return bit;
}

// Never sets ok to true, so the caller must do that beforehand; one flag can then cover several
// reads. If the stream ends early, the bits already gathered are returned and stay consumed.
uint64_t BitReader::readBitsU64(int bitCount, bool* ok) {
    if (bitCount > 64) {
        std::fprintf(stderr, "lzw: check `bitCount <= 64' failed in readBitsU64\n");
        *ok = false;
        return 0;
    }
    uint64_t v = 0;
    for (int i = 0; i < bitCount; ++i) {
        if (isEndOfStream()) {
            std::fprintf(stderr, "LZW encoder/decoder error: Failed to read bits from stream! Unexpected end.\n");
            *ok = false;
            return v;
        }
        if (readNextBit()) v |= uint64_t(1) << i;
    }
    return v;
}

// The first 256 entries stand for the single bytes, each at the index equal to its value and with
// prefix -1, which ends a chain.
LzwDictionary::LzwDictionary() : size_(256) {
    for (int i = 0; i < 256; ++i) entries[i] = {-1, i};
}

int LzwDictionary::findIndex(int prefix, int value) const {
    // With no prefix the string is one byte, whose index is the byte itself, so no search is
    // needed.
    if (prefix == -1) return value;
    for (int i = 0; i < size_; ++i)
        if (entries[i].prefix == prefix && entries[i].value == value) return i;
    return -1;
}

bool LzwDictionary::add(int prefix, int value) {
    if (size_ >= MaxDictEntries) {
        std::fprintf(stderr, "LZW encoder/decoder error: Dictionary overflowed!\n");
        return false;
    }
    entries[size_++] = {prefix, value};
    return true;
}

// Returns true only for a reset, not when the width grows: size 512 at width 9 gives width 10 and
// false, while 4096 at width 12 gives size 256, width 9 and true. The test is for equality, so it
// has to run at every size; skipping one that is a power of two would leave the width behind.
bool LzwDictionary::flush(int& codeBitsWidth) {
    if (size_ != (1 << codeBitsWidth)) return false;
    if (codeBitsWidth == MaxDictBits) {
        size_ = 256;
        codeBitsWidth = StartBits;
        return true;
    }
    ++codeBitsWidth;
    return false;
}

// Encoder: greedy longest match; the width test runs before an entry is added, so encoder and
// decoder (which adds each entry one code later) switch width at the same code.
bool easyEncode(const uint8_t* input, int inputSize, uint8_t** output, int* outputBytes, int* outputBits) {
    try {
        if (!input || !output) fail("lzw::easyEncode(): Null data pointer(s)!");
        if (inputSize < 1 || !outputBytes || !outputBits) fail("lzw::easyEncode(): Bad in/out sizes!");
        // The table outlives the call and keeps old entries, but only the first 256 need refilling
        // because the search stops at size. Each thread has its own copy.
        static thread_local DictEntry dict[MaxDictEntries];
        // w is the code of the longest match so far, with -1 meaning that no byte has been taken
        // yet.
        int size = 256, width = StartBits, w = -1;
        for (int i = 0; i < 256; ++i) dict[i] = {-1, i};
        BitWriter out;
        for (int k = 0; k < inputSize; ++k) {
            int b = input[k];
            if (w < 0) {
                w = b;
                continue;
            }
            int found = -1;
            for (int i = 0; i < size; ++i)
                if (dict[i].prefix == w && dict[i].value == b) {
                    found = i;
                    break;
                }
            if (found >= 0) {
                w = found;
                continue;
            }
            // The match cannot be extended by b, so its code goes out at the current width, before
            // the table changes below.
            out.appendBitsU64(static_cast<uint64_t>(w), width);
            // On a full table the pair {w, b} is dropped rather than added. The decoder adds its
            // 4096th entry after reading this same code and resets at once, so both sides go on
            // with 256 entries and 9 bits.
            if (size == (1 << width) && width == MaxDictBits) {
                size = 256;
                width = StartBits;
            } else {
                // Code number 257 is sent with size at 512, so it still has 9 bits and code 258 is
                // the first with 10.
                if (size == (1 << width)) ++width;
                if (size >= MaxDictEntries) fail("Dictionary overflowed!");
                dict[size++] = {w, b};
            }
            w = b;
        }
        // The loop sends a code only when a match breaks, so the last match is still waiting here.
        if (w >= 0) out.appendBitsU64(static_cast<uint64_t>(w), width);
        *outputBytes = out.getByteCount();
        *outputBits = out.getBitCount();
        *output = out.release();
        // The outputs are assigned just before this point, so a failure leaves the caller's
        // variables unchanged.
        return true;
    } catch (const Failure& f) {
        if (f.message) std::fprintf(stderr, "LZW encoder/decoder error: %s\n", f.message);
        return false;
    }
}

// Each code after the first writes its string and adds one entry: the previous string plus the
// first byte of the current one. The bit count must be exact, since leftover padding is read as a
// broken code: an 18-bit stream passed as 24 bits fails on the last 6. On failure the output may
// already hold some decoded bytes.
int easyDecode(const uint8_t* input, int inputBytes, int inputBits, uint8_t* output, int outputCapacity) {
    try {
        if (!input || !output) fail("lzw::easyDecode(): Null data pointer(s)!");
        if (inputBytes < 1 || inputBits < 1 || outputCapacity < 1) fail("lzw::easyDecode(): Bad in/out sizes!");
        if (inputBits > inputBytes * 8 || inputBits / 8 > inputBytes) fail("lzw::easyDecode(): Bad in/out sizes!");
        DictEntry dict[MaxDictEntries];
        int length[MaxDictEntries];  // bytes a code stands for: its string is written back to front
        for (int i = 0; i < 256; ++i) dict[i] = {-1, i}, length[i] = 1;
        int size = 256, width = StartBits, prev = -1, written = 0, bitPos = 0;
        auto put = [&](int byte) {
            if (written >= outputCapacity) fail("Decoder output buffer too small!");
            output[written++] = static_cast<uint8_t>(byte);
        };
        // Writes the bytes of a code (following prefix links) and returns the first of them.
        auto outputSequence = [&](int code) {
            // Entries at or above size are unset or left from before a reset, so following their
            // links would give wrong bytes.
            if (!(code >= 0 && code < size && length[code] < MaxDictEntries - 1))
                failCheck("i < MaxDictEntries - 1 && code >= 0", "outputSequence");
            const int n = length[code];
            // The whole string is checked before any byte is stored, because storing starts at its
            // far end.
            if (n > outputCapacity - written) fail("Decoder output buffer too small!");
            uint8_t* at = output + written + n;
            // Prefix links run from the last byte to the first, so the pointer walks down from the
            // end and stops on the first byte, which is what gets returned.
            for (int c = code; c >= 0; c = dict[c].prefix) *--at = static_cast<uint8_t>(dict[c].value);
            written += n;
            return static_cast<int>(*at);
        };
        while (true) {
            if (inputBits - bitPos < width) fail("Failed to read bits from stream! Unexpected end.");
            // A code spans at most three bytes (12 bits from any bit offset); the bit count is
            // already checked against the byte count, so only bytes inside the input are read.
            const int at = bitPos >> 3;
            uint32_t window = input[at];
            if (at + 1 < inputBytes) window |= uint32_t(input[at + 1]) << 8;
            if (at + 2 < inputBytes) window |= uint32_t(input[at + 2]) << 16;
            // At bit position 9 with width 9, the window starts at byte 1, is shifted right by 1
            // and is masked to 9 bits.
            int code = static_cast<int>((window >> (bitPos & 7)) & ((1u << width) - 1));
            bitPos += width;
            // The first code, and the first after a reset, must be a plain byte, and it adds no
            // entry because there is no previous string to extend.
            if (prev < 0) {
                if (!(code >= 0 && code < 256)) failCheck("code >= 0 && code < 256", "outputByte");
                put(code);
                prev = code;
                if (bitPos >= inputBits) break;
                continue;
            }
            int first;
            if (code < size) {
                first = outputSequence(code);
            } else if (code == size) {
                // The code names the entry about to be added, which must be the previous string
                // followed by its own first byte. Three bytes of 97 are encoded as 97, 256: the
                // second code equals size, so 97 is written from prev and once more by put, giving
                // three bytes.
                first = outputSequence(prev);
                put(first);
            } else {
                fail("Bad code in stream: above the dictionary size!");
            }
            if (size >= MaxDictEntries) fail("Dictionary overflowed!");
            // Must come before the next line, which advances size.
            length[size] = length[prev] + 1;
            dict[size++] = {prev, first};
            bool reset = false;
            // Tested after the entry is added, as the decoder runs one entry behind the encoder;
            // this makes the next code use the width the encoder used.
            if (size == (1 << width)) {
                if (width == MaxDictBits) {
                    size = 256;
                    width = StartBits;
                    reset = true;
                } else {
                    ++width;
                }
            }
            if (width > MaxDictBits) failCheck("codeBitsWidth <= MaxDictBits", "easyDecode");
            if (bitPos >= inputBits) break;
            // After a reset the previous code refers to a discarded table, so -1 sends the next
            // code down the plain-byte path.
            prev = reset ? -1 : code;
        }
        return written;
    } catch (const Failure& f) {
        if (f.message) std::fprintf(stderr, "LZW encoder/decoder error: %s\n", f.message);
        return -1;
    }
}

// Compares only the number of bytes, not their contents. A failed decode shows up as -1 in the
// mismatch message.
bool roundTripCheck(const uint8_t* input, int inputBytes, int inputBits, int expectedSize) {
    if (expectedSize < 1) return false;
    uint8_t* out = new uint8_t[expectedSize]();
    int n = easyDecode(input, inputBytes, inputBits, out, expectedSize);
    delete[] out;
    if (n == expectedSize) {
        print_std_string("sizes match!\n");
        return true;
    }
    print_std_string("size mismatch " + std::to_string(n) + " != " + std::to_string(expectedSize) + "\n");
    return false;
}

}  // namespace lzw

namespace {
// Builds the value byte by byte, so the host's byte order does not matter, and copies the bits to
// keep the sign: four FF bytes give -1, which the header check refuses.
int32_t le_i32(const uint8_t* p) {
    uint32_t v = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    int32_t s;
    std::memcpy(&s, &v, 4);
    return s;
}
}  // namespace

// Header: "LZWE", decoded size (LE i32), stream bits (LE i32), then the stream. Sizes that the
// stream cannot hold, or that no caller needs, are refused before anything is allocated.
uint8_t* read_lzwe_file(const char* name, int* count_out, bool verbose) {
    const std::string nm = name ? name : "";
    FILE* f = name ? std::fopen(name, "rb") : nullptr;
    if (!f) {
        print_std_string("couldn't open `" + nm + "'\n");
        return nullptr;
    }
    if (verbose) print_std_string("opened `" + nm + "'\n");
    // Stays -1 if seeking fails, and ftell also returns -1 on failure, so one range test covers
    // both.
    long fileSize = -1;
    if (std::fseek(f, 0, SEEK_END) == 0) fileSize = std::ftell(f);
    std::rewind(f);
    if (fileSize < 0 || fileSize > long(kLzweMaxUncompressed)) {
        std::fclose(f);
        print_std_string(nm + " is not an LZWE file\n");
        return nullptr;
    }
    uint8_t* data = new uint8_t[fileSize > 0 ? fileSize : 1];
    size_t got = std::fread(data, 1, static_cast<size_t>(fileSize), f);
    std::fclose(f);
    if (long(got) != fileSize) {
        print_std_string("error: only " + std::to_string(got) + " bytes read, expected " + std::to_string(fileSize) + "\n");
        delete[] data;
        return nullptr;
    }
    if (verbose) print_std_string("got " + std::to_string(fileSize) + " bytes (yay!!)\n");
    // The length test has to come first: it guarantees the 4 tag bytes compared here and the 8
    // size bytes read next.
    if (fileSize < 12 || std::memcmp(data, "LZWE", 4) != 0) {
        print_std_string(nm + " is not an LZWE file\n");
        delete[] data;
        return nullptr;
    }
    int32_t U = le_i32(data + 4), B = le_i32(data + 8);
    long C = fileSize - 12;
    if (verbose)
        print_std_string("uncompressedSizeBytes is " + std::to_string(U) + "\ncompressedSizeBytes is " + std::to_string(C) +
                         ", compressedSizeBits is " + std::to_string(B) + "\n");
    // A 15-byte file has C = 3, so at most 24 stream bits are accepted. A decoded size of 0 passes
    // here, but easyDecode refuses a capacity below 1, so such a file still ends in a null result.
    if (U < 0 || U > kLzweMaxUncompressed || B < 0 || long(B) > 8 * C) {
        print_std_string(nm + ": bad sizes in LZWE header\n");
        delete[] data;
        return nullptr;
    }
    uint8_t* out = new uint8_t[U > 0 ? U : 1]();
    int n = lzw::easyDecode(data + 12, static_cast<int>(C), B, out, U);
    delete[] data;
    // Covers both a stream that decodes to fewer bytes than declared and a failed decode, whose -1
    // can never equal U.
    if (n != U) {
        print_std_string("size mismatch!\n");
        delete[] out;
        return nullptr;
    }
    // The count is optional and is written only on success, so callers should test the returned
    // pointer, not the count.
    if (count_out) *count_out = U;
    return out;
}
