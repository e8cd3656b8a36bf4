// A large file's pieces written from a thread of their own, in the order they are handed over,
// while the writer makes the next ones: a writer that makes its text on the worker threads would
// otherwise wait for every write, and the disk's copy would wait for the making.
#pragma once
#include <condition_variable>
#include <cstddef>
#include <cstdio>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct OutputStream;

class BackgroundWriter {
public:
    // The pieces go to stream: through the output routine when it is an output stream (every write
    // checked, a failure fails the stream's close), by fwrite otherwise. From the first piece
    // until finish() returns, nothing else may touch the stream.
    explicit BackgroundWriter(FILE* stream) : stream_(stream) {}
    BackgroundWriter(const BackgroundWriter&) = delete;
    BackgroundWriter& operator=(const BackgroundWriter&) = delete;
    ~BackgroundWriter();  // finishes
    // Queues the piece, which comes back as a piece already written (its room, and its bytes, which
    // a maker that fills the whole string need not clear) or empty; waits while more than a few
    // megabytes wait to be written.
    void give(std::string& piece);
    // The same for bytes the caller keeps: they are copied.
    void give_copy(const char* data, size_t n);
    // Returns when every piece is written, the stream is the caller's again; false when a write
    // failed.
    bool finish();

private:
    // Starts the thread with the first piece, then queues the piece.
    void enqueue(std::string&& piece);
    void run();
    FILE* stream_;
    OutputStream* direct_ = nullptr;  // null: plain fwrite
    bool started_ = false, failed_ = false, stopping_ = false;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable work_, room_;
    std::deque<std::string> queue_;
    size_t queued_bytes_ = 0;
    int writing_ = 0;  // pieces taken off the queue and not yet written
};
