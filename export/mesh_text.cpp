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
