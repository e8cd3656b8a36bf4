// The one output routine: every file the program writes goes out through it. The data go to a
// temporary file in the target's folder, which replaces the target only when every byte was written
// and the file closed cleanly; a failed write leaves any old file as it was.
#pragma once
#include <cstdio>
#include <streambuf>
#include <string>

// Opens the name for writing along the write search path (the temporary location, then the write
// list; the working folder before the lists exist; an absolute name is itself). Refuses in secure
// mode before anything is opened, with `noclobber` an existing file, and anything but a regular file
// or a new name (each with the system's message). append starts the new file with a copy of the old
// one. The stream is fully buffered and reads back what was written (for update modes); its fclose syncs the file when it replaces one with contents
// (a new or empty target has nothing a crash could lose), renames over the target (keeping the old
// file's mode) and returns nonzero after "!error writing `%s'" when any write, the sync, the close or
// the rename failed. complain reports "!can't open file `%s'" when no folder takes the file; found,
// when given, receives the path the file will have. Null when nothing was opened.
FILE* open_output_file(const char* name, bool append, bool complain = true, std::string* found = nullptr);
// The same for exactly this path (relative to the working folder), with no search.
FILE* open_output_path(const std::string& path, bool append = false, bool complain = true);
// The fatal path's form: the text goes beside the name and is renamed over it, never through a
// link (a link at the name is itself replaced), never over anything but a regular file no other
// name shares, and never waiting on what is there. It reports nothing, so a fatal report can use
// it; false when the file was not replaced.
bool replace_file_quietly(const std::string& path, const std::string& text);
// Closes an output stream without replacing its target; the temporary file is removed. Any other
// stream is simply closed.
void discard_output(FILE* stream);
// Commits the stream when ok (see open_output_file) and discards it when not; true when the target
// now holds the new file. A stream whose writes failed is never committed.
bool finish_output(FILE* stream, bool ok);
bool is_output_stream(FILE* stream);
// Takes over SIGINT and SIGTERM where they are left at their default action: they then remove the
// live temporaries and the scratch folder before the process ends as the signal ends it.
void install_signal_cleanup();
// The descriptor of the temporary file under an output stream, after its buffer is written out, for
// libraries that write by descriptor; -1 for a stream that is not an output stream.
int output_descriptor(FILE* stream);
// Appends n bytes to the stream after what its buffer holds, handing them to the file directly
// instead of copying them through the buffer: for writers whose pieces are a megabyte or so. Any
// other stream gets an fwrite. False when the write failed (an output stream then also fails
// its close, as after any failed write).
bool write_output_bytes(FILE* stream, const char* data, size_t n);
// The same split for a writer that hands its pieces to a thread of its own: begin (on the stream's
// thread) writes out what the stream's buffer holds and returns the file's handle, null for a
// stream that is not an output stream or whose buffer could not be written. write_output_direct
// then appends, checked as the stream's own writes are, from one thread at a time (any thread,
// each write ordered after the one before it, by a lock or an atomic flag), while nothing else
// touches the stream; end, back on the stream's thread after the last of them, puts the stream's
// position where the file now is and is false when any write failed.
// The pieces form writes several in order in one call (their records are used up).
// Writes at places go where they are told, from any number of threads at once (the file's own
// lock orders them in the system, and no thread waits for another's return from it): place gives
// where the next byte goes after begin (-1 when the file cannot tell), and the places after it are
// the writer's to share out; end then puts the stream after the furthest of them.
struct OutputStream;
struct iovec;
OutputStream* begin_output_direct(FILE* stream);
bool write_output_direct(OutputStream* direct, const char* data, size_t n);
bool write_output_direct(OutputStream* direct, iovec* pieces, int count);
long long output_direct_place(OutputStream* direct);
bool write_output_direct_at(OutputStream* direct, const char* data, size_t n, long long at);
bool end_output_direct(FILE* stream);
// Commits every output stream still open (the record, log and echo files at exit). Not for a forked
// child: the parent's files are its own.
void commit_open_outputs();
// The same over every folder files are written to (the working folder, the write list and the
// temporary location), and over the folders recorded (in the preferences folder) as holding a
// temporary of an earlier run, at start-up.
void remove_stale_outputs_everywhere();

// An ostream's buffer over a C stream, so a writer that composes into a std::ostream goes out
// through the output routine too.
class FileStreamBuffer : public std::streambuf {
public:
    explicit FileStreamBuffer(FILE* file) : file_(file) {}
    FILE* file() const { return file_; }

protected:
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
        return std::fputc(c, file_) == EOF ? traits_type::eof() : c;
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        return static_cast<std::streamsize>(std::fwrite(s, 1, static_cast<size_t>(n), file_));
    }
    int sync() override { return std::fflush(file_) == 0 ? 0 : -1; }

private:
    FILE* file_;
};

// The save's form of the routine: a stream with its target, committed or aborted as a whole.
struct SafeFile {
    FILE* stream = nullptr;
    std::string target;  // the path the file will have
};
bool safe_file_open(SafeFile* file, const char* name, bool append);
// Commits the file; on any error "!error writing `%s'" was reported and false is returned.
bool safe_file_commit(SafeFile* file);
// Drops the file (the target is untouched).
void safe_file_abort(SafeFile* file);
