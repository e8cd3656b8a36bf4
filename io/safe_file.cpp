// Atomic saves: write beside the target, sync, rename over it.
#include "io/safe_file.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "core/files.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/runtime.h"

static std::string folder_of(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// A symbolic link is saved through: the file it points to is replaced, the link stays.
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

static bool copy_contents(const std::string& from, FILE* to) {
    FILE* in = std::fopen(from.c_str(), "rb");
    if (!in) return errno == ENOENT;
    char buf[1 << 16];
    size_t n;
    bool ok = true;
    while ((n = std::fread(buf, 1, sizeof buf, in)) > 0)
        if (std::fwrite(buf, 1, n, to) != n) ok = false;
    if (std::ferror(in)) ok = false;
    std::fclose(in);
    return ok;
}

// The rename that completes a save puts a new regular file in the target's place. That is only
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

bool safe_file_open(SafeFile* file, const char* name, bool append) {
    *file = SafeFile();
    if (!name || !*name) {
        report_formatted_string("!can't open file `%s'", name ? name : "");
        return false;
    }
    if (secure_mode) {
        report_formatted_string("!secure mode: not writing to `%s'", name);
        return false;
    }
    for (const std::string& candidate : candidate_paths(name)) {
        if (candidate.size() >= 1022) continue;
        std::string path = resolve_link(candidate);
        struct stat st;
        bool exists = stat(path.c_str(), &st) == 0;
        if (exists && params.noclobber) {
            print_std_string("file `" + candidate + "' already exists, ignoring save...\n");
            return false;
        }
        if (exists && S_ISDIR(st.st_mode)) continue;
        if (exists && !may_replace(candidate, st, path)) return false;
        std::string temp = folder_of(path) + "/.qxsave-XXXXXX";
        std::vector<char> buf(temp.begin(), temp.end());
        buf.push_back('\0');
        int fd = mkstemp(buf.data());
        if (fd < 0) continue;
        // Keep the old file's owner and permissions (the owner first: a change of owner clears
        // the set-id bits); a new file gets the usual ones. Only root may give a file away, so
        // for everyone else keeping the owner is best effort.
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
        FILE* stream = fdopen(fd, "wb");
        if (!stream) {
            close(fd);
            unlink(buf.data());
            continue;
        }
        file->stream = stream;
        file->target = path;
        file->temp = buf.data();
        if (append && exists && !copy_contents(path, stream)) {
            report_formatted_string("!error writing `%s'", name);
            safe_file_abort(file);
            return false;
        }
        return true;
    }
    report_formatted_string("!can't open file `%s'", name);
    return false;
}

bool safe_file_commit(SafeFile* file) {
    if (!file->stream) return false;
    bool ok = std::fflush(file->stream) == 0 && !std::ferror(file->stream);
    ok = fsync(fileno(file->stream)) == 0 && ok;
    ok = std::fclose(file->stream) == 0 && ok;
    file->stream = nullptr;
    if (ok) ok = std::rename(file->temp.c_str(), file->target.c_str()) == 0;
    if (!ok) {
        unlink(file->temp.c_str());
        report_formatted_string("!error writing `%s'", file->target.c_str());
        return false;
    }
    return true;
}

void safe_file_abort(SafeFile* file) {
    if (file->stream) std::fclose(file->stream);
    file->stream = nullptr;
    if (!file->temp.empty()) unlink(file->temp.c_str());
    file->temp.clear();
}
