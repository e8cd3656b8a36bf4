// The sound command: owns the sound settings and the writer of Sun audio and WAVE files. Sizes
// are computed in 64 bits and checked before any file is opened.
#include "export/knot_sound.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/command.h"
#include "core/files.h"
#include "core/output.h"
#include "core/runtime.h"
#include "core/strings.h"
#include "io/byte_order.h"
#include "model/knot_arrays.h"
#include "ui/camera/camera.h"
#include "ui/windows/windows.h"

// Turns the knot into a waveform by walking once around its single component for each cycle of the
// base frequency, and writes the result as an audio file. The sound command either changes the
// shared settings or, when its first word is no option, takes that word as a file name and starts
// the writer. The writer checks knot, length and size, writes the header, then fills one cycle's
// buffer from the sampler and repeats it. A user command may run between cycles and re-enter the
// sound command, so the loop works with local copies of the format and sizes fixed at the start.
static SoundSettings sound_settings;

static bool sound_writing = false;  // a sound command between cycles may not start another file

// At 44100 samples per second these limits give 2205 samples a cycle at 20 Hz and 6 at 8000 Hz, so
// the rounded count the writer divides by cannot be 0.
constexpr double kMinBaseFrequency = 20.0, kMaxBaseFrequency = 8000.0;

// The sample pair at bead parameter t: p = (1 - f) bead(i) + f next(bead i), i = floor t. With the
// view window the pair is p's window position scaled so the window spans -1 .. 1; without it,
// one tenth of p's x and y. Where the view maps p nowhere, left and right are kept as they were.
static void sample_knot(double t, int first, int beads, bool on_screen, float* left, float* right) {
    int i = static_cast<int>(t);
    if (i >= beads) i = beads - 1;
    if (i < 0) i = 0;
    const double f = t - i;
    const int b = first + i;
    const Vec3& a = knot.bead_positions[b];
    const Vec3& c = knot.bead_positions[knot.next_bead[b]];
    const Vec3 p{(1 - f) * a.x + f * c.x, (1 - f) * a.y + f * c.y, (1 - f) * a.z + f * c.z};
    if (on_screen) {
        // A point the view maps nowhere (on the eye's plane) would pan to the corner: the sample
        // keeps the pan of the one before.
        Vec3 s;
        if (!world_to_screen(&s, &p)) return;
        const double w = window_table[0].width, h = window_table[0].height;
        *left = static_cast<float>((s.x - w / 2) * 2 / w);
        *right = static_cast<float>((s.y - h / 2) * 2 / h);
    } else {
        *left = static_cast<float>(0.1 * p.x);
        *right = static_cast<float>(0.1 * p.y);
    }
}

// round(v x 32766), its low 16 bits: values beyond -1 .. 1 wrap around as the format's integers do.
static inline uint16_t sample_short(float v) {
    // 1.0 becomes 32766, while 1.1 becomes 36043, which a player reads as -29493. Non-finite and
    // huge values become 0 first, because converting them to long long would be undefined.
    double x = static_cast<double>(v) * 32766.0;
    if (!std::isfinite(x) || std::fabs(x) > 9.0e18) return 0;
    long long r = static_cast<long long>(x < 0 ? std::ceil(x - 0.5) : std::floor(x + 0.5));
    return static_cast<uint16_t>(static_cast<unsigned long long>(r) & 0xffff);
}

// Builds the header in memory and returns false on a short write. The WAVE branch fills all 44
// bytes, the Sun branch 24, the data offset it stores in its second field. WAVE fields are
// little-endian and Sun fields big-endian.
static bool write_sound_header(FILE* f, int format, uint32_t data_size) {
    unsigned char h[44];
    unsigned char* p = h;
    if (format == 8) {
        auto le32 = [&p](uint32_t v) {
            for (int k = 0; k < 4; k++) *p++ = static_cast<unsigned char>(v >> (8 * k));
        };
        std::memcpy(p, "RIFF", 4), p += 4;
        // The RIFF size counts everything after its own field: the 36 header bytes that remain
        // plus the data.
        le32(36 + data_size);
        std::memcpy(p, "WAVEfmt ", 8), p += 8;
        le32(16);                   // format chunk size
        p = pack_le_u16(p, 1);      // PCM
        p = pack_le_u16(p, 1);      // one channel
        le32(44100);                // samples per second
        le32(88200);                // bytes per second
        p = pack_le_u16(p, 2);      // block align
        p = pack_le_u16(p, 16);     // bits per sample
        std::memcpy(p, "data", 4), p += 4;
        le32(data_size);
    } else {
        std::memcpy(p, ".snd", 4), p += 4;
        p = encode_be_u32(p, 24);
        p = encode_be_u32(p, data_size);
        p = encode_be_u32(p, static_cast<uint32_t>(format));
        p = encode_be_u32(p, static_cast<uint32_t>(sound_settings.sample_rate));
        p = encode_be_u32(p, 2);
    }
    const size_t n = static_cast<size_t>(p - h);
    return std::fwrite(h, 1, n, f) == n;
}

// The knot is sampled samples_per_cycle times per cycle at t = s x beads / samples_per_cycle
// (accumulated); frequency error in cents = 1200 log2(effective / base).
static int write_knot_sound(const char* given, double seconds) {
    SoundSettings& st = sound_settings;
    if (knot.component_count != 1 || knot.bead_count < 1) {
        report_message("!can only sound proper knots");
        return 0;
    }
    if (!(seconds >= 0) || !std::isfinite(seconds)) {
        report_message("!the sound's length must be a number of seconds, 0 or more");
        return 0;
    }
    if (sound_writing) {
        report_message("!a sound file is being written already");
        return 0;
    }
    const double rate = st.sample_rate;
    const int samples_per_cycle = static_cast<int>(std::floor(rate / st.base_frequency + 0.5));
    const double effective = rate / samples_per_cycle;
    const double cents = 1200 * std::log(effective / st.base_frequency) / std::log(2.0);
    print_format("%.2fHz base, %d samples per cycle, %.2fHz effective freq (%.1f cents error)\n", st.base_frequency,
                 samples_per_cycle, effective, cents);
    const double total = seconds * rate;
    const int frame_bytes = st.float_samples ? 8 : 4;
    if (frame_bytes * total > 2e9) {
        report_message("!File size would exceed 2 Gbyte, aborting...");
        return 0;
    }
    const long long cycles = static_cast<long long>(std::floor(total / samples_per_cycle + 0.5));
    const long long data_size = cycles * samples_per_cycle * frame_bytes;
    print_format("%lld cycles, %.3f seconds, %.2f megabytes (%.2f).\n", cycles,
                 static_cast<double>(cycles) * samples_per_cycle / rate, (data_size + 24) / 1e6,
                 frame_bytes * total / 1e6);
    if (st.max_megabytes * 1e6 < static_cast<double>(data_size + 24)) {
        report_formatted_double("!File size would exceed %.1f megabytes, aborting...", st.max_megabytes);
        print_text("You can increase maximum file size with command `sound maxmegs <N>' where <N> is the maximum "
                   "file size in megabytes.\n");
        return 0;
    }
    const int format = st.format;
    std::string name = given;
    const char* suffix = format == 8 ? ".wav" : ".au";
    if (!has_suffix_nocase(suffix, name.c_str())) name += suffix;
    FILE* f = nullptr;
    if (!open_file_on_search_path(name.c_str(), "wb", &f) || !f) return 0;
    // Sun audio holds D bytes of stereo frames; the WAVE file one 16-bit value a sample.
    const long long written_size = format == 8 ? 2 * cycles * samples_per_cycle : data_size;
    bool ok = write_sound_header(f, format, static_cast<uint32_t>(written_size));
    const bool on_screen = graphics_enabled && window_table[0].open && window_table[0].width > 0 &&
                           window_table[0].height > 0;
    std::vector<unsigned char> cycle_bytes(static_cast<size_t>(samples_per_cycle) * 8);
    sound_writing = true;
    bool knot_lost = false;
    // Between commands nothing can change the knot or the view (one thread, no events during the
    // loop), so a cycle's bytes are computed once and written again until the command runs.
    size_t cycle_length = 0;
    for (long long c = 0; c < cycles && ok; c++) {
        if (cycle_length == 0) {
            unsigned char* p = cycle_bytes.data();
            knot_lost = knot_lost || knot.component_count != 1 || knot.bead_count < 1;
            const int first = knot_lost ? 0 : knot.component_table[0].first_bead;
            const int beads = knot_lost ? 0 : knot.component_table[0].last_bead - first + 1;
            const double step = static_cast<double>(beads) / samples_per_cycle;
            double t = 0;
            float left = 0, right = 0;
            for (int s = 0; s < samples_per_cycle; s++, t += step) {
                if (!knot_lost) sample_knot(t, first, beads, on_screen, &left, &right);
                if (format == 6) {
                    p = encode_be_f32(p, left);
                    p = encode_be_f32(p, right);
                } else if (format == 8) {
                    p = pack_le_u16(p, sample_short(right));
                } else {
                    p = encode_be_u16(p, sample_short(left));
                    p = encode_be_u16(p, sample_short(right));
                }
            }
            cycle_length = static_cast<size_t>(p - cycle_bytes.data());
        }
        ok = std::fwrite(cycle_bytes.data(), 1, cycle_length, f) == cycle_length;
        if (st.has_command && c % st.command_period == st.command_period - 1) {
            std::vector<char> line(st.command.begin(), st.command.end());
            line.push_back('\0');
            execute_command_line(line.data());
            cycle_length = 0;
            if (!knot_lost && (knot.component_count != 1 || knot.bead_count < 1)) {
                report_message("!the sound command left no single-component knot: the rest is silence");
                knot_lost = true;
            }
        }
    }
    sound_writing = false;
    if (!close_file(f)) return 0;
    if (!ok) {
        report_formatted_string("!error writing file `%s'", name.c_str());
        return 0;
    }
    print_formatted_string("Sound data written to file `%s' as ", name.c_str());
    print_text(format == 6 ? "32-bit floats.\n" : format == 8 ? "16-bit shorts (mono).\n" : "16-bit shorts.\n");
    return 1;
}

// The value arrays are indexed one lower than argv: the word in argv[2] has its number in
// doubles[1] and its type in types[1]. Refused input is reported and leaves the setting as it was;
// the return value is 1 either way.
static int sound_command(char argv[][kWordSize], int* ints, double* doubles, unsigned char* types, int argc) {
    SoundSettings& st = sound_settings;
    if (argc == 0) {
        if (st.has_command)
            print_format("sound command \"%s\" %d\n", st.command.c_str(), st.command_period);
        else
            print_text("sound command none\n");
        return 1;
    }
    if (argc == 1 || argc > 3) return 1;
    const char* word = argv[1];
    if (std::strcmp(word, "base") == 0) {
        const double f = doubles[1];
        if (!(f >= kMinBaseFrequency && f <= kMaxBaseFrequency)) {
            char text[200];
            std::snprintf(text, sizeof text,
                          "!Frequency of %.2fHz is outside of acceptable range (from %.0f to %.0f Hz).", f,
                          kMinBaseFrequency, kMaxBaseFrequency);
            report_message(text);
            return 1;
        }
        st.base_frequency = f;
        print_formatted_double("Base frequency set to %.2fHz.\n", f);
    } else if (std::strncmp(word, "command", 4) == 0) {
        // Checked before anything is stored, so a bad period leaves the old command in place. The
        // writer takes a remainder by the period, so it must never be 0. Without a third argument
        // the previous period stays.
        if (argc == 3 && (types[2] != ARG_INT || ints[2] < 1)) {
            report_message("!the sound command's period must be a whole number of cycles, 1 or more");
            return 1;
        }
        if (match_abbrev(argv[2], "none")) {
            st.has_command = false;
            st.command.clear();
        } else {
            st.has_command = true;
            st.command = argv[2];
        }
        if (argc == 3) st.command_period = ints[2];
    } else if (std::strncmp(word, "format", 4) == 0) {
        const char* name = argv[2];
        if (match_abbrev(name, "float")) {
            // Both fields must change together: the writer takes its size estimate from
            // float_samples and its sample layout from format.
            st.format = 6, st.float_samples = true;
        } else if (match_abbrev(name, "short")) {
            st.format = 3, st.float_samples = false;
        } else if (match_abbrev(name, "wav1")) {
            st.format = 8, st.float_samples = false;
        } else {
            report_formatted_string("!Unknown format `%s', choose from (float | short | wav).\n", name);
        }
    } else if (std::strncmp(word, "maxmegs", 4) == 0) {
        st.max_megabytes = doubles[1];
    } else if (types[1] == ARG_TEXT) {
        report_message("!the sound's length must be a number of seconds, 0 or more");
    } else {
        write_knot_sound(word, doubles[1]);
    }
    return 1;
}

void register_sound_commands() { register_command("sound", sound_command); }
