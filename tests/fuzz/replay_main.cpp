// Runs a fuzz target once on each kept input, as libFuzzer's replay does (-runs=0 -max_len=4096):
// the sanitizer build replays the seeds and regression inputs with its own compiler, so CI needs
// no clang build for them. scripts/fuzz.sh builds the real libFuzzer targets to fuzz.
// Usage: fuzz_replay_KIND FILE_OR_FOLDER...   (a folder: every regular file in it, in name order)
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {
constexpr size_t kMaxLength = 4096;  // fuzz.sh's -max_len: longer inputs are cut there too

std::vector<std::string> inputs_of(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return {};
    if (!S_ISDIR(st.st_mode)) return {path};
    std::vector<std::string> files;
    if (DIR* d = opendir(path.c_str())) {
        while (dirent* e = readdir(d)) {
            std::string file = path + "/" + e->d_name;
            if (e->d_name[0] != '.' && stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode)) files.push_back(file);
        }
        closedir(d);
    }
    std::sort(files.begin(), files.end());
    return files;
}
}  // namespace

int main(int argc, char** argv) {
    int count = 0;
    for (int i = 1; i < argc; i++) {
        for (const std::string& file : inputs_of(argv[i])) {
            std::vector<uint8_t> bytes;
            bytes.reserve(kMaxLength);  // an empty input still comes at a real address, as from libFuzzer
            if (FILE* f = std::fopen(file.c_str(), "rb")) {
                int c;
                while (bytes.size() < kMaxLength && (c = std::fgetc(f)) != EOF) bytes.push_back(static_cast<uint8_t>(c));
                std::fclose(f);
            } else {
                std::fprintf(stderr, "cannot read %s\n", file.c_str());
                return 1;
            }
            std::fprintf(stderr, "input %s\n", file.c_str());
            LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
            count++;
        }
    }
    std::fprintf(stderr, "replayed %d inputs\n", count);
    return count > 0 ? 0 : 1;
}
