// Every gtest process (unit, allocation and graphics tests) runs with a home of its own, as the
// black-box and script tests give each run of the program: the preferences folder, the record of
// temporary folders, the GL driver's shader cache and whatever else goes to HOME or the XDG folders
// land in a scratch folder that is removed when the process ends, never in the user's home (nor do
// the user's preferences reach the tests).
#include <ftw.h>
#include <limits.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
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

// A scratch folder under base, by its absolute path (a test that changes the working folder must
// not take the home with it); empty when none can be made there.
std::string make_home_under(const char* base) {
    std::string pattern = std::string(base) + "/qx-home-XXXXXX";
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
                                         {"XDG_STATE_HOME", "/.local/state"}};
    for (const auto& row : xdg) setenv(row[0], (private_home + row[1]).c_str(), 1);
    std::atexit(remove_private_home);
    return true;
}

const bool home_set = set_private_home();

}  // namespace
