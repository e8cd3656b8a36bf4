// The number formatter and buffer of the mesh writers: "%f" text made fast for the common range,
// with the C library's own formatting wherever the fast way could round differently.
#include "export/mesh_text.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/parallel.h"
#include "core/safe_file.h"

namespace {

// "00" "01" ... "99": two digits per table look-up.
struct DigitPairs {
    char text[200];
};
constexpr DigitPairs make_digit_pairs() {
    DigitPairs t{};
    for (int i = 0; i < 100; i++) {
        t.text[2 * i] = static_cast<char>('0' + i / 10);
        t.text[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
    return t;
}
constexpr DigitPairs kPairs = make_digit_pairs();

// The number of decimal digits of a (1 for 0).
inline int digit_count(unsigned long long a) {
    int n = 1;
    for (;;) {
        if (a < 10) return n;
        if (a < 100) return n + 1;
        if (a < 1000) return n + 2;
        if (a < 10000) return n + 3;
        a /= 10000;
        n += 4;
    }
}

// The digits of a, without leading zeros (one digit for 0), at out; returns the length. Written in
// place from the end once the length is known: a copy of variable length cost a library call per
// number.
inline int put_unsigned(char* out, unsigned long long a) {
    int len = digit_count(a);
    char* q = out + len;
    while (a >= 100) {
        unsigned r = static_cast<unsigned>(a % 100);
        a /= 100;
        q -= 2;
        std::memcpy(q, kPairs.text + 2 * r, 2);
    }
    if (a >= 10) {
        q -= 2;
        std::memcpy(q, kPairs.text + 2 * a, 2);
    } else {
        *--q = static_cast<char>('0' + a);
    }
    return len;
}

}  // namespace

int format_mesh_integer(char* out, long v) {
    unsigned long a = v < 0 ? 0UL - static_cast<unsigned long>(v) : static_cast<unsigned long>(v);
    int k = 0;
    if (v < 0) out[k++] = '-';
    return k + put_unsigned(out + k, a);
}

// Fast path: for |v| < 1e6, v * 1e6 is within a quarter unit of the last place of the exact
// product, so rounding it to an integer agrees with "%f"'s rounding of the exact value unless the
// fraction lies near one half; those, and everything larger or not finite, go through snprintf.
// The floor of the product (below 2^63 in size) comes from the integer conversion, as exact as
// std::floor and without its library call. A negative value that rounds to zero keeps its sign,
// as "%f" does.
int format_printf_number(char* out, double v) {
    double scaled = v * 1e6;
    if (std::fabs(v) < 1e6) {
        long long whole = static_cast<long long>(scaled);
        if (static_cast<double>(whole) > scaled) whole--;
        double frac = scaled - static_cast<double>(whole);
        if (std::fabs(frac - 0.5) > 1e-3) {
            long long units = whole + (frac > 0.5 ? 1 : 0);
            int k = 0;
            if (units < 0 || (units == 0 && std::signbit(v))) out[k++] = '-';
            if (units < 0) units = -units;
            unsigned long long a = static_cast<unsigned long long>(units);
            unsigned long long ip = a / 1000000;
            unsigned f = static_cast<unsigned>(a % 1000000);
            k += put_unsigned(out + k, ip);
            out[k] = '.';
            std::memcpy(out + k + 1, kPairs.text + 2 * (f / 10000), 2);
            std::memcpy(out + k + 3, kPairs.text + 2 * (f / 100 % 100), 2);
            std::memcpy(out + k + 5, kPairs.text + 2 * (f % 100), 2);
            k += 7;
            out[k] = 0;
            return k;
        }
    }
    return std::snprintf(out, kMeshNumberRoom, "%f", v);
}

int format_mesh_number(char* out, double v) {
    int n = format_printf_number(out, v);
    if (n == 9 && std::memcmp(out, "-0.000000", 9) == 0) {  // the only negative zero "%f" writes
        std::memmove(out, out + 1, static_cast<size_t>(n));
        n--;
    }
    return n;
}

MeshText::MeshText(std::ostream* stream) : stream_(stream), buffer_(new char[kRoom]) {
    // The stream adds nothing of its own over the file: writing to the file keeps the order and
    // lets the pieces go to it from the writing thread.
    if (auto* over_file = dynamic_cast<FileStreamBuffer*>(stream->rdbuf())) {
        stream->flush();
        file_ = over_file->file();
        stream_ = nullptr;
    }
}

void MeshText::pass_on() {
    if (used_ == 0) return;
    if (file_ && !writer_) writer_.reset(new BackgroundWriter(file_));
    if (writer_) writer_->give_copy(buffer_.get(), used_);
    else put(buffer_.get(), used_);
    used_ = 0;
}

void MeshText::piece(std::string& text) {
    if (!file_) {
        bytes(text.data(), text.size());
        text.clear();
        return;
    }
    pass_on();
    if (!writer_) writer_.reset(new BackgroundWriter(file_));
    writer_->give(text);
    text.clear();
}

void MeshText::put(const char* s, size_t n) {
    // A piece of a megabyte or so would only be copied through the stream's buffer.
    if (file_) write_output_bytes(file_, s, n);
    else if (stream_) stream_->write(s, static_cast<std::streamsize>(n));
    else if (sink_) sink_->append(s, n);
}

void MeshText::flush() {
    // What is queued goes first; the rest needs no copy once the stream is the caller's again.
    if (writer_) writer_->finish();
    if (used_ == 0) return;
    put(buffer_.get(), used_);
    used_ = 0;
}

namespace {

struct PieceText {
    std::string text;
    MeshText out{&text};
};
// Two sets of texts: one being made while the other is written. Kept between files: their room,
// once grown, is not given back and taken again for every file.
std::vector<std::unique_ptr<PieceText>> piece_texts;

}  // namespace

void write_pieces_in_order(MeshText& out, long count, void (*make)(MeshText& text, long k, void* context),
                           void* context) {
    const int width = parallel_piece_width();
    while (piece_texts.size() < static_cast<size_t>(2 * width)) piece_texts.emplace_back(new PieceText);
    auto make_piece = [&](long k, int slot) {
        PieceText& t = *piece_texts[static_cast<size_t>(slot)];
        make(t.out, k, context);
        t.out.flush();
    };
    auto take_piece = [&](long, int slot) {
        out.piece(piece_texts[static_cast<size_t>(slot)]->text);
    };
    parallel_pieces(count, width, make_piece, take_piece);
}
