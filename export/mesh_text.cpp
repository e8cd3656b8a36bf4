// The number formatter and buffer of the mesh writers: "%f" text made fast for the common range,
// with the C library's own formatting wherever the fast way could round differently.
#include "export/mesh_text.h"

#include <cmath>
#include <cstring>

// Fast path: for |v| < 1e6, v * 1e6 is within a quarter unit of the last place of the exact
// product, so rounding it to an integer agrees with "%f"'s rounding of the exact value unless the
// fraction lies near one half; those, and everything larger or not finite, go through snprintf.
int format_mesh_number(char* out, double v) {
    double scaled = v * 1e6;
    if (std::fabs(v) < 1e6) {
        double whole = std::floor(scaled);
        double frac = scaled - whole;
        if (std::fabs(frac - 0.5) > 1e-3) {
            long long units = static_cast<long long>(whole) + (frac > 0.5 ? 1 : 0);
            bool negative = units < 0;
            unsigned long long a = static_cast<unsigned long long>(negative ? -units : units);
            char digits[24];
            int n = 0;
            do {
                digits[n++] = static_cast<char>('0' + a % 10);
                a /= 10;
            } while (a > 0 || n < 7);
            int k = 0;
            if (negative) out[k++] = '-';
            for (int i = n - 1; i >= 6; i--) out[k++] = digits[i];
            out[k++] = '.';
            for (int i = 5; i >= 0; i--) out[k++] = digits[i];
            out[k] = 0;
            return k;
        }
    }
    int n = std::snprintf(out, kMeshNumberRoom, "%f", v);
    if (n > 0 && out[0] == '-' && std::strspn(out + 1, "0.") == static_cast<size_t>(n - 1)) {
        std::memmove(out, out + 1, static_cast<size_t>(n));
        n--;
    }
    return n;
}

void MeshText::flush() {
    if (buffer_.empty()) return;
    if (file_) std::fwrite(buffer_.data(), 1, buffer_.size(), file_);
    else if (stream_) stream_->write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
    buffer_.clear();
}
