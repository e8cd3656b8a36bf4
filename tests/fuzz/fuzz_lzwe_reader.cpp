// libFuzzer target: arbitrary bytes as an LZWE file, through the header checks and the decoder.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "core/parameters.h"
#include "io/lzw.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (set_default_parameters(), params.silent = 1, true);
    (void)quiet;
    // The reader takes a path: an anonymous memory file gives one without touching the disk.
    int fd = memfd_create("lzwe", 0);
    if (fd < 0) return 0;
    size_t done = 0;
    while (done < size) {
        ssize_t n = write(fd, data + done, size - done);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    int count = -1;
    uint8_t* out = read_lzwe_file(path.c_str(), &count, false);
    if (out) {
        // A decoded buffer holds exactly the size the header claims.
        if (count < 0 || count > kLzweMaxUncompressed) __builtin_trap();
        delete[] out;
    }
    close(fd);
    return 0;
}
