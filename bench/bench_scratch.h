// The benchmarks' scratch: private folders under the build's own bench folder, so that a run
// writes nowhere outside the build, each removed with all it holds when its owner is done.
#pragma once
#include <cstdlib>
#include <string>

#include "tests/scratch_folder.h"

// The folder of one benchmark, removed when it goes out of scope ("" path when none was made).
class BenchScratch : public ScratchFolder {
  public:
    explicit BenchScratch(const std::string& tag) : ScratchFolder("bench-" + tag, QX_BENCH_SCRATCH) {}
};

// A file in the one folder the whole run shares, for data made once and kept: the folder is made
// at the first call and removed when the program ends; "" when it could not be made.
inline std::string bench_run_file(const std::string& name) {
    static const std::string folder = [] {
        static std::string made;
        made = make_scratch_folder("bench-run", QX_BENCH_SCRATCH);
        std::atexit([] { remove_scratch_folder(made); });
        return made;
    }();
    return folder.empty() ? std::string() : folder + "/" + name;
}
