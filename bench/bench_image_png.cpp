// PNG writing of a 1280 x 1024 view: our encoder against netpbm's pnmtopng on the PPM of the same
// picture, in the same run (pnmtopng is skipped when it is not installed). The picture is a view
// of shaded tubes on a plain background, or the PPM named by QX_BENCH_VIEW_PPM (an imgout of a
// real view). Aim: the encoder within about 1.5 times pnmtopng.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "bench/bench_scratch.h"
#include "export/image_encoders.h"
#include "export/image_files.h"

namespace {

const int kWidth = 1280, kHeight = 1024;

// Shaded rings drawn in software: large flat areas and smooth gradients, like a knot view.
std::vector<unsigned char> synthetic_view(int* w, int* h) {
    *w = kWidth;
    *h = kHeight;
    std::vector<unsigned char> rgb(static_cast<size_t>(kWidth) * kHeight * 3);
    for (int y = 0; y < kHeight; y++)
        for (int x = 0; x < kWidth; x++) {
            unsigned char* p = &rgb[3 * (static_cast<size_t>(y) * kWidth + x)];
            p[0] = 10, p[1] = 6, p[2] = 0;
            for (int k = 0; k < 3; k++) {
                double cx = 640 + 220 * std::cos(k * 2.094), cy = 512 + 220 * std::sin(k * 2.094);
                double r = std::hypot(x - cx, y - cy), d = std::fabs(r - 250);
                if (d < 40) {
                    double shade = std::sqrt(1 - (d / 40) * (d / 40));
                    p[0] = static_cast<unsigned char>(255 * shade);
                    p[1] = static_cast<unsigned char>(200 * shade * shade);
                    p[2] = static_cast<unsigned char>(60 * shade);
                }
            }
        }
    return rgb;
}

std::vector<unsigned char> the_view(int* w, int* h) {
    const char* path = std::getenv("QX_BENCH_VIEW_PPM");
    if (path) {
        if (FILE* f = std::fopen(path, "rb")) {
            int maxval = 0;
            if (std::fscanf(f, "P6 %d %d %d", w, h, &maxval) == 3 && maxval == 255 && std::fgetc(f) != EOF) {
                std::vector<unsigned char> rgb(static_cast<size_t>(*w) * *h * 3);
                bool ok = std::fread(rgb.data(), 1, rgb.size(), f) == rgb.size();
                std::fclose(f);
                if (ok) return rgb;
            } else {
                std::fclose(f);
            }
        }
    }
    return synthetic_view(w, h);
}

void BM_EncoderPng(benchmark::State& state) {
    int w, h;
    std::vector<unsigned char> rgb = the_view(&w, &h);
    auto encoder = make_image_encoder(IMAGE_PNG, jpeg_quality);
    for (auto _ : state) {
        FILE* f = std::fopen("/dev/null", "wb");
        benchmark::DoNotOptimize(encoder->encode(f, rgb.data(), w, h));
        std::fclose(f);
    }
    state.SetLabel(std::to_string(w) + "x" + std::to_string(h));
}
BENCHMARK(BM_EncoderPng)->Unit(benchmark::kMillisecond);

void BM_PnmtopngSameView(benchmark::State& state) {
    int w, h;
    std::vector<unsigned char> rgb = the_view(&w, &h);
    const BenchScratch scratch("view");
    const std::string ppm = scratch / "view.ppm";
    FILE* f = scratch.path().empty() ? nullptr : std::fopen(ppm.c_str(), "wb");
    if (!f) {
        state.SkipWithError("no scratch file");
        return;
    }
    std::fprintf(f, "P6\n%d %d\n255\n", w, h);
    std::fwrite(rgb.data(), 1, rgb.size(), f);
    std::fclose(f);
    for (auto _ : state) {
        std::fflush(nullptr);  // the child must not write the parent's buffered output again
        pid_t pid = fork();
        if (pid == 0) {
            // The child's output goes to /dev/null; only the conversion is timed.
            std::freopen("/dev/null", "wb", stdout);
            std::freopen("/dev/null", "wb", stderr);
            execlp("pnmtopng", "pnmtopng", ppm.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("pnmtopng not available");
            break;
        }
    }
}
BENCHMARK(BM_PnmtopngSameView)->Unit(benchmark::kMillisecond);

}  // namespace
