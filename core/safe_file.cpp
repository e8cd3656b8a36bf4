// The output routine: every written file goes to a temporary beside its target and is renamed over
// it only when complete. Owns the table of live temporaries, which a SIGINT or SIGTERM removes (with
// the scratch folder).
#include "core/safe_file.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>
#include <vector>

#include "core/argument_bounds.h"
#include "core/files.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/runtime.h"

static void remove_stale_outputs(const std::string& folder);

static constexpr const char kTempPrefix[] = ".qxsave-";
// Output streams are written through a buffer this large: the mesh and volume writers emit
// millions of small records, and each flush is one write call.
static constexpr size_t kOutputBuffer = 1 << 20;
// While a file that replaces an old one is written, its write-back is started after each stretch
// this long, so the sync before the rename waits for less (about a tenth less on 50-500 MB files
// here). A new file's write-back is left to the kernel's own timing.
static constexpr off_t kWriteBackStretch = off_t(8) << 20;

// --- the temporaries a signal must remove. A signal handler may only read plain memory and call
// async-signal-safe functions, so the paths live in fixed slots filled before the flag is raised.
static constexpr int kSlots = 64;
static char slot_paths[kSlots][PATH_MAX];
static volatile sig_atomic_t slot_live[kSlots];
static pid_t slot_owner = 0;

static void remove_temporaries_and_die(int sig) {
    if (getpid() == slot_owner)
        for (int i = 0; i < kSlots; i++)
            if (slot_live[i]) unlink(slot_paths[i]);
    remove_scratch_directory_on_signal();
    signal(sig, SIG_DFL);
    raise(sig);  // delivered on return, with the default action
}

// Only a signal left at its default (fatal) action is taken over: one the user ignores stays
// ignored, and a handler someone installed keeps its meaning.
void install_signal_cleanup() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    slot_owner = getpid();
    for (int sig : {SIGINT, SIGTERM}) {
        struct sigaction old = {};
        if (sigaction(sig, nullptr, &old) != 0 || (old.sa_flags & SA_SIGINFO) || old.sa_handler != SIG_DFL) continue;
        struct sigaction action = {};
        sigemptyset(&action.sa_mask);
        action.sa_handler = remove_temporaries_and_die;
        sigaction(sig, &action, nullptr);
    }
}

static int take_slot(const std::string& path) {
    if (path.size() >= PATH_MAX) return -1;
    for (int i = 0; i < kSlots; i++)
        if (!slot_live[i]) {
            std::memcpy(slot_paths[i], path.c_str(), path.size() + 1);
            slot_live[i] = 1;
            return i;
        }
    return -1;
}

static void free_slot(int slot) {
    if (slot >= 0) slot_live[slot] = 0;
}

// --- output streams
struct OutputStream {
    FILE* stream = nullptr;
    int fd = -1;
    pid_t owner = 0;
    bool failed = false;   // a write failed: the close must not rename
    bool discard = false;  // the writer gave up: remove the temporary
    bool replacing = false;  // an old file with contents was there when the stream was opened
    off_t unsubmitted = 0;   // bytes written since write-back was last started
    double written = 0;      // bytes written so far; past the stream's cap it fails
    double cap = -1;         // most bytes the stream may write (-1: no cap could be told)
    bool too_large = false;
    bool no_reads = false;   // reads give nothing (the seek after direct writes)
    off_t placed_end = -1;   // the end of the furthest write at a place (-1: none since begin)
    // The accounts above, for writes at places from several threads at once.
    std::mutex placing;
    int slot = -1;
    std::string target, temp;
    std::unique_ptr<char[]> buffer;
};

static std::vector<OutputStream*> live_outputs;
// Set while the program ends: a failed close is then not reported (the reporter may itself be
// ending the program).
static bool closing_at_exit = false;

static OutputStream* find_output(FILE* stream) {
    for (OutputStream* o : live_outputs)
        if (o->stream == stream) return o;
    return nullptr;
}

// What one stream may write: the free space of its file system less a reserve (a sixteenth, at
// most 1 GiB), so that a file written without being sized first (a record per bead, the segments
// of a chain) can fill neither the disk nor the space left for the user's other work, while a
// large file asked for still fits. Commands that know their size refuse past their own caps first.
static double stream_cap(const std::string& temp) {
    const int64_t free = free_disk_bytes(temp.c_str());
    if (free < 0) return -1;
    const double f = static_cast<double>(free);
    return f - std::min(f / 16, 1073741824.0);
}

// Counts a write's bytes against the stream's cap: false (the stream failed) past it.
static bool output_account(OutputStream* o, double bytes) {
    if (o->failed) return false;
    // A writer that streams its records sizes nothing first: the cap is kept here, so that one
    // line cannot fill the disk.
    const double asked = o->written + bytes;
    o->written = asked;
    if (o->cap >= 0 && asked > o->cap) {
        o->failed = o->too_large = true;
        return false;
    }
    return true;
}

// Whether the write-back of a replacing stream's pages is due after these bytes: only a start,
// the pages go to the disk while the writer makes the next ones (its errors are the final
// sync's to report).
static bool output_write_back_due(OutputStream* o, size_t bytes) {
    if (!o->replacing) return false;
    o->unsubmitted += static_cast<off_t>(bytes);
    if (o->unsubmitted < kWriteBackStretch) return false;
    o->unsubmitted = 0;
    return true;
}

// Writes the pieces in order, after partial writes too; false (the stream failed) on an error.
static bool output_write_pieces(OutputStream* o, iovec* pieces, int count) {
    double asked = 0;
    for (int i = 0; i < count; i++) asked += static_cast<double>(pieces[i].iov_len);
    if (!output_account(o, asked)) return false;
    // Pieces of no bytes ask nothing of the file: a writev of nothing returns 0, which is no error.
    while (count > 0 && pieces->iov_len == 0) pieces++, count--;
    size_t done = 0;
    while (count > 0) {
        ssize_t n = writev(o->fd, pieces, std::min(count, IOV_MAX));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            o->failed = true;
            return false;
        }
        size_t left = static_cast<size_t>(n);
        done += left;
        while (count > 0 && left >= pieces->iov_len) {
            left -= pieces->iov_len;
            pieces++;
            count--;
        }
        if (count > 0) {
            pieces->iov_base = static_cast<char*>(pieces->iov_base) + left;
            pieces->iov_len -= left;
        }
    }
    if (output_write_back_due(o, done)) sync_file_range(o->fd, 0, 0, SYNC_FILE_RANGE_WRITE);
    return true;
}

static ssize_t output_write(void* cookie, const char* data, size_t size) {
    iovec piece{const_cast<char*>(data), size};
    return output_write_pieces(static_cast<OutputStream*>(cookie), &piece, 1) ? static_cast<ssize_t>(size) : -1;
}

// The stream is for updating too (Lua's "w+"): what was written reads back from the temporary.
static ssize_t output_read(void* cookie, char* data, size_t size) {
    OutputStream* o = static_cast<OutputStream*>(cookie);
    if (o->no_reads) return 0;
    for (;;) {
        ssize_t n = read(o->fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        return n;
    }
}

static int output_seek(void* cookie, off64_t* offset, int whence) {
    OutputStream* o = static_cast<OutputStream*>(cookie);
    off_t at = lseek(o->fd, static_cast<off_t>(*offset), whence);
    if (at < 0) return -1;
    *offset = at;
    return 0;
}

// Whether the rename would put the new file in the place of one with contents. The sync before the
// rename is there to keep an old file safe across a crash: without it the rename could reach the
// disk before the new data, leaving neither file. Where there is nothing to lose (no file, an
// empty one) the sync buys nothing and costs most of a large write, so, as GLib's
// g_file_set_contents does, such a target is renamed without it. Asked at the rename, not at the
// open: the target may have appeared in between. Anything but a plain absence or an empty regular
// file counts as something to keep. fsync rather than fdatasync: the mode and owner the new file
// takes from the old one are part of what is kept.
static bool replaces_contents(const std::string& target) {
    struct stat st;
    if (stat(target.c_str(), &st) != 0) return errno != ENOENT;
    return !S_ISREG(st.st_mode) || st.st_size > 0;
}

static int output_close(void* cookie) {
    OutputStream* o = static_cast<OutputStream*>(cookie);
    live_outputs.erase(std::remove(live_outputs.begin(), live_outputs.end(), o), live_outputs.end());
    bool ok = true;
    if (o->owner != getpid()) {
        // A forked child closing what it inherited: the file is the parent's to finish.
        close(o->fd);
    } else if (o->discard) {
        close(o->fd);
        unlink(o->temp.c_str());
    } else {
        ok = !o->failed && (!replaces_contents(o->target) || fsync(o->fd) == 0);
        ok = close(o->fd) == 0 && ok;
        if (ok) ok = std::rename(o->temp.c_str(), o->target.c_str()) == 0;
        if (!ok) {
            unlink(o->temp.c_str());
            if (!closing_at_exit && o->too_large)
                report_message(format_to_string("!error writing `%s': the file would leave its disk nearly full "
                                                "(%.0f bytes or more, limit %.0f)",
                                                o->target.c_str(), o->written, o->cap)
                                   .c_str());
            else if (!closing_at_exit) report_formatted_string("!error writing `%s'", o->target.c_str());
        }
    }
    free_slot(o->slot);
    delete o;
    return ok ? 0 : -1;
}

static std::string folder_of(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// A symbolic link is written through: the file it points to is replaced, the link stays.
static std::string resolve_link(const std::string& path) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    char real[PATH_MAX];
    if (!realpath(path.c_str(), real)) return path;
    return real;
}

// The candidates in the opener's order: the temporary location, the write list (the working
// folder before the lists exist); an absolute name is itself.
static std::vector<std::string> candidate_paths(const char* name) {
    std::vector<std::string> out;
    if (name[0] == '/') {
        out.push_back(name);
        return out;
    }
    if (!temporary_location.empty()) out.push_back(temporary_location + "/" + name);
    std::vector<std::string> folders = search_list('w');
    if (folders.empty()) folders.push_back(".");
    for (const std::string& f : folders) out.push_back(f == "." ? std::string(name) : f + "/" + name);
    return out;
}

static bool copy_contents(const std::string& from, int to) {
    int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return errno == ENOENT;
    std::vector<char> buf(1 << 16);
    bool ok = true;
    for (;;) {
        ssize_t n = read(in, buf.data(), buf.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ok = false;
        if (n <= 0) break;
        for (ssize_t done = 0; ok && done < n;) {
            ssize_t w = write(to, buf.data() + done, static_cast<size_t>(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) ok = false;
            else done += w;
        }
        if (!ok) break;
    }
    close(in);
    return ok;
}

// The rename that completes a write puts a new regular file in the target's place. That is only
// sound over a regular file the user may write and that no other name shares: a FIFO or device
// would become a plain file (as root, even /dev/null), a read-only file would be overwritten
// (root passes every access test, so the permission bits are read too), and a hard link would be
// split, its other names keeping the old contents. Others are refused with a message.
static bool may_replace(const std::string& name, const struct stat& st, const std::string& path) {
    const char* why = nullptr;
    if (!S_ISREG(st.st_mode)) why = "not a regular file";
    else if (access(path.c_str(), W_OK) != 0 || (geteuid() == 0 && (st.st_mode & 0222) == 0)) why = "read-only";
    else if (st.st_nlink > 1) why = "other hard links share it";
    if (!why) return true;
    report_format("!not saving over `%s': %s", name.c_str(), why);
    return false;
}

// --- where temporaries were made. A run killed outright (SIGKILL, a crash) leaves its temporary
// behind; the start-up sweep finds those in the folders it knows, and the folders of any other
// writes (an absolute path, a folder left with cd) are listed in the preferences folder, the
// user's own, so the next start sweeps them too.
static std::string folder_record_path() {
    const char* home = std::getenv("HOME");
    if (!home || !*home) return "";
    std::string folder = std::string(home) + "/.Quixoran";
    struct stat st;
    if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid()) return "";
    return folder + "/temporary-folders";
}

// The record, opened locked; -1 when there is none (or something else is at its name).
static int open_folder_record(int flags) {
    const std::string path = folder_record_path();
    if (path.empty()) return -1;
    int fd = open(path.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0) return -1;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1 || st.st_uid != getuid() ||
        flock(fd, LOCK_EX) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

static bool write_all(int fd, const std::string& text) {
    for (size_t done = 0; done < text.size();) {
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

static void record_temporary_folder(const std::string& temp) {
    static std::set<std::string> recorded;
    char real[PATH_MAX];
    if (!realpath(folder_of(temp).c_str(), real) || std::strchr(real, '\n')) return;
    if (!recorded.insert(real).second) return;
    int fd = open_folder_record(O_WRONLY | O_APPEND | O_CREAT);
    if (fd < 0) return;
    write_all(fd, std::string(real) + "\n");
    close(fd);
}

static bool holds_temporaries(const std::string& folder) {
    DIR* d = opendir(folder.c_str());
    if (!d) return false;
    bool any = false;
    while (dirent* e = readdir(d))
        if (std::strncmp(e->d_name, kTempPrefix, sizeof kTempPrefix - 1) == 0) any = true;
    closedir(d);
    return any;
}

// Sweeps the recorded folders and keeps in the record those that still hold temporaries (of runs
// still writing).
static void sweep_recorded_folders() {
    int fd = open_folder_record(O_RDWR);
    if (fd < 0) return;
    std::string text;
    char piece[4096];
    for (ssize_t n; (n = read(fd, piece, sizeof piece)) > 0;) text.append(piece, static_cast<size_t>(n));
    std::set<std::string> folders;
    for (size_t at = 0, nl; (nl = text.find('\n', at)) != std::string::npos; at = nl + 1)
        if (nl > at && text[at] == '/') folders.insert(text.substr(at, nl - at));
    std::string kept;
    for (const std::string& f : folders) {
        remove_stale_outputs(f);
        if (holds_temporaries(f)) kept += f + "\n";
    }
    if (ftruncate(fd, 0) == 0 && lseek(fd, 0, SEEK_SET) == 0) write_all(fd, kept);
    close(fd);
}

static void commit_at_exit() { commit_open_outputs(); }

// The stream over a fresh temporary for the target, or null (after a message when the temporary
// cannot be filled).
static FILE* open_temporary(const std::string& path, const char* shown, bool exists, const struct stat& st,
                            bool append, bool* failed) {
    std::string temp = folder_of(path) + "/" + kTempPrefix + std::to_string(getpid()) + "-XXXXXX";
    std::vector<char> buf(temp.begin(), temp.end());
    buf.push_back('\0');
    install_signal_cleanup();
    // The folder is on the record before the temporary exists: a kill in between leaves nothing
    // that the next start does not know of.
    record_temporary_folder(temp);
    // A signal between the temporary's creation and its slot would leave it behind.
    sigset_t cleanup_signals, before;
    sigemptyset(&cleanup_signals);
    sigaddset(&cleanup_signals, SIGINT);
    sigaddset(&cleanup_signals, SIGTERM);
    sigprocmask(SIG_BLOCK, &cleanup_signals, &before);
    int fd = mkostemp(buf.data(), O_CLOEXEC);
    int slot = fd < 0 ? -1 : take_slot(buf.data());
    sigprocmask(SIG_SETMASK, &before, nullptr);
    if (fd < 0) return nullptr;
    temp = buf.data();
    // Keep the old file's owner and permissions (the owner first: a change of owner clears the
    // set-id bits); a new file gets the usual ones. Only root may give a file away, so for everyone
    // else keeping the owner is best effort.
    mode_t mode;
    if (exists) {
        if (fchown(fd, st.st_uid, st.st_gid) != 0) {
        }
        mode = st.st_mode & 07777;
    } else {
        mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    fchmod(fd, mode);
    if (append && exists && !copy_contents(path, fd)) {
        close(fd);
        unlink(temp.c_str());
        free_slot(slot);
        report_formatted_string("!error writing `%s'", shown);
        *failed = true;
        return nullptr;
    }
    auto* o = new OutputStream;
    o->fd = fd;
    o->owner = getpid();
    o->slot = slot;
    o->replacing = exists && st.st_size > 0;
    o->target = path;
    o->temp = temp;
    o->cap = stream_cap(temp);
    cookie_io_functions_t io = {output_read, output_write, output_seek, output_close};
    o->stream = fopencookie(o, "w+", io);
    if (!o->stream) {
        close(fd);
        unlink(temp.c_str());
        free_slot(slot);
        delete o;
        return nullptr;
    }
    o->buffer.reset(new char[kOutputBuffer]);
    std::setvbuf(o->stream, o->buffer.get(), _IOFBF, kOutputBuffer);
    live_outputs.push_back(o);
    static bool at_exit = false;
    if (!at_exit) {
        at_exit = true;
        std::atexit(commit_at_exit);
    }
    return o->stream;
}

static FILE* open_output(const char* name, bool search, bool append, bool complain, std::string* found) {
    if (!name || !*name) {
        report_formatted_string("!can't open file `%s'", name ? name : "");
        return nullptr;
    }
    if (secure_mode) {
        report_formatted_string("!secure mode: not writing to `%s'", name);
        return nullptr;
    }
    for (const std::string& candidate : search ? candidate_paths(name) : std::vector<std::string>{name}) {
        if (candidate.size() >= 1022) continue;
        std::string path = resolve_link(candidate);
        // The temporary's short name would fit where the target's cannot; only the rename would fail.
        size_t slash = path.rfind('/');
        if (path.size() - (slash == std::string::npos ? 0 : slash + 1) > NAME_MAX) continue;
        struct stat st;
        bool exists = stat(path.c_str(), &st) == 0;
        if (exists && params.noclobber) {
            print_std_string("file `" + candidate + "' already exists, ignoring save...\n");
            return nullptr;
        }
        if (exists && S_ISDIR(st.st_mode)) continue;
        if (exists && !may_replace(candidate, st, path)) return nullptr;
        bool failed = false;
        FILE* stream = open_temporary(path, name, exists, st, append, &failed);
        if (failed) return nullptr;
        if (!stream) continue;
        if (found) *found = candidate;
        return stream;
    }
    if (complain) report_formatted_string("!can't open file `%s'", name);
    return nullptr;
}

FILE* open_output_file(const char* name, bool append, bool complain, std::string* found) {
    return open_output(name, true, append, complain, found);
}

FILE* open_output_path(const std::string& path, bool append, bool complain) {
    return open_output(path.c_str(), false, append, complain, nullptr);
}


bool replace_file_quietly(const std::string& path, const std::string& text) {
    if (path.empty() || secure_mode) return false;
    struct stat st;
    if (lstat(path.c_str(), &st) == 0 && !S_ISLNK(st.st_mode) && (!S_ISREG(st.st_mode) || st.st_nlink > 1))
        return false;
    std::string temp = folder_of(path) + "/" + kTempPrefix + std::to_string(getpid()) + "-XXXXXX";
    std::vector<char> buf(temp.begin(), temp.end());
    buf.push_back('\0');
    int fd = mkostemp(buf.data(), O_CLOEXEC);
    if (fd < 0) return false;
    mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    bool ok = write_all(fd, text);
    ok = close(fd) == 0 && ok;
    // rename replaces a link at the name, never the file it points to.
    if (ok) ok = std::rename(buf.data(), path.c_str()) == 0;
    if (!ok) unlink(buf.data());
    return ok;
}

void discard_output(FILE* stream) {
    if (!stream) return;
    if (OutputStream* o = find_output(stream)) o->discard = true;
    std::fclose(stream);
}

bool finish_output(FILE* stream, bool ok) {
    if (!stream) return false;
    if (!ok) {
        discard_output(stream);
        return false;
    }
    return std::fclose(stream) == 0;
}

bool is_output_stream(FILE* stream) { return stream && find_output(stream); }

int output_descriptor(FILE* stream) {
    OutputStream* o = find_output(stream);
    if (!o) return -1;
    std::fflush(stream);
    return o->fd;
}

bool write_output_bytes(FILE* stream, const char* data, size_t n) {
    OutputStream* o = begin_output_direct(stream);
    if (!o) return is_output_stream(stream) ? false : std::fwrite(data, 1, n, stream) == n;
    bool ok = write_output_direct(o, data, n);
    return end_output_direct(stream) && ok;
}

OutputStream* begin_output_direct(FILE* stream) {
    OutputStream* o = find_output(stream);
    return o && std::fflush(stream) == 0 ? o : nullptr;
}

bool write_output_direct(OutputStream* direct, const char* data, size_t n) {
    return output_write(direct, data, n) == static_cast<ssize_t>(n);
}

bool write_output_direct(OutputStream* direct, iovec* pieces, int count) {
    return output_write_pieces(direct, pieces, count);
}

long long output_direct_place(OutputStream* direct) {
    const off_t at = lseek(direct->fd, 0, SEEK_CUR);
    return at < 0 ? -1 : static_cast<long long>(at);
}

bool write_output_direct_at(OutputStream* direct, const char* data, size_t n, long long at) {
    OutputStream* o = direct;
    off_t place = static_cast<off_t>(at);
    {
        std::lock_guard<std::mutex> lock(o->placing);
        if (!output_account(o, static_cast<double>(n))) return false;
        o->placed_end = std::max(o->placed_end, place + static_cast<off_t>(n));
    }
    const size_t bytes = n;
    while (n > 0) {
        ssize_t w = pwrite(o->fd, data, n, place);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) {
            std::lock_guard<std::mutex> lock(o->placing);
            o->failed = true;
            return false;
        }
        data += w, n -= static_cast<size_t>(w), place += w;
    }
    bool due;
    {
        std::lock_guard<std::mutex> lock(o->placing);
        due = output_write_back_due(o, bytes);
    }
    if (due) sync_file_range(o->fd, 0, 0, SYNC_FILE_RANGE_WRITE);
    return true;
}

bool end_output_direct(FILE* stream) {
    OutputStream* o = find_output(stream);
    if (!o) return false;
    // The stream's own idea of its position is behind: a seek to where the file now is puts it
    // right, for writers that ask it or seek back to patch a header. The C library seeks an
    // update stream to the start of a buffer's length and reads the rest up to the place asked
    // (up to a megabyte of the file read back, for nothing); the reads give nothing during the
    // seek, and the library then seeks on to the place itself. Writes at places leave the
    // descriptor where it was: the file then goes on after the furthest of them.
    off_t at = o->placed_end >= 0 ? lseek(o->fd, o->placed_end, SEEK_SET) : lseek(o->fd, 0, SEEK_CUR);
    o->placed_end = -1;
    o->no_reads = true;
    const bool placed = at >= 0 && std::fseek(stream, static_cast<long>(at), SEEK_SET) == 0;
    o->no_reads = false;
    return placed && std::ftell(stream) == static_cast<long>(at) && !o->failed;
}

void commit_open_outputs() {
    std::vector<OutputStream*> open;
    for (OutputStream* o : live_outputs)
        if (o->owner == getpid()) open.push_back(o);
    closing_at_exit = true;
    for (OutputStream* o : open) std::fclose(o->stream);

}

// Removes this user's temporary files left in the folder by an earlier run that was killed: those of
// a process that is gone, and those of the older unnumbered form more than an hour old.
static void remove_stale_outputs(const std::string& folder) {
    DIR* d = opendir(folder.c_str());
    if (!d) return;
    time_t now = std::time(nullptr);
    const size_t prefix = sizeof kTempPrefix - 1;
    while (dirent* e = readdir(d)) {
        if (std::strncmp(e->d_name, kTempPrefix, prefix) != 0) continue;
        std::string path = folder + "/" + e->d_name;
        struct stat st;
        if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != getuid()) continue;
        // ".qxsave-PID-XXXXXX": stale once that process is gone. The unnumbered form of earlier
        // builds names no process; only one untouched for an hour is taken as abandoned.
        const char* rest = e->d_name + prefix;
        char* end = nullptr;
        long pid = std::strtol(rest, &end, 10);
        bool numbered = end != rest && *end == '-' && std::strlen(end + 1) == 6;
        bool stale = numbered ? pid != getpid() && kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH
                              : now - st.st_mtime > 3600;
        if (stale) unlink(path.c_str());
    }
    closedir(d);
}

void remove_stale_outputs_everywhere() {
    std::vector<std::string> folders = search_list('w');
    folders.push_back(".");
    if (!temporary_location.empty()) folders.push_back(temporary_location);
    std::sort(folders.begin(), folders.end());
    folders.erase(std::unique(folders.begin(), folders.end()), folders.end());
    for (const std::string& f : folders) remove_stale_outputs(f);
    sweep_recorded_folders();
}

bool safe_file_open(SafeFile* file, const char* name, bool append) {
    *file = SafeFile();
    std::string found;
    file->stream = open_output_file(name, append, true, &found);
    file->target = found;
    return file->stream != nullptr;
}

bool safe_file_commit(SafeFile* file) {
    if (!file->stream) return false;
    FILE* stream = file->stream;
    file->stream = nullptr;
    return std::fclose(stream) == 0;
}

void safe_file_abort(SafeFile* file) {
    discard_output(file->stream);
    file->stream = nullptr;
}
