// The number formatter and buffer of the mesh writers: "%f" text made fast for the common range,
// with the C library's own formatting wherever the fast way could round differently.
#include "export/mesh_text.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/interrupt_check.h"
#include "core/ordered_pieces.h"
#include "core/parallel.h"
#include "core/safe_file.h"

#if QX_MESH_VECTOR
#include <immintrin.h>
#endif

namespace {

using mesh_text_detail::kPairs;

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

int mesh_text_detail::six_decimals_by_printf(char* out, double v, bool mesh) {
    int n = std::snprintf(out, kMeshNumberRoom, "%f", v);
    if (mesh && n == 9 && std::memcmp(out, "-0.000000", 9) == 0) {  // the only negative zero "%f" writes
        std::memmove(out, out + 1, static_cast<size_t>(n));
        n--;
    }
    return n;
}

namespace {

constexpr unsigned long long kDecimalUnit[10] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000,
                                                 1000000000};

// As format_printf_number: |v| 10^D below 10^12 keeps the product within an eighth of a thousandth
// of the exact one, so only fractions near one half (and everything larger or not finite) need
// snprintf. D is a constant, so the divisions are multiplications.
template <int D>
int fixed_number(char* out, double v) {
    constexpr unsigned long long unit = kDecimalUnit[D];
    const double scaled = std::fabs(v) * static_cast<double>(unit);
    if (scaled < 1e12) {
        const long long whole = static_cast<long long>(scaled);
        const double frac = scaled - static_cast<double>(whole);
        if (std::fabs(frac - 0.5) > 1e-3) {
            const unsigned long long units = static_cast<unsigned long long>(whole + (frac > 0.5 ? 1 : 0));
            const unsigned long long ip = units / unit;
            unsigned long long f = units - ip * unit;
            int k = 0;
            if (std::signbit(v)) out[k++] = '-';
            k += put_unsigned(out + k, ip);
            if (D > 0) {
                out[k++] = '.';
                int i = D;
                for (; i >= 2; i -= 2) {
                    std::memcpy(out + k + i - 2, kPairs.text + 2 * (f % 100), 2);
                    f /= 100;
                }
                if (i == 1) out[k] = static_cast<char>('0' + f);
                k += D;
            }
            out[k] = 0;
            return k;
        }
    }
    return std::snprintf(out, kMeshNumberRoom, "%.*f", D, v);
}

}  // namespace

int format_fixed_number(char* out, double v, int decimals) {
    switch (decimals) {
        case 0: return fixed_number<0>(out, v);
        case 1: return fixed_number<1>(out, v);
        case 2: return fixed_number<2>(out, v);
        case 3: return fixed_number<3>(out, v);
        case 4: return fixed_number<4>(out, v);
        case 5: return fixed_number<5>(out, v);
        case 6: return fixed_number<6>(out, v);
        case 7: return fixed_number<7>(out, v);
        case 8: return fixed_number<8>(out, v);
        case 9: return fixed_number<9>(out, v);
        default: {
            const int n = std::snprintf(out, kMeshNumberRoom, "%.*f", decimals, v);
            return n < kMeshNumberRoom ? n : kMeshNumberRoom - 1;
        }
    }
}

char* mesh_text_detail::point_lines_one_by_one(char* q, const Vec3* points, long count, const PointLineForm& form) {
    const int a = form.order[0], b = form.order[1], c = form.order[2];
    for (long k = 0; k < count; k++) {
        const Vec3& v = points[k];
        const double p[3] = {v.x * form.scale, v.y * form.scale, v.z * form.scale};
        std::memcpy(q, form.prefix, PointLineForm::kEnd);
        q = put_mesh_numbers(q + form.prefix_length, p[a], p[b], p[c]);
        std::memcpy(q, form.suffix, PointLineForm::kEnd);
        q += form.suffix_length;
    }
    return q;
}

#if QX_MESH_VECTOR
namespace {

// A line's numbers in the vector way: the three of a point in the lanes of one register, each
// number's units (|v| 10^6 rounded, below 10^8 on this way) as its eight digits, zero-padded,
// in the eight bytes of its lane (the units split into two halves of four digits, each into
// two pairs, each pair into two digits, by multiplications that are exact in these ranges:
// u / 10^4 = u 3518437209 / 2^45 below 2^32, h / 100 = h 5243 / 2^19 below 10^4, p / 10 = p 6554 /
// 2^16 below 100). A byte shuffle then places the sign, the one or two whole digits, the point,
// the six decimals and the blank after them; which of four shuffles follows from the sign and
// from whether the whole part has two places, as in put_small_units.
struct NumberShuffles {
    alignas(16) unsigned char control[2][4][16];  // [the lane's half of the 16 bytes][variant]
    alignas(16) unsigned char marks[4][16];       // '-', '.', ' ' where control gives a zero
    int length[4];                                // the text with its blank
};
constexpr NumberShuffles make_number_shuffles() {
    NumberShuffles t{};
    for (int variant = 0; variant < 4; variant++) {
        const bool negative = variant >= 2, two = variant & 1;
        for (int half = 0; half < 2; half++) {
            const int base = 8 * half;
            int k = 0;
            auto put = [&](int byte, char mark) {
                t.control[half][variant][k] = static_cast<unsigned char>(byte);
                t.marks[variant][k] = static_cast<unsigned char>(mark);
                k++;
            };
            if (negative) put(0x80, '-');
            if (two) put(base, 0);
            put(base + 1, 0);
            put(0x80, '.');
            for (int d = 2; d < 8; d++) put(base + d, 0);
            put(0x80, ' ');
            t.length[variant] = k;
            for (; k < 16; k++) put(0x80, 0);
        }
    }
    return t;
}
constexpr NumberShuffles kShuffles = make_number_shuffles();

// A line's three numbers by the signs (bits 3-5) and the two-place whole parts (bits 0-2): each
// number's variant, where the second and third begin, and the three's length (no blank after the
// third).
struct LineShape {
    unsigned char variant[3], second, third, length;
};
struct LineShapes {
    LineShape shape[64];
};
constexpr LineShapes make_line_shapes() {
    LineShapes t{};
    for (int key = 0; key < 64; key++) {
        LineShape& s = t.shape[key];
        int at = 0;
        for (int i = 0; i < 3; i++) {
            const int variant = (key >> (3 + i) & 1) * 2 + (key >> i & 1);
            s.variant[i] = static_cast<unsigned char>(variant);
            if (i == 1) s.second = static_cast<unsigned char>(at);
            if (i == 2) s.third = static_cast<unsigned char>(at);
            at += kShuffles.length[variant];
        }
        s.length = static_cast<unsigned char>(at - 1);
    }
    return t;
}
constexpr LineShapes kLineShapes = make_line_shapes();

__attribute__((target("avx2"))) inline void put_number_text(char* q, __m128i digits, int half, int variant) {
    const __m128i control = _mm_load_si128(reinterpret_cast<const __m128i*>(kShuffles.control[half][variant]));
    const __m128i marks = _mm_load_si128(reinterpret_cast<const __m128i*>(kShuffles.marks[variant]));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(q), _mm_or_si128(_mm_shuffle_epi8(digits, control), marks));
}

// The same tests and the same arithmetic as three_numbers<true>: a line any of whose numbers the
// short way would not take goes to it whole.
__attribute__((target("avx2"))) char* point_lines_avx2(char* q, const Vec3* points, long count,
                                                       const PointLineForm& form) {
    const __m256d sign = _mm256_set1_pd(-0.0), million = _mm256_set1_pd(1e6), shift = _mm256_set1_pd(0x1p52),
                  small = _mm256_set1_pd(99999999.0), most = _mm256_set1_pd(0.4999999),
                  ten_million = _mm256_set1_pd(1e7), zero = _mm256_setzero_pd(), scale = _mm256_set1_pd(form.scale);
    const __m256i low52 = _mm256_set1_epi64x((int64_t(1) << 52) - 1), by_10000 = _mm256_set1_epi64x(3518437209LL),
                  n10000 = _mm256_set1_epi64x(10000), by_100 = _mm256_set1_epi32(5243), by_10 = _mm256_set1_epi16(6554),
                  ascii = _mm256_set1_epi8('0');
    __m256i n100 = _mm256_set1_epi16(100), n10 = _mm256_set1_epi16(10);
    // Kept as multiplications: the compiler would make each of these five shifts and adds.
    __asm__("" : "+x"(n100), "+x"(n10));
    const __m128i prefix = _mm_loadu_si128(reinterpret_cast<const __m128i*>(form.prefix));
    const __m128i suffix = _mm_loadu_si128(reinterpret_cast<const __m128i*>(form.suffix));
    const int a = form.order[0], b = form.order[1], c = form.order[2];
    const size_t prefix_length = form.prefix_length, suffix_length = form.suffix_length;
    for (long k = 0; k < count; k++) {
        const double* p = &points[k].x;
        const __m256d v = _mm256_mul_pd(_mm256_setr_pd(p[a], p[b], p[c], 0.0), scale);
        const __m256d scaled = _mm256_mul_pd(_mm256_andnot_pd(sign, v), million);
        const __m256d shifted = _mm256_add_pd(scaled, shift);
        const __m256d nearest = _mm256_sub_pd(shifted, shift);
        const __m256d fraction = _mm256_andnot_pd(sign, _mm256_sub_pd(scaled, nearest));
        const __m256d fast =
            _mm256_and_pd(_mm256_cmp_pd(scaled, small, _CMP_LT_OQ), _mm256_cmp_pd(fraction, most, _CMP_LT_OQ));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(q), prefix);
        q += prefix_length;
        if (QX_MESH_UNLIKELY((_mm256_movemask_pd(fast) & 7) != 7)) {
            alignas(32) double xyz[4];
            _mm256_store_pd(xyz, v);
            q = mesh_text_detail::three_numbers<true>(q, xyz[0], xyz[1], xyz[2]);
        } else {
            const int negative =
                _mm256_movemask_pd(v) & _mm256_movemask_pd(_mm256_cmp_pd(nearest, zero, _CMP_NEQ_UQ)) & 7;
            const int two = _mm256_movemask_pd(_mm256_cmp_pd(nearest, ten_million, _CMP_GE_OQ)) & 7;
            const LineShape& shape = kLineShapes.shape[negative << 3 | two];
            const __m256i units = _mm256_and_si256(_mm256_castpd_si256(shifted), low52);
            const __m256i high = _mm256_srli_epi64(_mm256_mul_epu32(units, by_10000), 45);
            const __m256i low = _mm256_sub_epi64(units, _mm256_mul_epu32(high, n10000));
            const __m256i fours = _mm256_or_si256(high, _mm256_slli_epi64(low, 32));
            const __m256i hundreds = _mm256_srli_epi16(_mm256_mulhi_epu16(fours, by_100), 3);
            const __m256i pairs = _mm256_or_si256(
                hundreds, _mm256_slli_epi32(_mm256_sub_epi16(fours, _mm256_mullo_epi16(hundreds, n100)), 16));
            const __m256i tens = _mm256_mulhi_epu16(pairs, by_10);
            const __m256i ones = _mm256_sub_epi16(pairs, _mm256_mullo_epi16(tens, n10));
            const __m256i digits = _mm256_or_si256(_mm256_or_si256(tens, _mm256_slli_epi16(ones, 8)), ascii);
            const __m128i xy = _mm256_castsi256_si128(digits), zw = _mm256_extracti128_si256(digits, 1);
            put_number_text(q, xy, 0, shape.variant[0]);
            put_number_text(q + shape.second, xy, 1, shape.variant[1]);
            put_number_text(q + shape.third, zw, 0, shape.variant[2]);
            q += shape.length;
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(q), suffix);
        q += suffix_length;
    }
    return q;
}

}  // namespace
#endif

bool mesh_text_detail::cpu_has_avx2() {
#if QX_MESH_VECTOR
    static const bool has_avx2 = __builtin_cpu_supports("avx2");
    return has_avx2;
#else
    return false;
#endif
}

mesh_text_detail::PointLinesWay mesh_text_detail::vector_point_lines() {
#if QX_MESH_VECTOR
    if (cpu_has_avx2()) return point_lines_avx2;
#endif
    return nullptr;
}

char* put_point_lines(char* out, const Vec3* points, long count, const PointLineForm& form) {
    static const mesh_text_detail::PointLinesWay way = [] {
        const mesh_text_detail::PointLinesWay wide = mesh_text_detail::vector_point_lines();
        return wide ? wide : mesh_text_detail::point_lines_one_by_one;
    }();
    return way(out, points, count, form);
}

MeshText::MeshText(std::ostream* stream) : stream_(stream), buffer_(new char[kRoom]), base_(buffer_.get()), room_(kRoom) {
    // The stream adds nothing of its own over the file: writing to the file keeps the order and
    // lets the pieces go to it from the writing thread.
    if (auto* over_file = dynamic_cast<FileStreamBuffer*>(stream->rdbuf())) {
        stream->flush();
        file_ = over_file->file();
        stream_ = nullptr;
    }
}

void MeshText::make_room(size_t n) {
    if (!sink_) {
        pass_on();
        return;
    }
    if (!bound_) {
        used_ = sink_->size();
        bound_ = true;
    }
    // A string's growth clears the bytes it adds, and a piece's string is cut back to its text when
    // the piece is done: grown to its whole capacity at once, every piece longer than the one
    // before cleared a megabyte or more, as many bytes as the file. It grows in steps instead, so
    // only what a piece adds past the last one's length is cleared.
    constexpr size_t kStep = size_t(1) << 16;
    const size_t want = used_ + n, capacity = sink_->capacity();
    if (want > capacity || capacity < kRoom) {
        // Only the text is carried over when the string moves.
        sink_->resize(used_);
        sink_->reserve(std::max(std::max(want, 2 * capacity), kRoom));
    }
    sink_->resize(std::min(sink_->capacity(), std::max(want, std::max(sink_->size(), used_) + kStep)));
    base_ = &(*sink_)[0];
    room_ = sink_->size();
}

void MeshText::begin_piece() {
    if (!sink_) return;
    used_ = 0;
    bound_ = true;
    // The string's size is room as it stands; more is made when a piece outgrows it.
    base_ = sink_->empty() ? nullptr : &(*sink_)[0];
    room_ = sink_->size();
}

bool MeshText::keep_going() {
    if (stopped()) return false;
    if (!stop_what_ || std::this_thread::get_id() != owner_) return true;
    if (!long_loop_may_go_on(stop_what_)) stopped_.store(true, std::memory_order_relaxed);
    return !stopped();
}

void MeshText::pass_on() {
    if (used_ == 0 || sink_) return;
    if (stopped()) {  // what was made after the stop goes nowhere: the file is thrown away
        used_ = 0;
        return;
    }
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
    if (stopped()) return;  // text keeps its room and bytes of no meaning
    if (!writer_) writer_.reset(new BackgroundWriter(file_));
    writer_->give(text);
}

void MeshText::put(const char* s, size_t n) {
    // A piece of a megabyte or so would only be copied through the stream's buffer.
    if (file_) write_output_bytes(file_, s, n);
    else if (stream_) stream_->write(s, static_cast<std::streamsize>(n));
    else if (sink_) sink_->append(s, n);
}

void MeshText::flush() {
    if (sink_) {
        // The room past the text goes; the string is the caller's until the next append.
        if (bound_) sink_->resize(used_);
        bound_ = false;
        base_ = nullptr;
        room_ = used_ = 0;
        return;
    }
    // What is queued goes first; the rest needs no copy once the stream is the caller's again.
    if (writer_) writer_->finish();
    if (stopped()) used_ = 0;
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
        t.out.begin_piece();
        make(t.out, k, context);
        t.out.flush();
    };
    // A run of pieces ends with its slowest piece, each a megabyte or so: a few hundred in a run
    // lose little of the threads' time and keep the interrupt's answer within a second.
    constexpr long kRun = 256;
    long first = 0;
    auto make_run_piece = [&](long k, int slot) { make_piece(first + k, slot); };
    auto take_piece = [&](long, int slot) {
        out.piece(piece_texts[static_cast<size_t>(slot)]->text);
    };
    for (; first < count; first += kRun) {
        if (!out.keep_going()) return;
        parallel_pieces(std::min(kRun, count - first), width, make_run_piece, take_piece);
    }
}

void write_pieces_straight(MeshText& out, long count, void (*make)(MeshText& text, long k, void* context),
                           void* context, int makers) {
    if (!out.file_ || count <= 0) {
        write_pieces_in_order(out, count, make, context);
        return;
    }
    out.flush();
    if (out.stopped()) return;
    auto piece = [&](std::string& text, long k) {
        MeshText t(&text);
        t.begin_piece();
        make(t, k, context);
        t.flush();
    };
    const bool asking = out.stop_what_ && std::this_thread::get_id() == out.owner_;
    if (!write_ordered_pieces(out.file_, count, piece, asking ? out.stop_what_ : nullptr, makers))
        out.stopped_.store(true, std::memory_order_relaxed);
}

long even_piece_items(long items, long most) {
    if (items <= 0 || most <= 0) return 1;
    const long width = parallel_piece_width();
    long pieces = (items + most - 1) / most;
    pieces = std::min(items, (pieces + width - 1) / width * width);
    return (items + pieces - 1) / pieces;
}

void FollowingPieces::ready(long count) {
    if (finished_) return;
    out_.keep_going();  // the caller's thread asks; the pieces' thread only sees the answer
    {
        std::lock_guard<std::mutex> lock(mutex_);
        told_ = count;
    }
    if (thread_.joinable()) more_.notify_one();
    else thread_ = std::thread([this] { run(); });
}

long FollowingPieces::finish() {
    finished_ = true;
    if (thread_.joinable()) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            finishing_ = true;
        }
        more_.notify_one();
        thread_.join();
    }
    return written_;
}

void FollowingPieces::run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        // A few pieces at a time while the items come, then all that is left.
        more_.wait(lock, [&] { return finishing_ || told_ - written_ >= 4 * step_; });
        const long from = written_, to = finishing_ ? told_ : told_ - (told_ - written_) % step_;
        const bool last = finishing_;
        lock.unlock();
        auto piece = [&](MeshText& text, long k) { make_(text, from + k * step_, std::min(to, from + (k + 1) * step_)); };
        if (to > from) write_pieces_in_order(out_, (to - from + step_ - 1) / step_, piece);
        written_ = to;
        if (last) return;
        lock.lock();
    }
}
