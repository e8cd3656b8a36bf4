// The scratch folder and temporary files. The folder is private (mkdtemp, 0700) and made on first
// use; names inside it are created exclusively, and files are removed by name with unlink. The
// folder goes at exit and at a fatal SIGINT or SIGTERM.
#include <cctype>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "core/files.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/platform/platform.h"
#include "core/runtime.h"
#include "core/safe_file.h"

static std::string scratch_base;     // where the private folder is made
static std::string scratch_folder;   // the private folder once made
static pid_t scratch_owner = 0;      // the process that made it
static bool scratch_looked = false;
static bool exit_hook_installed = false;
static int temp_counter = 0;
// The folder as a signal handler may read it: plain memory, set before the flag is raised.
static char signal_folder[PATH_MAX];
static volatile sig_atomic_t signal_folder_set = 0;

// Creating an entry in a directory takes execute as well as write permission, so both are tested.
static bool writable_directory(const std::string& d) {
    struct stat st;
    return !d.empty() && stat(d.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && access(d.c_str(), W_OK | X_OK) == 0;
}

int find_scratch_directory() {
    if (scratch_looked) return !scratch_base.empty();
    // Set before the search, so a failed search is remembered too and a later change of TMPDIR has
    // no effect.
    scratch_looked = true;
    if (params.Debug) std::printf("Trying to find scratch directory ... ");
    const char* tmpdir = std::getenv("TMPDIR");
    if (tmpdir && writable_directory(tmpdir)) {
        // Absolute, so a later cd does not lose the scratch folder.
        char* real = realpath(tmpdir, nullptr);
        scratch_base = real ? real : tmpdir;
        std::free(real);
    } else if (writable_directory("/tmp")) {
        scratch_base = "/tmp";
        if (params.Debug) std::printf("using /tmp.\n");
    } else if (writable_directory(".")) {
        std::string cwd = platform_current_directory();
        scratch_base = cwd.empty() ? "." : cwd;
        if (params.Debug) std::printf("using current directory.\n");
    }
    if (params.Debug) std::printf("Found scratch directory >%s<\n", scratch_base.c_str());
    return !scratch_base.empty();
}

const std::string& scratch_directory() {
    // A forked process (the shared-memory twin) makes a folder of its own: the parent's is the
    // parent's to remove.
    if (!scratch_folder.empty() && scratch_owner != getpid()) scratch_folder.clear();
    if (!scratch_folder.empty() || !find_scratch_directory()) return scratch_folder;
    std::string templ = scratch_base + "/QX-XXXXXX";
    if (!mkdtemp(&templ[0])) {
        report_format("!can't make a scratch folder in `%s': %s", scratch_base.c_str(), std::strerror(errno));
        scratch_base.clear();
        return scratch_folder;
    }
    scratch_folder = templ;
    scratch_owner = getpid();
    if (scratch_folder.size() < sizeof signal_folder) {
        std::memcpy(signal_folder, scratch_folder.c_str(), scratch_folder.size() + 1);
        signal_folder_set = 1;
    }
    install_signal_cleanup();
    if (!exit_hook_installed) {
        exit_hook_installed = true;
        std::atexit(remove_scratch_directory);
    }
    return scratch_folder;
}

// The host name as it may appear in a file name: letters, digits, '-' and '_' only.
static std::string host_for_names() {
    std::string h = host_name.empty() ? platform_host_name() : host_name;
    size_t dot = h.find('.');
    if (dot != std::string::npos) h.resize(dot);
    std::string out;
    for (char c : h)
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_') out += c;
    return out;
}

bool close_scratch_file(FILE* f) {
    bool written = f && std::fflush(f) == 0 && !std::ferror(f);
    if (f && std::fclose(f) != 0) written = false;
    if (!written) report_message("!couldn't write the scratch file (is the disc full?)");
    return written;
}

FILE* create_file_exclusively(const std::string& path) {
    // O_EXCL makes the open fail with EEXIST when anything already has the name, even a dangling
    // link, so no existing file is truncated.
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return nullptr;
    FILE* f = fdopen(fd, "w");
    if (!f) close(fd);
    return f;
}

std::string make_temp_file_name() {
    const std::string& folder = scratch_directory();
    if (folder.empty()) {
        report_message("!Warning: no scratch directory found!");
        return "QXxyz.tmp";
    }
    std::string host = host_for_names();
    std::string name;
    // Creating the empty file reserves the name. With process id 1234, host mars and counter 7 the
    // name is QX1234mars07; if that is taken the next try is QX1234mars08, and after 99 the
    // counter returns to 00.
    for (int attempt = 0; attempt < 100; attempt++) {
        char counter[8];
        std::snprintf(counter, sizeof counter, "%02d", temp_counter);
        name = folder + "/QX" + std::to_string(platform_process_id()) + host + counter;
        temp_counter = (temp_counter + 1) % 100;
        if (FILE* f = create_file_exclusively(name)) {
            std::fclose(f);
            break;
        }
        // Only a taken name is cured by another number; any other error ends the loop with a
        // report.
        if (errno != EEXIST) {
            report_format("!can't create temporary file `%s': %s", name.c_str(), std::strerror(errno));
            break;
        }
    }
    if (params.Debug) print_std_string("Using temp file `" + name + "')\n");
    return name;
}

// Removes every entry of the open folder whose name begins with the prefix; folders only when
// asked (the scratch folder's own clean-up), recursively.
static void remove_entries(int dirfd, const std::string& prefix, bool folders_too) {
    // closedir also closes the descriptor given to fdopendir, so a duplicate is handed over and
    // the caller's own stays open for fstatat, unlinkat and its own close.
    int fd = dup(dirfd);
    if (fd < 0) return;
    DIR* d = fdopendir(fd);
    if (!d) {
        close(fd);
        return;
    }
    while (struct dirent* e = readdir(d)) {
        std::string n = e->d_name;
        if (n == "." || n == "..") continue;
        // An empty prefix matches every name, so in a removal by prefix the dot files are spared
        // here; the scratch clean-up takes them too.
        if (prefix.empty() && n[0] == '.' && !folders_too) continue;
        if (n.compare(0, prefix.size(), prefix) != 0) continue;
        struct stat st;
        // Links are not followed, so a link to a folder is unlinked as a link and what it points
        // to is left alone.
        if (fstatat(dirfd, n.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (S_ISDIR(st.st_mode)) {
            if (!folders_too) continue;
            int sub = openat(dirfd, n.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (sub >= 0) {
                remove_entries(sub, "", true);
                close(sub);
            }
            unlinkat(dirfd, n.c_str(), AT_REMOVEDIR);
        } else {
            unlinkat(dirfd, n.c_str(), 0);
        }
    }
    closedir(d);
}

void remove_temporary_files(const char* prefix) {
    if (!prefix) {
        report_message("!remove_temporary_files() passed a null pointer.");
        return;
    }
    if (params.Debug >= 101) {
        report_formatted_string("!Not removing temporary file `%s'.", prefix);
        return;
    }
    if (secure_mode) {
        report_formatted_string("!secure mode: not removing `%s*'", prefix);
        return;
    }
    if (params.Debug) std::printf("Removing the files `%s*'\n", prefix);
    std::string p = prefix;
    size_t slash = p.rfind('/');
    // "/tmp/QXab" splits into folder "/tmp" and base "QXab", "/QXab" into "/" and "QXab", and a
    // bare "QXab" is looked for in the working folder.
    std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : p.substr(0, slash));
    std::string base = slash == std::string::npos ? p : p.substr(slash + 1);
    int dirfd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirfd < 0) return;
    remove_entries(dirfd, base, false);
    close(dirfd);
}

void remove_scratch_directory() {
    if (scratch_folder.empty() || params.Debug >= 101) return;
    signal_folder_set = 0;
    if (scratch_owner != getpid()) {  // a forked child leaves its parent's folder alone
        scratch_folder.clear();
        return;
    }
    int dirfd = open(scratch_folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dirfd >= 0) {
        remove_entries(dirfd, "", true);
        close(dirfd);
    }
    rmdir(scratch_folder.c_str());
    scratch_folder.clear();
}

// Empties and removes the folder name under parent with raw system calls (getdents64, unlinkat),
// which a signal handler may make; readdir may not. Links are removed, never followed. True when
// the folder is gone.
static bool remove_tree_on_signal(int parent, const char* name, int depth) {
    int fd = openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
        // A linux_dirent64: inode (8 bytes), offset (8), record length (2), type (1), the name.
        alignas(8) char entries[4096];
        bool removed_some = true;
        // Removing entries while reading the folder may make the reading skip some: read again
        // from the start until a pass removes nothing.
        while (removed_some) {
            removed_some = false;
            if (lseek(fd, 0, SEEK_SET) != 0) break;
            long n;
            while ((n = syscall(SYS_getdents64, fd, entries, sizeof entries)) > 0) {
                for (long at = 0; at < n;) {
                    unsigned short length;
                    std::memcpy(&length, entries + at + 16, sizeof length);
                    const char* entry = entries + at + 19;
                    at += length;
                    if (entry[0] == '.' && (entry[1] == 0 || (entry[1] == '.' && entry[2] == 0))) continue;
                    if (unlinkat(fd, entry, 0) == 0) {
                        removed_some = true;
                    } else if (errno == EISDIR && depth < 8 && remove_tree_on_signal(fd, entry, depth + 1)) {
                        removed_some = true;
                    }
                }
            }
        }
        close(fd);
    }
    return unlinkat(parent, name, AT_REMOVEDIR) == 0;
}

void remove_scratch_directory_on_signal() {
    if (!signal_folder_set || scratch_owner != getpid() || params.Debug >= 101) return;
    signal_folder_set = 0;
    remove_tree_on_signal(AT_FDCWD, signal_folder, 0);
}
