// Finding the home folder: the candidates in order, the versions-file check that ties a home
// folder to this build, and the search lists built from the folder once it is accepted.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "core/files.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/runtime.h"

#ifndef QX_SOURCE_HOME
#define QX_SOURCE_HOME ""
#endif
#ifndef QX_BUILD_HELPER_DIR
#define QX_BUILD_HELPER_DIR ""
#endif


static std::string versions_file_name(const std::string& folder) {
    std::string suffix = "-" + std::to_string(kHomeBuildNumber);
    if (folder == ".") return "resource/QXversions" + suffix + ".txt";
    return folder + "/resource/QXversions" + suffix + ".txt";
}

int check_versions_file(FILE* stream) {
    int version = 0, oldest_build = 0;
    if (!stream || std::fscanf(stream, "%d %d", &version, &oldest_build) != 2) {
        std::printf("\n **** Badly formed versions file!\n");
        return 1;
    }
    if (version >= kRequiredDistribution) {
        if (oldest_build <= kHomeBuildNumber) return 0;
        std::printf("\n **** Your Quixoran executable is out of date,\n");
        std::printf(" **** your version is build #%d, the distribution needs at least build #%d.\n", kHomeBuildNumber,
                    oldest_build);
        return 1;
    }
    std::printf("\n **** Your Quixoran distribution is out of date, \n");
    std::printf(" **** your version is %d, Quixoran needs %d.\n", version, kRequiredDistribution);
    std::printf("\n      Found Quixoran home at `%s',\n      perhaps this is not the correct location?\n",
                home_dir.c_str());
    std::printf("      Try setting/unsetting the QUIXORAN_HOME environment variable,\n"
                "      or set it to the correct location.\n");
    std::printf("      If you haven't updated your installation for a while, try\n");
    std::printf("      downloading a new version from the download site.\n");
    return 1;
}

int try_home(const char* folder) {
    if (!folder) return 0;
    std::string f = folder;
    if (params.Debug) std::printf("\nTrying to find %s home at >%s<\nby looking for >", program_name.c_str(), folder);
    std::string name = versions_file_name(f);
    if (params.Debug) std::printf("%s<   ", name.c_str());
    FILE* stream = name.size() < 1022 ? open_regular_file(name, "r") : nullptr;
    if (!stream) {
        if (params.Debug) std::printf("Not there.\n");
        return 0;
    }
    if (params.Debug) std::printf("Got it!\n");
    home_dir = f;
    resource_dir = f + "/resource";
    int rejected = check_versions_file(stream);
    std::fclose(stream);
    std::fflush(stdout);
    return rejected ? -1 : 1;
}

static bool is_directory(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Paths already resolved in this run (each result is its own resolution too): the start-up asks
// for the same few folders several times, and each realpath reads a link per path component.
static std::vector<std::pair<std::string, std::string>> resolved_paths;

static void remember_resolution(const std::string& path, const std::string& real) {
    resolved_paths.emplace_back(path, real);
    if (real != path) resolved_paths.emplace_back(real, real);
}

static const std::string* known_resolution(const std::string& path) {
    for (const auto& r : resolved_paths)
        if (r.first == path) return &r.second;
    return nullptr;
}

// The folder that holds the running executable, from the kernel's link to it: a path the kernel
// gives with every link already followed. Read once.
static const std::string& executable_folder() {
    static std::string folder;
    static bool read = false;
    if (read) return folder;
    read = true;
    std::vector<char> buf(PATH_MAX + 1);
    ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size() - 1);
    if (n <= 0) return folder;
    std::string exe(buf.data(), static_cast<size_t>(n));
    size_t slash = exe.rfind('/');
    if (slash != std::string::npos) folder = exe.substr(0, slash);
    if (!folder.empty()) remember_resolution(folder, folder);
    return folder;
}

// As realpath, the path itself when it cannot be resolved (a folder that does not exist).
static std::string canonical(const std::string& path) {
    if (const std::string* known = known_resolution(path)) return *known;
    char* real = realpath(path.c_str(), nullptr);
    if (!real) return path;
    std::string r = real;
    std::free(real);
    remember_resolution(path, r);
    return r;
}

// canonical(base + "/" + rest) for a base that is already resolved: only the components of rest
// are read. Where one of them is a link, realpath takes the whole path as before.
static std::string canonical_below(const std::string& base, const std::string& rest) {
    std::string whole = base + "/" + rest;
    if (const std::string* known = known_resolution(whole)) return *known;
    std::string at = base;
    size_t start = 0;
    while (start <= rest.size()) {
        size_t slash = rest.find('/', start);
        std::string part = rest.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        start = slash == std::string::npos ? rest.size() + 1 : slash + 1;
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            size_t up = at.rfind('/');
            at = up == 0 || up == std::string::npos ? "/" : at.substr(0, up);
            continue;
        }
        std::string next = at == "/" ? "/" + part : at + "/" + part;
        char target[2];
        if (readlink(next.c_str(), target, sizeof target) >= 0) return canonical(whole);  // a link
        if (errno == ENOENT || errno == ENOTDIR) return whole;                             // realpath fails here
        if (errno != EINVAL) return canonical(whole);
        at = next;
    }
    remember_resolution(whole, at);
    return at;
}

std::string resolved_path(const char* path) {
    if (!path || !*path) return "";
    char* real = nullptr;
    if (path[0] == '/') {
        if (const std::string* known = known_resolution(path)) return *known;
        real = realpath(path, nullptr);
        if (!real) return "";
        std::string r = real;
        std::free(real);
        remember_resolution(path, r);
        return r;
    }
    // A relative path depends on the working folder, which may change: not remembered.
    real = realpath(path, nullptr);
    std::string r = real ? real : "";
    std::free(real);
    return r;
}

// The helpers are machine code, so they live with the executable, never in the home folder: a
// build writes them beside the program, an install into libexec. The build folder comes last so
// that test programs built in a subfolder of it find the helpers too.
static const std::vector<std::string>& helper_folders() {
    static std::vector<std::string> folders;
    static bool found = false;
    if (found) return folders;
    found = true;
    std::vector<std::string> candidates;
    const std::string& exe_dir = executable_folder();
    if (!exe_dir.empty()) {
        candidates.push_back(canonical_below(exe_dir, "../libexec/quixoran"));
        candidates.push_back(exe_dir);
    }
    if (QX_BUILD_HELPER_DIR[0]) candidates.push_back(canonical(QX_BUILD_HELPER_DIR));
    for (const std::string& c : candidates) {
        bool seen = false;
        for (const std::string& h : folders) seen = seen || h == c;
        if (!seen && is_directory(c)) folders.push_back(c);
    }
    return folders;
}

std::string helper_program_path(const std::string& name) {
    for (const std::string& folder : helper_folders()) {
        std::string path = folder + "/" + name;
        if (access(path.c_str(), X_OK) == 0) return path;
    }
    const std::vector<std::string>& folders = helper_folders();
    return (folders.empty() ? resource_dir + "/generic" : folders.front()) + "/" + name;
}

static void build_search_lists() {
    const char* env_path = std::getenv("QUIXORAN_PATH");
    std::string p;
    if (env_path) {
        p = env_path;
    } else {
        const std::string& h = home_dir;
        p = h + "/basic|" + h + "/special|" + h + "/demos|" + h + "/utilities|" + h + "/tables";
    }
    if (params.Debug) std::printf("Found path: >.|%s<\n", p.c_str());
    find_scratch_directory();
    add_search_dirs(p.c_str(), "r");
    std::string exec;
    for (const std::string& h : helper_folders()) exec += h + "|";
    exec += resource_dir + "/generic";
    add_search_dirs(exec.c_str(), "x");
    const char* system_plugins = "/usr/local/lib/quixoran/plugins";
    if (is_directory(system_plugins)) add_search_dirs(system_plugins, "x");
    if (const char* home = std::getenv("HOME")) {
        std::string user_plugins = std::string(home) + "/.local/lib/quixoran/plugins";
        if (is_directory(user_plugins)) add_search_dirs(user_plugins.c_str(), "x");
        std::string user_data = std::string(home) + "/.local/share/quixoran";
        if (is_directory(user_data)) add_search_dirs(user_data.c_str(), "r");
    }
    // The working directory comes first in the read and write lists. It is never searched for
    // programs: a folder someone else filled would otherwise choose what runs as the user.
    add_search_dirs(".", "w");
    add_search_dirs(".", "r");
}

int find_Quixoran_home() {
    const char* env_home = std::getenv("QUIXORAN_HOME");
    if (params.Debug) {
        std::printf(">>> find_Quixoran_home()\n");
        std::printf("Looking for %s home directory.\n", program_name.c_str());
        if (env_home)
            std::printf("QUIXORAN_HOME environment variable set to `%s'.\n", env_home);
        else
            std::printf("QUIXORAN_HOME environment variable not set.\n");
    }
    struct Candidate {
        std::string folder;
        const char* found_text;
    };
    std::vector<Candidate> candidates;
    std::vector<std::string> rejections;
    if (env_home)
        candidates.push_back({env_home, "*** found home at QUIXORAN_HOME\n"});
    else
        rejections.push_back("QUIXORAN_HOME is not set");
    const std::string& exe_dir = executable_folder();
    if (!exe_dir.empty()) {
        candidates.push_back({canonical_below(exe_dir, "../share/quixoran"), "*** found home in the installation\n"});
        candidates.push_back({canonical_below(exe_dir, "../home"), "*** found home beside the build\n"});
    } else {
        rejections.push_back("the executable's own path is unknown");
    }
    if (QX_SOURCE_HOME[0]) candidates.push_back({canonical(QX_SOURCE_HOME), "*** found home in the source tree\n"});

    bool accepted = false;
    std::vector<std::string> tried;
    for (const Candidate& c : candidates) {
        bool seen = false;
        for (const std::string& t : tried) seen = seen || t == c.folder;
        if (seen) continue;
        tried.push_back(c.folder);
        int r = try_home(c.folder.c_str());
        if (r == 1) {
            if (params.Debug) std::printf("%s", c.found_text);
            accepted = true;
            break;
        }
        if (r < 0) {
            // A versions file that rejects this build ends the search: the messages said why.
            std::fflush(stdout);
            return 0;
        }
        rejections.push_back("`" + c.folder + "' holds no " + versions_file_name("."));
    }
    if (!accepted) {
        std::printf("Looked for the %s home folder:\n", program_name.c_str());
        for (const std::string& why : rejections) std::printf("   %s\n", why.c_str());
        std::fflush(stdout);
        report_format("!Can't find %s home, things will not work!", program_name.c_str());
        std::printf("You might need to specify a QUIXORAN_HOME environment variable,\n"
                    "or install the %s distribution if you haven't already.\n",
                    program_name.c_str());
        std::printf("Rerun %s with the -debug flag to see where %s\nlooks for its home.\n", program_name.c_str(),
                    program_name.c_str());
        std::fflush(stdout);
        return 0;
    }
    if (params.Debug) std::printf("Found home: >%s<\nresource directory: >%s<\n", home_dir.c_str(), resource_dir.c_str());
    build_search_lists();
    std::fflush(stdout);
    return 1;
}
