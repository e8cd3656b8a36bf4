// The LZW coder (variable code width 9..12, reset after the 4096th entry) and the LZWE file reader.
// The program only reads LZWE data; the encoder exists so the data tool and the tests write streams.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace lzw {

constexpr int MaxDictBits = 12;
constexpr int MaxDictEntries = 1 << MaxDictBits;
constexpr int StartBits = 9;

// A growable bit buffer, bit 0 of each byte first.
class BitWriter {
public:
    BitWriter();                                   // 1024 zero bytes, growth factor 2
    struct Empty {};
    explicit BitWriter(Empty);                     // no buffer
    BitWriter(int initialSizeInBits, int growthFactor);
    ~BitWriter();
    BitWriter(const BitWriter&) = delete;
    BitWriter& operator=(const BitWriter&) = delete;

    void allocate(int bitsWanted);                 // only grows
    void setGrowthFactor(int factor);
    void appendBit(bool bit);
    bool appendBitsU64(uint64_t value, int bitCount);  // false when bitCount > 64
    void appendBitString(const std::string& bits);
    std::string toBitString() const;
    int getByteCount() const;
    int getBitCount() const { return bitsWritten_; }
    const uint8_t* getBuffer() const { return buffer_; }
    uint8_t* release();                            // caller frees with delete[]

private:
    void grow();
    uint8_t* buffer_ = nullptr;
    int bytesAllocated_ = 0;
    int growthFactor_ = 2;
    int currentByte_ = 0;
    int nextBit_ = 0;
    int bitsWritten_ = 0;
};

class BitReader {
public:
    explicit BitReader(const BitWriter& writer);
    BitReader(const uint8_t* buffer, int byteCount, int bitCount);
    void rewind();
    bool readNextBit();
    // Sets ok false on a count above 64 or when the stream ends first.
    uint64_t readBitsU64(int bitCount, bool* ok);
    bool isEndOfStream() const { return bitsRead_ >= sizeInBits_; }
    int getBitsRead() const { return bitsRead_; }

private:
    const uint8_t* buffer_;
    int sizeInBytes_;
    int sizeInBits_;
    int currentByte_ = 0;
    int nextBit_ = 0;
    int bitsRead_ = 0;
};

struct DictEntry {
    int prefix;
    int value;
};

class LzwDictionary {
public:
    LzwDictionary();
    int findIndex(int prefix, int value) const;
    bool add(int prefix, int value);               // false: "Dictionary overflowed!"
    // The width step: grows the width when the size reaches 2^width, resets at width 12.
    bool flush(int& codeBitsWidth);
    int size() const { return size_; }
    DictEntry entries[MaxDictEntries];

private:
    int size_;
};

// Coding failures print "LZW encoder/decoder error: ..." on standard error and return false / -1.
bool easyEncode(const uint8_t* input, int inputSize, uint8_t** output, int* outputBytes, int* outputBits);
// Returns the number of bytes written, or -1 on any failure.
int easyDecode(const uint8_t* input, int inputBytes, int inputBits, uint8_t* output, int outputCapacity);
// Decodes into a buffer of the expected size and prints whether the sizes match.
bool roundTripCheck(const uint8_t* input, int inputBytes, int inputBits, int expectedSize);

}  // namespace lzw

// Largest decoded size an LZWE file may claim (well above the one data file the program reads).
constexpr int kLzweMaxUncompressed = 64 * 1024 * 1024;
// Returns a new[] buffer of the decoded bytes, or null after printing why.
uint8_t* read_lzwe_file(const char* name, int* count_out, bool verbose);
