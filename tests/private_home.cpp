// Every gtest process (unit, allocation and graphics tests) runs with a home of its own, as the
// black-box and script tests give each run of the program: the preferences folder, the record of
// temporary folders, the GL driver's shader cache and whatever else goes to HOME or the XDG folders
// land in a scratch folder that is removed when the process ends, never in the user's home (nor do
// the user's preferences reach the tests). A process that crashes leaves its home behind: the
// next one sweeps away the homes of processes that are gone.
#include "tests/private_home.h"

#include <dirent.h>
#include <ftw.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::string private_home;
pid_t owner = 0;

int remove_entry(const char* path, const struct stat*, int, struct FTW*) {
    std::remove(path);
    return 0;
}

// A forked child that exits (a test of a spawned helper) leaves the folder to its parent.
void remove_private_home() {
    if (!private_home.empty() && getpid() == owner)
        nftw(private_home.c_str(), remove_entry, 16, FTW_DEPTH | FTW_PHYS);
}

const char kPrefix[] = "qx-home-";

// A scratch folder under base, named for this process, by its absolute path (a test that changes
// the working folder must not take the home with it); empty when none can be made there.
std::string make_home_under(const char* base) {
    sweep_stale_private_homes(base);
    std::string pattern = std::string(base) + "/" + kPrefix + std::to_string(getpid()) + "-XXXXXX";
    if (!mkdtemp(&pattern[0])) return "";
    char* absolute = realpath(pattern.c_str(), nullptr);
    if (!absolute) {
        rmdir(pattern.c_str());
        return "";
    }
    std::string home = absolute;
    std::free(absolute);
    return home;
}

// Set before main, so nothing the tests start (the GL driver, the program's start-up) reads the
// user's home first. A TMPDIR that is missing or closed gives way to /tmp, as the program's own
// scratch folders do; with neither, the tests run in the home they were given, and say so.
bool set_private_home() {
    const char* tmp = std::getenv("TMPDIR");
    if (tmp && *tmp) private_home = make_home_under(tmp);
    if (private_home.empty()) private_home = make_home_under("/tmp");
    if (private_home.empty()) {
        std::fprintf(stderr, "no private home folder could be made: the tests run in HOME as given\n");
        return false;
    }
    owner = getpid();
    setenv("HOME", private_home.c_str(), 1);
    static const char* const xdg[][2] = {{"XDG_CONFIG_HOME", "/.config"},
                                         {"XDG_CACHE_HOME", "/.cache"},
                                         {"XDG_DATA_HOME", "/.local/share"},
                                         {"XDG_STATE_HOME", "/.local/state"},
                                         // PulseAudio's client otherwise makes a pulse-* folder in TMPDIR
                                         {"XDG_RUNTIME_DIR", ""}};
    for (const auto& row : xdg) setenv(row[0], (private_home + row[1]).c_str(), 1);
    std::atexit(remove_private_home);
    return true;
}

}  // namespace

int sweep_stale_private_homes(const char* base) {
    DIR* dir = opendir(base);
    if (!dir) return 0;
    int removed = 0;
    const size_t prefix = std::strlen(kPrefix);
    while (const struct dirent* e = readdir(dir)) {
        if (std::strncmp(e->d_name, kPrefix, prefix) != 0) continue;
        char* end = nullptr;
        const long pid = std::strtol(e->d_name + prefix, &end, 10);
        if (pid <= 0 || end == e->d_name + prefix || *end != '-') continue;
        // A process that runs (or one of another user, which kill may not reach) keeps its home.
        if (kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
        const std::string path = std::string(base) + "/" + e->d_name;
        struct stat st;
        if (lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid()) continue;
        nftw(path.c_str(), remove_entry, 16, FTW_DEPTH | FTW_PHYS);
        removed++;
    }
    closedir(dir);
    return removed;
}

namespace {
const bool home_set = set_private_home();
}  // namespace
