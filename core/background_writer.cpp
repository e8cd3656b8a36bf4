// The writing thread of a large file: the maker hands over pieces, the thread writes them in order.
#include "core/background_writer.h"

#include <cstdlib>
#include <stdio_ext.h>
#include <sys/uio.h>

#include "core/safe_file.h"

namespace {

// Enough to cover the making of a batch of pieces while the write goes on (a write of this much
// takes about 15 ms here), little enough to stay a small part of any mesh's memory.
constexpr size_t kQueuedMost = size_t(32) << 20;
// Pieces in one write, at most: the system takes 1024 records in one call.
constexpr size_t kPiecesPerWrite = 64;

// Written pieces come back for the next ones, across files too: a fresh piece of a megabyte is a
// mapping of its own from the allocator, whose pages the kernel clears on first touch and which is
// given back when freed, and that cost more than writing it. As much room is kept as can be in
// flight at once (the queue's room and the makers' pieces), between files too: trimmed at each
// file's end, the next file took as many fresh ones again, each a fault per page and an unmapping
// afterwards, a fifth of a large file's time. Counted in bytes, not pieces: a writer of pieces
// smaller than a megabyte (a window of STL records, 650 KB on fifteen threads) has more of them
// in flight, and a cap of 64 pieces sent a third of them back to the allocator in every file.
constexpr size_t kSpareBytesKept = 2 * kQueuedMost;
std::mutex spare_mutex;
std::vector<std::string> spares;
size_t spare_bytes = 0;  // the room the spares hold

void take_spare(std::string& piece) {
    std::lock_guard<std::mutex> lock(spare_mutex);
    if (spares.empty()) {
        piece = std::string();
        return;
    }
    piece = std::move(spares.back());
    spares.pop_back();
    spare_bytes -= piece.capacity();
}

void keep_spare(std::string&& piece) {
    std::lock_guard<std::mutex> lock(spare_mutex);
    if (spare_bytes + piece.capacity() > kSpareBytesKept) return;
    spare_bytes += piece.capacity();
    spares.push_back(std::move(piece));
}

}  // namespace

BackgroundWriter::~BackgroundWriter() {
    finish();
    if (thread_.joinable()) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        work_.notify_one();
        thread_.join();
    }
}

void BackgroundWriter::give(std::string& piece) {
    if (piece.empty()) return;
    enqueue(std::move(piece));
    take_spare(piece);
}

void BackgroundWriter::give_copy(const char* data, size_t n) {
    if (n == 0) return;
    std::string piece;
    take_spare(piece);
    piece.assign(data, n);
    enqueue(std::move(piece));
}

void BackgroundWriter::enqueue(std::string&& piece) {
    if (!started_) {
        // The stream's buffer goes out first, in its place; from here on the thread writes by the
        // file's handle and the stream's own buffer stays empty.
        direct_ = begin_output_direct(stream_);
        if (!direct_ && is_output_stream(stream_)) failed_ = true;
        started_ = true;
        if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
    }
    std::unique_lock<std::mutex> lock(mutex_);
    room_.wait(lock, [this] { return queued_bytes_ < kQueuedMost; });
    queued_bytes_ += piece.size();
    queue_.push_back(std::move(piece));
    lock.unlock();
    work_.notify_one();
}

void BackgroundWriter::run() {
    std::vector<std::string> pieces;
    std::vector<iovec> records;
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        work_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (queue_.empty()) return;
        // All that waits goes in one write: the kernel's copy into the file is a tenth faster in
        // a few large writes than in many of a megabyte.
        size_t bytes = 0;
        while (!queue_.empty() && pieces.size() < kPiecesPerWrite) {
            bytes += queue_.front().size();
            pieces.push_back(std::move(queue_.front()));
            queue_.pop_front();
        }
        writing_ += static_cast<int>(pieces.size());
        const bool skip = failed_;
        lock.unlock();
        bool ok = skip;
        if (!skip && direct_) {
            records.clear();
            for (std::string& piece : pieces) records.push_back(iovec{&piece[0], piece.size()});
            ok = write_output_direct(direct_, records.data(), static_cast<int>(records.size()));
        } else if (!skip) {
            ok = true;
            for (const std::string& piece : pieces)
                ok = ok && std::fwrite(piece.data(), 1, piece.size(), stream_) == piece.size();
        }
        for (std::string& piece : pieces) keep_spare(std::move(piece));
        lock.lock();
        if (!ok) failed_ = true;
        queued_bytes_ -= bytes;
        writing_ -= static_cast<int>(pieces.size());
        pieces.clear();
        room_.notify_all();
    }
}

bool BackgroundWriter::finish() {
    if (!started_) return !failed_;
    {
        std::unique_lock<std::mutex> lock(mutex_);
        room_.wait(lock, [this] { return queue_.empty() && writing_ == 0; });
    }
    started_ = false;
    if (direct_) {
#if defined(__SANITIZE_ADDRESS__)
        // Bytes the stream buffered meanwhile would land after pieces made after them.
        if (__fpending(stream_) != 0) std::abort();
#endif
        if (!end_output_direct(stream_)) failed_ = true;
        direct_ = nullptr;
    }
    return !failed_;
}
