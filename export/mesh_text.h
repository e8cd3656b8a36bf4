// Text of the mesh files: coordinates in "%f" form without a negative zero, gathered in a buffer
// that goes to a C file or a stream in large pieces.
#pragma once
#include <cstdio>
#include <ostream>
#include <string>

// Room for any double in "%f" form (309 digits, sign, point, six decimals, the end).
constexpr int kMeshNumberRoom = 328;
// Writes v as "%f" would (six decimals) into out (kMeshNumberRoom bytes) and returns the length; a
// value that prints as zero is written "0.000000", never "-0.000000", so tools that match
// coordinates exactly see both sides of a seam as the same point.
int format_mesh_number(char* out, double v);

// Appends text and numbers; writes to the file or stream when the buffer is full and at flush().
class MeshText {
public:
    explicit MeshText(FILE* file) : file_(file) { buffer_.reserve(kChunk + 256); }
    explicit MeshText(std::ostream* stream) : stream_(stream) { buffer_.reserve(kChunk + 256); }
    MeshText(const MeshText&) = delete;
    MeshText& operator=(const MeshText&) = delete;
    ~MeshText() { flush(); }
    void text(const char* s) {
        buffer_ += s;
        spill();
    }
    void chr(char c) { buffer_ += c; }
    void number(double v) {
        char b[kMeshNumberRoom];
        buffer_.append(b, static_cast<size_t>(format_mesh_number(b, v)));
        spill();
    }
    void integer(long v) {
        char b[24];
        int n = 24;
        unsigned long a = v < 0 ? 0UL - static_cast<unsigned long>(v) : static_cast<unsigned long>(v);
        do {
            b[--n] = static_cast<char>('0' + a % 10);
            a /= 10;
        } while (a > 0);
        if (v < 0) b[--n] = '-';
        buffer_.append(b + n, static_cast<size_t>(24 - n));
        spill();
    }
    // Blank-separated numbers: prefix, then x y z, then suffix.
    void point(const char* prefix, const double* p, const char* suffix) {
        text(prefix);
        number(p[0]);
        chr(' ');
        number(p[1]);
        chr(' ');
        number(p[2]);
        text(suffix);
    }
    void flush();

private:
    static constexpr size_t kChunk = 1 << 16;
    void spill() {
        if (buffer_.size() >= kChunk) flush();
    }
    FILE* file_ = nullptr;
    std::ostream* stream_ = nullptr;
    std::string buffer_;
};
