// The scratch folders of the C++ tests: made under TMPDIR (else /tmp), as the program's own, and
// removed with all they hold when the test is done with them, also when a failed assertion left
// the test early.
#pragma once
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

// TMPDIR when it names a folder this process may write in, else /tmp.
inline std::string scratch_base() {
    const char* tmp = std::getenv("TMPDIR");
    struct stat st;
    if (tmp && *tmp && stat(tmp, &st) == 0 && S_ISDIR(st.st_mode) && access(tmp, W_OK | X_OK) == 0) return tmp;
    return "/tmp";
}

// A new private folder qx-TAG-XXXXXX under base (the benchmarks give their build folder), or ""
// when none can be made. The caller removes it (remove_scratch_folder); a ScratchFolder does so by
// itself.
inline std::string make_scratch_folder(const std::string& tag, const std::string& base = scratch_base()) {
    std::string pattern = base + "/qx-" + tag + "-XXXXXX";
    return mkdtemp(&pattern[0]) ? pattern : std::string();
}

inline void remove_scratch_folder(const std::string& path) {
    std::error_code ec;
    if (!path.empty()) std::filesystem::remove_all(path, ec);
}

// Owns a folder of make_scratch_folder for its lifetime: a member of a fixture, or a local of the
// test body.
class ScratchFolder {
  public:
    explicit ScratchFolder(const std::string& tag, const std::string& base = scratch_base())
        : path_(make_scratch_folder(tag, base)) {}
    ~ScratchFolder() { remove_scratch_folder(path_); }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // "" when the folder could not be made.
    const std::string& path() const { return path_; }
    // The path of an entry of the folder.
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};
