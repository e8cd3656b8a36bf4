// Text of the mesh files: coordinates in "%f" form without a negative zero, gathered in a buffer
// that goes to a C file, a stream or a string in large pieces; and the pieces of a file made on
// the worker threads and written in order.
#pragma once
#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>

#include "core/background_writer.h"
#include "core/vec.h"

// QX_MESH_VECTOR: this build has the mesh writers' AVX2 ways (x86-64 with GCC or Clang, bytes
// stored low first as the vector stores lay them out); whether the processor has AVX2 too is
// mesh_text_detail::cpu_has_avx2(), asked once.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__)) && !defined(QX_MESH_NO_VECTOR) && \
    defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
#define QX_MESH_VECTOR 1
#endif

// Room for any double in "%f" form (309 digits, sign, point, six decimals, the end).
constexpr int kMeshNumberRoom = 328;

namespace mesh_text_detail {

// "00" "01" ... "99": two digits per look-up.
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
inline constexpr DigitPairs kPairs = make_digit_pairs();

// "000" "001" ... "999", each in the low three bytes of a word in text order (the first lowest),
// the fourth byte zero: three digits per look-up.
struct DigitTriples {
    uint32_t text[1000];
};
constexpr DigitTriples make_digit_triples() {
    DigitTriples t{};
    for (uint32_t i = 0; i < 1000; i++)
        t.text[i] = static_cast<uint32_t>('0' + i / 100) | static_cast<uint32_t>('0' + i / 10 % 10) << 8 |
                    static_cast<uint32_t>('0' + i % 10) << 16;
    return t;
}
inline constexpr DigitTriples kTriples = make_digit_triples();

// The two digits of two (below 100) as the low bytes of a word in text order: the first lowest.
inline uint64_t digit_pair(uint64_t two) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    uint16_t p;
    std::memcpy(&p, kPairs.text + 2 * two, 2);
    return p;
#else
    return static_cast<uint64_t>(static_cast<unsigned char>(kPairs.text[2 * two])) |
           static_cast<uint64_t>(static_cast<unsigned char>(kPairs.text[2 * two + 1])) << 8;
#endif
}

// The word's eight bytes at out, lowest first, whatever the byte order of the machine.
inline void store_text_word(char* out, uint64_t word) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    std::memcpy(out, &word, 8);
#else
    for (int i = 0; i < 8; i++) out[i] = static_cast<char>(word >> (8 * i));
#endif
}

// snprintf's "%f" for the values the fast way leaves (near a rounding tie, 10^6 or more, not
// finite); with mesh set a "-0.000000" loses its sign.
int six_decimals_by_printf(char* out, double v, bool mesh);

#if defined(__GNUC__)
#define QX_MESH_INLINE inline __attribute__((always_inline))
#define QX_MESH_LIKELY(x) __builtin_expect(!!(x), 1)
#define QX_MESH_UNLIKELY(x) __builtin_expect(!!(x), 0)
#else
#define QX_MESH_INLINE inline
#define QX_MESH_LIKELY(x) (x)
#define QX_MESH_UNLIKELY(x) (x)
#endif

// The thousands of f below 10^6, by one multiplication: 4294968 / 2^32 exceeds 1/1000 by less than
// 1.7 10^-10, which over f adds less than 1.7 10^-4, short of the 1/1000 that a thousandth's
// fraction leaves before the next whole (checked for every f).
inline uint64_t thousands_of(uint64_t f) { return (f * 4294968) >> 32; }

// The six decimals of f (below 10^6) in the low six bytes of a word in text order; the last two
// bytes are the end of the text.
inline uint64_t six_decimal_digits(uint64_t f) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    // Two triples, the thousands and the rest (two look-ups side by side instead of a chain of
    // three steps).
    const uint64_t thousands = thousands_of(f);
    return static_cast<uint64_t>(kTriples.text[thousands]) | static_cast<uint64_t>(kTriples.text[f - thousands * 1000]) << 24;
#else
    // Three pairs from one fixed-point fraction: f 429497 / 2^32 is f / 10^4 plus less than
    // 10^-4 f / 10^6, an excess that stays below one unit of the last digit as the fraction is
    // taken times 100 twice, so each step's whole part is the next pair exactly.
    uint64_t t = f * 429497;
    const uint64_t first = digit_pair(t >> 32);
    t = (t & 0xFFFFFFFFu) * 100;
    const uint64_t second = digit_pair(t >> 32);
    t = (t & 0xFFFFFFFFu) * 100;
    return first | second << 16 | digit_pair(t >> 32) << 32;
#endif
}

// |v| 10^6 to the nearest whole, made by adding 2^52 (whose unit is 1) and read from the low bits;
// fast is cleared unless the product lies below `below' and its fraction lies below `most' (short
// of one half by more than the product's rounding error). The product |v| 10^6 is rounded once:
// below 2^40 it lies within 2^-14 of the exact product, below 2^27 within 2^-27, so where the
// fraction is that far from one half its nearest whole is the exact product's, which "%f" writes
// (printf rounds the exact value, so either sign rounds alike). A value that is not finite clears
// fast too.
QX_MESH_INLINE uint64_t rounded_units(double v, double below, double most, bool& fast) {
    const double scaled = std::fabs(v) * 1e6;
    const double shifted = scaled + 0x1p52;
    const double nearest = shifted - 0x1p52;
    // The fraction |scaled - nearest| is exact and at most one half.
    fast &= (scaled < below) & (std::fabs(scaled - nearest) < most);
    uint64_t bits;
    std::memcpy(&bits, &shifted, sizeof bits);
    return bits & ((uint64_t(1) << 52) - 1);
}

// The sign, when there is one, in front of the rounded magnitude; kMesh drops it from a value that
// rounds to zero. out[0] is written in any case.
template <bool kMesh>
QX_MESH_INLINE int sign_places(char* out, bool negative, uint64_t units) {
    out[0] = '-';
    return static_cast<int>(negative & (!kMesh | (units != 0)));
}

// units (below 10^8: one or two places before the point) as "%f" text at q; returns the end. A
// mesh's coordinates are nearly all such: the whole part is one pair look-up and one store, the
// division by 10^6 one multiplication (1125899907 / 2^50 exceeds 10^-6 by less than 1.4 10^-16,
// which over units below 10^8 adds less than 1.4 10^-8: short of the next whole, checked for
// every such units).
template <bool kMesh>
QX_MESH_INLINE char* put_small_units(char* q, uint64_t units, bool negative) {
    q += sign_places<kMesh>(q, negative, units);
    const uint64_t ip = (units * 1125899907) >> 50;
    const uint64_t f = units - ip * 1000000;
    const int two = ip >= 10;
    store_text_word(q, (digit_pair(ip) | uint64_t('.') << 16) >> (8 - 8 * two));
    q += 2 + two;
    store_text_word(q, six_decimal_digits(f));
    return q + 6;
}

// "%f" of v: the fast way below 10^6 away from rounding ties; those, and everything larger or not
// finite, go to snprintf. Inline, so a writer's three numbers of a point overlap.
template <bool kMesh>
QX_MESH_INLINE int six_decimals(char* out, double v) {
    bool fast = true;
    // Below 10^12 < 2^40: the product's error is at most 2^-14 < 10^-4.
    const uint64_t units = rounded_units(v, 1e12, 0.4999, fast);
    if (!fast) return six_decimals_by_printf(out, v, kMesh);
    const uint64_t ip = units / 1000000;  // at most 10^6
    int k = sign_places<kMesh>(out, std::signbit(v), units);
    // The whole part and the point in one word.
    uint64_t whole_text;
    int places;
    if (ip < 100) {
        places = 1 + (ip >= 10);
        whole_text = (digit_pair(ip) | uint64_t('.') << 16) >> (8 * (2 - places));
    } else {
        places = 3 + (ip >= 1000) + (ip >= 10000) + (ip >= 100000) + (ip >= 1000000);
        whole_text = (static_cast<uint64_t>('0' + ip / 1000000) | digit_pair(ip / 10000 % 100) << 8 |
                      digit_pair(ip / 100 % 100) << 24 | digit_pair(ip % 100) << 40 | uint64_t('.') << 56) >>
                     (8 * (7 - places));
    }
    store_text_word(out + k, whole_text);
    k += places + 1;
    store_text_word(out + k, six_decimal_digits(units - ip * 1000000));
    return k + 6;
}

// "x y z", each as six_decimals writes it. A mesh's three coordinates nearly always lie below 100
// and away from a tie: then one test for the three and the short way for each.
template <bool kMesh>
QX_MESH_INLINE char* three_numbers(char* q, double x, double y, double z) {
    bool fast = true;
    constexpr double kSmall = 99999999.0;  // units below 10^8: two places at most
    // Below 10^8 < 2^27 the product's error is at most 2^-27 < 10^-8: only a fraction within 10^-7
    // of one half goes the long way (one point line in some two million; a band of 10^-3 sent one in
    // 170 to snprintf).
    constexpr double kMost = 0.4999999;
    const uint64_t ux = rounded_units(x, kSmall, kMost, fast), uy = rounded_units(y, kSmall, kMost, fast),
                   uz = rounded_units(z, kSmall, kMost, fast);
    if (QX_MESH_LIKELY(fast)) {
        q = put_small_units<kMesh>(q, ux, std::signbit(x));
        *q++ = ' ';
        q = put_small_units<kMesh>(q, uy, std::signbit(y));
        *q++ = ' ';
        return put_small_units<kMesh>(q, uz, std::signbit(z));
    }
    q += six_decimals<kMesh>(q, x);
    *q++ = ' ';
    q += six_decimals<kMesh>(q, y);
    *q++ = ' ';
    return q + six_decimals<kMesh>(q, z);
}

}  // namespace mesh_text_detail

// Writes v as "%f" would (six decimals) into out (kMeshNumberRoom bytes: whole words are stored
// past the text) and returns the length; the text ends in a zero byte. A value that prints as zero
// is written "0.000000", never "-0.000000", so tools that match coordinates exactly see both sides
// of a seam as the same point.
QX_MESH_INLINE int format_mesh_number(char* out, double v) { return mesh_text_detail::six_decimals<true>(out, v); }
// The same bytes as "%f" (a negative zero kept as "-0.000000"): for files whose bytes are printf's.
QX_MESH_INLINE int format_printf_number(char* out, double v) { return mesh_text_detail::six_decimals<false>(out, v); }
// "x y z", each as format_mesh_number writes it, one blank between, at out (3 kMeshNumberRoom
// bytes); returns the end. No zero byte is written after it.
QX_MESH_INLINE char* put_mesh_numbers(char* out, double x, double y, double z) {
    return mesh_text_detail::three_numbers<true>(out, x, y, z);
}
// The same with printf's own bytes, negative zeros kept ("%f %f %f").
QX_MESH_INLINE char* put_printf_numbers(char* out, double x, double y, double z) {
    return mesh_text_detail::three_numbers<false>(out, x, y, z);
}
// The form of a run of point lines: the prefix, the point's three coordinates (each times scale,
// in the axis order given) as put_mesh_numbers writes them, and the suffix, which ends the line.
// Prefix and suffix are at most 16 bytes each (set refuses longer ones).
struct PointLineForm {
    static constexpr size_t kEnd = 16;
    char prefix[kEnd] = {}, suffix[kEnd] = {};
    size_t prefix_length = 0, suffix_length = 0;
    double scale = 1;
    int order[3] = {0, 1, 2};
    bool set(const char* p, size_t p_length, const char* s, size_t s_length) {
        if (p_length > kEnd || s_length > kEnd) return false;
        std::memcpy(prefix, p, p_length);
        std::memcpy(suffix, s, s_length);
        prefix_length = p_length;
        suffix_length = s_length;
        return true;
    }
};
// Room one point line takes at most: whole 16-byte blocks are stored past its text.
constexpr size_t kPointLineRoom = 3 * kMeshNumberRoom + 4 * PointLineForm::kEnd;
// count point lines of form at out (count kPointLineRoom bytes); returns the end. Made several
// numbers at once in vector registers where the processor has them (chosen once), the same bytes
// as one number at a time otherwise.
char* put_point_lines(char* out, const Vec3* points, long count, const PointLineForm& form);
namespace mesh_text_detail {
// The two ways put_point_lines chooses between, for the tests: one number at a time, and the vector
// way (null where this build or this processor has none).
char* point_lines_one_by_one(char* out, const Vec3* points, long count, const PointLineForm& form);
using PointLinesWay = char* (*)(char* out, const Vec3* points, long count, const PointLineForm& form);
PointLinesWay vector_point_lines();
// Whether this processor has AVX2 (false where the build has no vector ways).
bool cpu_has_avx2();
}  // namespace mesh_text_detail
// The same bytes as "%.*f" with 0 to 9 decimals (any other count goes to snprintf); out needs
// kMeshNumberRoom bytes. For the files whose number format the user chooses.
int format_fixed_number(char* out, double v, int decimals);
// The decimal digits of v (at least one, a leading '-' when negative) at out; returns the length.
// out needs 21 bytes; no terminating zero is written.
int format_mesh_integer(char* out, long v);

// The decimal text of an index that goes up by one per face: most steps change the last digit
// only, so a face's four indices cost a few byte stores instead of four conversions.
struct DecimalCounter {
    char text[24];
    int length;
    void set(long v) { length = format_mesh_integer(text, v); }
    void next() {
        int i = length - 1;
        while (i >= 0 && text[i] == '9') text[i--] = '0';
        if (i >= 0) {
            text[i]++;
            return;
        }
        text[0] = '1';
        text[length++] = '0';
    }
    // The whole array is copied (a fixed-size copy is a few moves); the caller keeps 24 bytes of
    // room past the digits.
    char* put(char* q) const {
        std::memcpy(q, text, sizeof text);
        return q + length;
    }
};

// Appends text and numbers; writes to the file or stream when the buffer is full and at flush().
// Every append makes room first, so a piece never splits a number.
// Once a file's text passes the buffer, the full buffers and the pieces go to the file from a
// writing thread of their own while the rest is made; flush() waits for them, so a writer that
// writes to the file itself flushes first (as it must to keep the order anyway).
class MeshText {
public:
    explicit MeshText(FILE* file) : file_(file), buffer_(new char[kRoom]), base_(buffer_.get()), room_(kRoom) {}
    // A stream over a C file (the output routine's FileStreamBuffer) writes to that file.
    explicit MeshText(std::ostream* stream);
    // Appends to the string instead: a piece of a file made apart from the rest, then written in
    // its place. The text is made in the string itself, which holds spare room past the text until
    // flush(): no second copy of every byte.
    explicit MeshText(std::string* sink) : sink_(sink) {}
    MeshText(const MeshText&) = delete;
    MeshText& operator=(const MeshText&) = delete;
    ~MeshText() { flush(); }
    void text(const char* s) { bytes(s, std::strlen(s)); }
    // A large piece (a quarter of the buffer or more) goes out directly after what is gathered,
    // without a copy into the buffer (once the writing thread runs, as a copy of its own).
    void bytes(const char* s, size_t n) {
        if (sink_) {
            reserve(n);
            std::memcpy(base_ + used_, s, n);
            used_ += n;
            return;
        }
        if (n > kRoom - used_ || n >= kRoom / 4) {
            pass_on();
            if (n >= kRoom / 4) {
                if (stopped()) return;
                if (writer_) writer_->give_copy(s, n);
                else put(s, n);
                return;
            }
        }
        std::memcpy(base_ + used_, s, n);
        used_ += n;
    }
    // A whole piece made apart, in its place: handed to the file's writing thread without a copy
    // (text comes back with room and bytes of no meaning: see begin_piece), or appended (text
    // comes back empty).
    void piece(std::string& text);
    // Over a string: what the string holds is of no meaning, and its room is reused for the text
    // from its start (the room a written piece came back with, without a pass to clear it).
    void begin_piece();
    void chr(char c) {
        reserve(1);
        base_[used_++] = c;
    }
    void number(double v) {
        reserve(kMeshNumberRoom);
        used_ += static_cast<size_t>(format_mesh_number(base_ + used_, v));
    }
    void printf_number(double v) {
        reserve(kMeshNumberRoom);
        used_ += static_cast<size_t>(format_printf_number(base_ + used_, v));
    }
    void integer(long v) {
        reserve(24);
        used_ += static_cast<size_t>(format_mesh_integer(base_ + used_, v));
    }
    // At most `most` bytes written at the buffer's end by fill(char*), which returns how many.
    template <class Fill>
    void write_with(size_t most, Fill fill) {
        reserve(most);
        used_ += static_cast<size_t>(fill(base_ + used_));
    }
    // n bytes of the buffer for the caller to fill (n at most a megabyte).
    unsigned char* claim(size_t n) {
        reserve(n);
        unsigned char* q = reinterpret_cast<unsigned char*>(base_ + used_);
        used_ += n;
        return q;
    }
    // Point lines of form (see put_point_lines), a run at a time.
    void point_lines(const Vec3* points, long count, const PointLineForm& form) {
        constexpr long kRun = 64;
        for (long k = 0; k < count; k += kRun) {
            const long n = std::min(kRun, count - k);
            reserve(static_cast<size_t>(n) * kPointLineRoom);
            used_ = static_cast<size_t>(put_point_lines(base_ + used_, points + k, n, form) - base_);
        }
    }
    // Blank-separated numbers: prefix, then x y z, then suffix.
    void point(const char* prefix, const double* p, const char* suffix) {
        text(prefix);
        reserve(3 * kMeshNumberRoom + 2);
        used_ = static_cast<size_t>(put_mesh_numbers(base_ + used_, p[0], p[1], p[2]) - base_);
        text(suffix);
    }
    void flush();
    // From here on the thread that made this text asks the interrupt (and the closed world's
    // budget) as `what' between pieces (see keep_going); once told to stop, nothing more is made
    // or written, and the writer, seeing stopped(), keeps the file that was there.
    void stop_on_interrupt(const char* what) {
        stop_what_ = what;
        owner_ = std::this_thread::get_id();
    }
    // Asks now when asking is on and this is the thread that turned it on (the poll serves the
    // signals and the window); false once stopped. Cheap: the clock is read, the check asked
    // every 20 ms.
    bool keep_going();
    bool stopped() const { return stopped_.load(std::memory_order_relaxed); }

private:
    friend void write_pieces_straight(MeshText& out, long count, void (*make)(MeshText& text, long k, void* context),
                                      void* context, int makers);
    // Pieces of about a megabyte: few system calls, and the buffer stays in the cache's reach.
    static constexpr size_t kRoom = 1 << 20;
    void reserve(size_t n) {
        if (used_ + n > room_) make_room(n);
    }
    // The buffer full: passed on; a string grown to hold n bytes more.
    void make_room(size_t n);
    // The buffer's bytes on their way: to the writing thread (started for a file with the first
    // full buffer), or straight out.
    void pass_on();
    void put(const char* s, size_t n);
    FILE* file_ = nullptr;
    std::unique_ptr<BackgroundWriter> writer_;
    std::ostream* stream_ = nullptr;
    std::string* sink_ = nullptr;
    std::unique_ptr<char[]> buffer_;  // null over a string
    char* base_ = nullptr;  // where the text is made: the buffer, or the string while bound
    size_t room_ = 0;       // bytes at base_
    size_t used_ = 0;
    bool bound_ = false;    // over a string: its bytes past used_ are room (until flush)
    const char* stop_what_ = nullptr;
    std::thread::id owner_;
    std::atomic<bool> stopped_{false};
};

// Pieces 0 .. count-1 of a file, piece k made by make(text, k) into a text of its own on the worker
// threads and written to out in order, each as soon as it and those before it are made, while the
// next ones are made. make must depend on k alone. When out asks the interrupt (stop_on_interrupt)
// it does so before the pieces and between runs of a few hundred; stopped, the rest is not made.
void write_pieces_in_order(MeshText& out, long count, void (*make)(MeshText& text, long k, void* context),
                           void* context);
// The items (rings, lines) of a piece when `items' are cut into pieces of at most `most' each and
// the piece count is made a multiple of the worker threads: a window of six pieces on four threads
// left two of them idle for the last piece's time.
long even_piece_items(long items, long most);

// Items cut into pieces of `most' each but for the first few, which grow from a sixteenth of it,
// doubling: the first piece is made and written in a sixteenth of a piece's time, so the file's
// writes begin while the other makers make the larger ones, and no maker waits long for its turn
// behind them. Piece k holds items first(k) .. first(k + 1) - 1; first(count()) is the items.
struct RampedPieces {
    static constexpr int kRamp = 4;  // the pieces smaller than `most'
    long items, most;
    RampedPieces(long items_, long most_) : items(items_ > 0 ? items_ : 0), most(most_ > 0 ? most_ : 1) {}
    long first(long k) const {
        long at = 0;
        for (long j = 0; j < k && j < kRamp && at < items; j++) at += std::max(1L, most >> (kRamp - j));
        if (k > kRamp) at += (k - kRamp) * most;
        return std::min(at, items);
    }
    long count() const {
        long k = 0;
        while (k < kRamp && first(k) < items) k++;
        const long ramped = first(k);
        return ramped >= items ? k : k + (items - ramped + most - 1) / most;
    }
};

template <class Make>
void write_pieces_in_order(MeshText& out, long count, Make& make) {
    write_pieces_in_order(
        out, count, [](MeshText& text, long k, void* context) { (*static_cast<Make*>(context))(text, k); }, &make);
}

// The makers of the mesh writers' pieces of kept frames. Four make the text about as fast as the
// file takes it, and on a loaded machine beat eight (at load 15-21, in turn: binary STL 0.35-0.75
// of the plain fwrite against 0.28-0.57, OBJ 0.32-0.45 against 0.29-0.36, JVX 0.46-0.66 against
// 0.34-0.37): each maker that waits for its turn is one more thread the other work preempts, and
// one that waits on a preempted one holds the file up.
constexpr int kMeshPieceMakers = 4;

// The same pieces, but over a C file each is written by the thread that made it, straight from
// its cache, when its turn comes (core/ordered_pieces.h), by at most `makers' threads: no
// thread hands pieces on and none waits for another's piece but the one before its own. What
// out gathered goes first; the interrupt is asked between pieces when out asks it, and a stop
// stops out. Over a string or a stream: write_pieces_in_order.
void write_pieces_straight(MeshText& out, long count, void (*make)(MeshText& text, long k, void* context),
                           void* context, int makers);
template <class Make>
void write_pieces_straight(MeshText& out, long count, Make& make, int makers) {
    write_pieces_straight(
        out, count, [](MeshText& text, long k, void* context) { (*static_cast<Make*>(context))(text, k); }, &make,
        makers);
}

// The lines of items (rings, points) that the caller's thread makes one after another, made and
// written to out from a thread of their own while more come, so that the file need not wait for
// the last item: the caller says from time to time how many items are ready (they must not move
// or change from then on), and the thread makes their lines on the worker threads in pieces of
// `step` items, make(text, from, to) writing items from .. to-1, as they come. The thread starts
// with the first ready(); from then until finish() returns, out is the thread's.
class FollowingPieces {
public:
    FollowingPieces(MeshText& out, long step, std::function<void(MeshText& text, long from, long to)> make)
        : out_(out), step_(step > 0 ? step : 1), make_(std::move(make)) {}
    FollowingPieces(const FollowingPieces&) = delete;
    FollowingPieces& operator=(const FollowingPieces&) = delete;
    ~FollowingPieces() { finish(); }
    // Items 0 .. count-1 are ready. Nothing once finished.
    void ready(long count);
    // Lets the thread write every item it was told of and waits for it; the items written, the
    // first of those the caller must write itself. No thread starts after it.
    long finish();
    bool started() const { return thread_.joinable(); }

private:
    void run();
    MeshText& out_;
    const long step_;
    const std::function<void(MeshText&, long, long)> make_;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable more_;
    long told_ = 0;       // items the thread may take
    bool finishing_ = false, finished_ = false;
    long written_ = 0;    // the thread's until it is joined
};
