// Spatial sound with OpenAL (openal-soft): owns the source records, the listener state and the oal
// command. Attached sources follow their beads once per relaxation step, carrying the bead's
// velocity, so the library gives distance attenuation and the Doppler shift.
#include "interop/openal_sound.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <GL/freeglut.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/clock.h"
#include "core/command.h"
#include "core/files.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/platform/runtime_library.h"
#include "core/random.h"
#include "core/reset.h"
#include "core/runtime.h"
#include "core/strings.h"
#include "core/switches.h"
#include "model/knot_arrays.h"
#include "model/view_matrix.h"

// Plays looping sounds through OpenAL from a table of source records that the `oal` command fills
// in word by word. `wav`, `position` and `attach` only prepare a record; `on` reads the file,
// makes the buffer and source and starts them, so it comes after `init` and `wav`. From then on
// the relaxation step moves attached sources, and a GLUT timer keeps fades running between steps.
// The selected source, the flags for the next `on`, the velocity settings and the listener's axes
// are shared by these paths. Closing releases the library objects but keeps the records, so a
// source can be turned on again after another `init`.
bool oal_initialised = false;
// oal_active and oal_initialised are set and cleared together by oal_init and oal_close. While
// oal_persistent is set, oal_close refuses to work, which also keeps the sound alive through a
// program reset.
static bool oal_active = false, oal_persistent = false, oal_listener_follows_view = false, oal_reverse = false;
// Negative defaults mean "off": a fade duration below zero gives the full gain at once, and a
// velocity limit that is not above zero leaves velocities unlimited.
static double oal_start_delay = 0, oal_fade_duration = -108, oal_velocity_multiplier = 1, oal_velocity_limit = -1.08;
// oal_current is an index into oal_sources, or -1 while the listener is selected, so it must be
// tested before it is used as an index.
static int oal_max_sources = 64, oal_sources_on = 0, oal_current = -1;

static std::vector<OalSource> oal_sources;  // empty until the first oal command
static int oal_next_flags = 0;              // the flags the next `on' stores (8 after attach)
// The viewing direction in the first three numbers, the up vector in the last three, as
// AL_ORIENTATION expects them. It mirrors what the library was last given, so unchanged axes need
// not be sent again.
static float listener_at_up[6] = {0, 0, -1, 0, 1, 0};
static ALCdevice* oal_device = nullptr;
static ALCcontext* oal_context = nullptr;
static const char* const kNotInitialised = "!OpenAL not initialized, use the command `oal init'";

// OpenAL is opened by the first `oal init'; every call below comes after it.
#define OPENAL_FUNCTIONS(X)                                                                         \
    X(alBufferData) X(alDeleteBuffers) X(alDeleteSources) X(alDopplerFactor) X(alDopplerVelocity)    \
    X(alGenBuffers) X(alGenSources) X(alGetError) X(alGetListener3f) X(alListener3f) X(alListenerfv) \
    X(alSourcePlay) X(alSourceStop) X(alSourcef) X(alSourcefv) X(alSourcei) X(alcCloseDevice)        \
    X(alcCreateContext) X(alcDestroyContext) X(alcMakeContextCurrent) X(alcOpenDevice)
// The library functions are reached through the table `al`, which is usable only after al_loaded()
// has succeeded. Code that can run before `oal init` therefore tests oal_initialised, or a
// record's `on`, before it calls through the table.
QX_RUNTIME_API(al, OPENAL_FUNCTIONS, "libopenal.so.1", "spatial sound")

static void reset_settings() {
    oal_start_delay = 0;
    oal_fade_duration = -108;
    oal_velocity_multiplier = 1;
    oal_velocity_limit = -1.08;
}

// Drops the records without touching OpenAL, so playing sources must be stopped first or their
// library names are lost with the records.
static void free_source_records() { oal_sources.clear(); }

// ---- WAV files. RIFF, size, WAVE, "fmt ", its length, a 16-byte PCM format record, then at once
// "data" and its length; all little-endian. Nothing is skipped, so other layouts are refused.

static bool read_tag(FILE* f, char tag[5]) {
    // The fifth byte ends the string, so that the callers can compare the four characters with
    // strcmp.
    tag[4] = 0;
    return std::fread(tag, 1, 4, f) == 4;
}
// Takes 2 or 4 bytes, lowest first; with 2, the upper two stay zero. The bytes 44 AC 00 00 (hex)
// give 68 + 172 * 256 = 44100. On a short read *out keeps its old value.
static bool read_le(FILE* f, int bytes, uint32_t* out) {
    uint8_t b[4] = {0, 0, 0, 0};
    if (std::fread(b, 1, bytes, f) != static_cast<size_t>(bytes)) return false;
    *out = b[0] | (b[1] << 8) | (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24);
    return true;
}

// Each condition in the chain reads the next header fields as it tests them, so the order of the
// branches is the order of the bytes and cannot be changed freely. The first failure reports and
// skips the rest, and every path after a successful open reaches the fclose at the end. The
// outputs are set only on success, apart from data, which may be left emptied.
int read_wav_file(const char* name, int* format, std::vector<uint8_t>* data, int* size, int* frequency) {
    FILE* f = nullptr;
    if (!open_file_on_search_path(name, "rb", &f) || !f) {
        // The `wav` word opens a file before it stores its name, so through `oal on` this is
        // reached only when that file can no longer be opened.
        report_message("!impossible situation #7237645");
        return 0;
    }
    // The size is taken first because the lengths stated in the header are checked against it
    // before they are used.
    std::fseek(f, 0, SEEK_END);
    long file_size = std::ftell(f);
    std::fseek(f, 0, SEEK_SET);
    char tag[5];
    uint32_t riff_size = 0, fmt_length = 0, format_tag = 0, channels = 0, rate = 0, byte_rate = 0, align = 0,
             bits = 0, data_length = 0;
    // Stays 0 unless the last branch has read all the samples, so each reporting branch returns
    // failure without setting anything.
    int ok = 0;
    if (!read_tag(f, tag) || std::strcmp(tag, "RIFF")) {
        report_formatted_string("!`%s' is not a RIFF file", name);
    } else if (!read_le(f, 4, &riff_size) || !read_tag(f, tag) || std::strcmp(tag, "WAVE")) {
        report_formatted_string("!`%s' is not a WAVE file", name);
    } else if (!read_tag(f, tag) || std::strcmp(tag, "fmt ")) {
        report_formatted_string("!`%s' is missing fmt tag", name);
    } else if (!read_le(f, 4, &fmt_length) || fmt_length < 16 || fmt_length > 100000000u ||
               fmt_length > static_cast<uint64_t>(file_size)) {
        // The length is only checked for plausibility, never used to skip. A format record of 18
        // bytes passes here, but its two extra bytes then stand where the "data" tag is expected
        // and the file is refused in the next branch.
        report_formatted_int("!absurd value of `%d' for chunk length", static_cast<int>(fmt_length));
    } else if (!read_le(f, 2, &format_tag) || !read_le(f, 2, &channels) || !read_le(f, 4, &rate) ||
               !read_le(f, 4, &byte_rate) || !read_le(f, 2, &align) || !read_le(f, 2, &bits) ||
               !read_tag(f, tag) || std::strcmp(tag, "data")) {
        report_formatted_string("!`%s' is missing data tag", name);
    } else if (format_tag != 1 || channels != 1 || bits != 16) {
        char text[400];
        std::snprintf(text, sizeof text,
                      "!can only read format 1, 1-channel, 16-bit PCM, `%.200s' is format %u, %u-channel %u-bit", name,
                      format_tag, channels, bits);
        report_message(text);
    } else if (!read_le(f, 4, &data_length) ||
               static_cast<uint64_t>(data_length) > static_cast<uint64_t>(file_size - std::ftell(f))) {
        report_formatted_string("!`%s' says its samples go beyond the end of the file", name);
    } else {
        // The vector is sized only after the length has been found to fit in the rest of the file,
        // so a false header cannot cause a huge allocation. A length of 0 is accepted and gives an
        // empty sample block.
        data->assign(data_length, 0);
        if (data_length && std::fread(data->data(), 1, data_length, f) != data_length) {
            report_formatted_string("!`%s' says its samples go beyond the end of the file", name);
            data->clear();
        } else {
            *format = AL_FORMAT_MONO16;
            *size = static_cast<int>(data_length);
            *frequency = static_cast<int>(rate);
            ok = 1;
            // The length in seconds is bytes / 2 / rate, as a mono sample takes two bytes: 88200
            // bytes at 44100 Hz last 1 s. A rate of 0 prints 0 instead of dividing.
            if (params.Debug)
                std::printf("WAV `%s': %u bytes of samples, %u Hz, %u bytes/s, %.3f s\n", name, data_length, rate,
                            byte_rate, rate ? data_length / 2.0 / rate : 0.0);
        }
    }
    std::fclose(f);
    return ok;
}

// ---- Gains, pitches and the listener.

// Linear fade-in: 0 at fade start, the target at fade end, the target after (and at once for a
// negative or empty fade).
double faded_gain(double target, double fade_start, double fade_end, double now) {
    // The second test also keeps the division below from having a zero divisor.
    if (now >= fade_end || fade_end <= fade_start) return target;
    // With target 1, start 10 and end 14, time 11 gives 1 * 1 / 4 = 0.25. Before the start the
    // product is negative and is raised to 0, which makes the start delay a silent wait ahead of a
    // positive fade.
    double g = (now - fade_start) * target / (fade_end - fade_start);
    return g < 0 ? 0 : g;
}

// Sends the gain only when it differs from the last one sent, since this runs for each playing
// source on every relaxation step and timer tick. A current_gain of -1 never equals a computed
// gain and so forces the first call.
static void apply_gain(OalSource* s) {
    float g = static_cast<float>(faded_gain(s->target_gain, s->fade_start, s->fade_end, elapsed_seconds()));
    if (g != s->current_gain) {
        al.alSourcef(s->al_source, AL_GAIN, g);
        s->current_gain = g;
    }
}

// The copy is kept even without an open device, but oal_init puts the default axes back, so an
// orientation given before `init` has no effect on the sound.
static void send_orientation(const float at_up[6]) {
    if (!std::memcmp(at_up, listener_at_up, sizeof listener_at_up)) return;
    std::memcpy(listener_at_up, at_up, sizeof listener_at_up);
    if (oal_initialised) al.alListenerfv(AL_ORIENTATION, listener_at_up);
}

// The source is deleted before its buffer because OpenAL refuses to delete a buffer that a source
// still uses. Records that are off return at once, so this can be called on the whole table, even
// when the library was never loaded.
static void stop_source(OalSource* s) {
    if (!s->on) return;
    al.alSourceStop(s->al_source);
    al.alDeleteSources(1, &s->al_source);
    al.alDeleteBuffers(1, &s->al_buffer);
    s->al_source = s->al_buffer = 0;
    s->on = 0;
}

static void all_sources_off() {
    for (OalSource& s : oal_sources) stop_source(&s);
    oal_sources_on = 0;
}

static void oal_close();

// The device is closed on the way out too (persistent or not), so the library finds nothing open.
static void close_oal_at_exit() {
    // Persistence is cleared first, since oal_close would otherwise refuse and leave the device
    // open.
    oal_persistent = false;
    if (oal_initialised) oal_close();
}

// Brings the library to a known state: listener at the origin looking along -z with +y up, and
// Doppler factor 0, which means no Doppler shift until `oal doppler` sets one. A second `init`
// while open does nothing, and after any failure the device and context pointers are null again,
// so `init` can be retried.
static void oal_init() {
    if (oal_initialised || !al_loaded()) return;
    // The exit handler is registered once for the whole run, however often OpenAL is closed and
    // opened again. It tests oal_initialised itself, so registering it before the device opens
    // does no harm.
    static bool exit_close_registered = false;
    if (!exit_close_registered) {
        std::atexit(close_oal_at_exit);
        exit_close_registered = true;
    }
    oal_device = al.alcOpenDevice(nullptr);
    if (!oal_device) {
        report_message("!can't open the OpenAL device");
        return;
    }
    oal_context = al.alcCreateContext(oal_device, nullptr);
    if (!oal_context || !al.alcMakeContextCurrent(oal_context)) {
        report_message("!can't make an OpenAL context");
        if (oal_context) al.alcDestroyContext(oal_context);
        al.alcCloseDevice(oal_device);
        oal_context = nullptr;
        oal_device = nullptr;
        return;
    }
    al.alListener3f(AL_POSITION, 0, 0, 0);
    al.alListener3f(AL_VELOCITY, 0, 0, 0);
    static const float kAtUp[6] = {0, 0, -1, 0, 1, 0};
    // The stored axes must match what the new context holds; a stale copy would make
    // send_orientation suppress a change that is needed.
    std::memcpy(listener_at_up, kAtUp, sizeof kAtUp);
    al.alListenerfv(AL_ORIENTATION, listener_at_up);
    oal_listener_follows_view = false;
    al.alDopplerFactor(0);
    al.alDopplerVelocity(1);
    oal_active = oal_initialised = true;
    reset_settings();
}

// Tears down in dependency order: sources and buffers while their context is still current, then
// the context once it is no longer current, then the device. With nothing open, it finds no
// playing records and null pointers, and makes no library call.
static void oal_close() {
    if (oal_persistent) {
        report_message("!persistent is on, use `oal persistent off' to turn off");
        return;
    }
    all_sources_off();
    if (oal_context) {
        al.alcMakeContextCurrent(nullptr);
        al.alcDestroyContext(oal_context);
    }
    if (oal_device) al.alcCloseDevice(oal_device);
    oal_context = nullptr;
    oal_device = nullptr;
    oal_active = oal_initialised = false;
}

// Passes the value through unchanged. With persistence on, oal_close only prints its notice and
// the sound goes on through the reset.
static uint64_t oal_reset_hook(uint64_t value) {
    if (oal_active) oal_close();
    return value;
}

// The bead a record rides on: kind 3 the last and kind 2 the first bead of component index
// modulo the component count, kind 1 bead index modulo the bead count; -1 without beads.
static int attached_bead(const OalSource& s) {
    if (s.attachment_kind == 2 || s.attachment_kind == 3) {
        if (knot.component_count < 1) return -1;
        // The remainder is taken twice because C++ gives a negative remainder for a negative
        // index: with 3 components, -1 becomes (-1 + 3) % 3 = 2, the last one. The index is
        // resolved again on each call, so it stays valid when the number of components or beads
        // changes.
        int c = ((s.attachment_index % knot.component_count) + knot.component_count) % knot.component_count;
        return s.attachment_kind == 3 ? knot.component_table[c].last_bead : knot.component_table[c].first_bead;
    }
    if (knot.bead_count < 1) return -1;
    return ((s.attachment_index % knot.bead_count) + knot.bead_count) % knot.bead_count;
}

// The per-relaxation-step update of the attached sources and the screen-mode listener.
static void oal_update_sources() {
    if (!oal_initialised) {
        report_message(kNotInitialised);
        return;
    }
    if (oal_listener_follows_view) {
        // Rows 1 and 2 of the view rotation are the screen's up and towards-viewer axes.
        const double* m = view_matrix.m;
        float at_up[6] = {static_cast<float>(-m[2]), static_cast<float>(-m[6]), static_cast<float>(-m[10]),
                          static_cast<float>(m[1]),  static_cast<float>(m[5]),  static_cast<float>(m[9])};
        send_orientation(at_up);
    }
    for (OalSource& s : oal_sources) {
        if (!s.on) continue;
        apply_gain(&s);  // every playing source's fade, attached or placed
        // Placed sources keep the position and velocity stored in their record; only those that
        // were attached when turned on follow a bead.
        if (!(s.flags & 8)) continue;
        int b = attached_bead(s);
        if (b < 0) continue;
        const Vec3& p = knot.bead_positions[b];
        // With `reverse` on, the position is mirrored through the origin.
        float sign = oal_reverse ? -1.0f : 1.0f;
        s.position[0] = sign * static_cast<float>(p.x);
        s.position[1] = sign * static_cast<float>(p.y);
        s.position[2] = sign * static_cast<float>(p.z);
        al.alSourcefv(s.al_source, AL_POSITION, s.position);
        const Vec3& v = knot.bead_velocities[b];
        // The multiplier comes before the limit, so vmlimit bounds the velocity that OpenAL
        // receives, not the bead's own.
        double vx = v.x * oal_velocity_multiplier, vy = v.y * oal_velocity_multiplier, vz = v.z * oal_velocity_multiplier;
        double length = std::sqrt(vx * vx + vy * vy + vz * vz);
        // Shortens the vector but keeps its direction. With limit 2, a velocity of (3, 0, 4) has
        // length 5, so k is 0.4 and (1.2, 0, 1.6) is sent. As the length exceeds a positive limit
        // here, the division cannot be by zero.
        if (oal_velocity_limit > 0 && length > oal_velocity_limit) {
            double k = oal_velocity_limit / length;
            vx *= k;
            vy *= k;
            vz *= k;
        }
        s.velocity[0] = static_cast<float>(vx);
        s.velocity[1] = static_cast<float>(vy);
        s.velocity[2] = static_cast<float>(vz);
        al.alSourcefv(s.al_source, AL_VELOCITY, s.velocity);
    }
}

// A fade-in must run while nothing relaxes too: while a playing source has not reached its
// target, a 50 ms GLUT timer steps the gains.
static bool fade_timer_pending = false;

// Waiting for a delayed fade counts as fading too, because only the fade's end is compared with
// the clock. Sources with a negative or empty fade never keep the timer going.
static bool any_source_fading() {
    double now = elapsed_seconds();
    for (const OalSource& s : oal_sources)
        if (s.on && now < s.fade_end && s.fade_end > s.fade_start) return true;
    return false;
}

static void fade_tick(int) {
    // A GLUT timer fires once, so the flag is cleared first and set again only when the tick
    // re-arms itself. Returning early after a close then leaves start_fade_timer free to start a
    // new chain.
    fade_timer_pending = false;
    if (!oal_initialised) return;
    for (OalSource& s : oal_sources)
        if (s.on) apply_gain(&s);
    if (any_source_fading()) {
        fade_timer_pending = true;
        glutTimerFunc(50, fade_tick, 0);
    }
}

static void start_fade_timer() {
    // The pending flag keeps a single chain of ticks however many sources are turned on. GLUT is
    // asked whether it has been initialised because freeglut ends the program when a timer is
    // requested before glutInit.
    if (fade_timer_pending || !any_source_fading() || !glutGet(GLUT_INIT_STATE)) return;
    fade_timer_pending = true;
    glutTimerFunc(50, fade_tick, 0);
}

void oal_relaxation_step() {
    // Testing here keeps the "not initialized" report in oal_update_sources from being printed at
    // every relaxation step.
    if (oal_active) oal_update_sources();
}

void oal_test_stub() { print_text("not used (24 Oct 2011)\n"); }

// ---- Turning a source on.

static bool turn_source_on() {
    if (!oal_initialised) {
        report_message(kNotInitialised);
        return false;
    }
    if (oal_current < 0) {
        report_message("!listener is always on!");
        return false;
    }
    OalSource* s = &oal_sources[oal_current];
    // Turning on a source that is already playing restarts it: the old library objects go first,
    // before their names are overwritten.
    stop_source(s);
    if (s->sound_file.empty()) {
        report_formatted_int("!no sound file set for source %d", oal_current);
        return false;
    }
    // OpenAL keeps an error until it is read, so this clears any older one; the checks below then
    // see only what these calls caused.
    al.alGetError();
    al.alGenBuffers(1, &s->al_buffer);
    if (al.alGetError() != AL_NO_ERROR) return false;
    int format = 0, size = 0, frequency = 0;
    std::vector<uint8_t> samples;
    if (!read_wav_file(s->sound_file.c_str(), &format, &samples, &size, &frequency)) {
        al.alDeleteBuffers(1, &s->al_buffer);
        s->al_buffer = 0;
        return false;
    }
    // 16-bit samples take two bytes, so an odd byte count is rounded down: 2001 becomes 2000.
    // alBufferData copies the samples, which is why the vector can be emptied right after it.
    al.alBufferData(s->al_buffer, format, samples.data(), size & ~1, frequency);
    samples.clear();
    if (al.alGetError() != AL_NO_ERROR) {
        al.alDeleteBuffers(1, &s->al_buffer);
        s->al_buffer = 0;
        return false;
    }
    al.alGenSources(1, &s->al_source);
    if (al.alGetError() != AL_NO_ERROR) {
        report_message("!alGenSources() failed");
        al.alDeleteBuffers(1, &s->al_buffer);
        s->al_buffer = 0;
        return false;
    }
    // For failures after both names exist. It always returns false, so the caller can report,
    // release and leave in one statement.
    auto give_up = [s](const char* message) {
        report_message(message);
        al.alDeleteSources(1, &s->al_source);
        al.alDeleteBuffers(1, &s->al_buffer);
        s->al_source = s->al_buffer = 0;
        return false;
    };
    al.alSourcei(s->al_source, AL_BUFFER, static_cast<ALint>(s->al_buffer));
    al.alSourcef(s->al_source, AL_PITCH, 1.0f);
    s->pitch = 1;
    s->target_gain = 1;
    // Forces apply_gain below to send the first gain. Pitch and target gain also start from 1 on
    // each `on`, so earlier `pitch` and `gain` changes do not survive it.
    s->current_gain = -1;
    // Playback itself starts at once; the delay only moves the fade window. A delay of 2 and a
    // fade of 3 hold the gain at 0 for 2 s and reach the target after 5 s.
    s->fade_start = elapsed_seconds() + oal_start_delay;
    s->fade_end = s->fade_start + oal_fade_duration;
    apply_gain(s);
    al.alSourcefv(s->al_source, AL_POSITION, s->position);
    al.alSourcefv(s->al_source, AL_VELOCITY, s->velocity);
    al.alSourcei(s->al_source, AL_LOOPING, AL_TRUE);
    if (al.alGetError() != AL_NO_ERROR) return give_up("!failed to set source properties");
    al.alSourcePlay(s->al_source);
    if (al.alGetError() != AL_NO_ERROR) return give_up("!sumthin' bad happned!");
    // The attachment takes effect here, not at the `attach` word. An attached source sounds at the
    // position stored in its record until the next relaxation step moves it to its bead.
    s->flags = oal_next_flags;
    s->on = 1;
    if (s->flags & 8) {
        int b = s->attachment_kind == 1 ? s->attachment_index : attached_bead(*s);
        print_format("source %d attached to bead %d turned on\n", oal_current, b);
    } else {
        print_format("source %d at position (%.3f, %.3f, %.3f) turned on\n", oal_current, s->position[0],
                     s->position[1], s->position[2]);
    }
    oal_sources_on++;
    start_fade_timer();
    return true;
}

// ---- Pitch and gain of sources by target.

static void set_pitch_or_gain(int index, bool pitch, bool relative, double value) {
    OalSource& s = oal_sources[index];
    if (!s.on) return;
    if (pitch) {
        s.pitch = static_cast<float>(relative ? s.pitch * value : value);
        al.alSourcef(s.al_source, AL_PITCH, s.pitch);
        if (params.verbose >= 1) print_format("pitch source #%d set to %f\n", index, s.pitch);
    } else {
        // A relative gain scales the target, not the momentary value, so a running fade goes on
        // towards the new target. A target of 0.8 times 1.5 gives 1.2, which is cut to 1.
        double g = relative ? s.target_gain * value : value;
        s.target_gain = static_cast<float>(g < 0 ? 0 : g > 1 ? 1 : g);
        apply_gain(&s);
        if (params.verbose >= 1) print_format("gain source #%d set to %f\n", index, s.target_gain);
    }
}

// "dup" n: sources n, n+1, ... take in turn the pitch (or target gain) of sources 0 .. n-1.
static void duplicate_pitch_or_gain(int n, bool pitch) {
    if (n < 1) {
        report_formatted_int("!ridiculous value of `%d' supplied", n);
        return;
    }
    if (n >= oal_max_sources) return;
    for (int i = n; i < oal_max_sources; i++) {
        const OalSource& from = oal_sources[i % n];
        set_pitch_or_gain(i, pitch, false, pitch ? from.pitch : from.target_gain);
    }
}

static void too_few(int missing) { report_formatted_int("!too few arguments, %d more required", missing); }

static bool is_number_word(unsigned char type) { return type == ARG_INT || type == ARG_REAL; }

// oal pitch|gain TARGET [OPTION] VALUE, from word k (the keyword); false after a report.
static bool pitch_or_gain(bool pitch, int k, char argv[][kWordSize], int* ints, double* doubles,
                          unsigned char* types, int argc) {
    if (argc < k + 2) {
        too_few(k + 2 - argc);
        return false;
    }
    const char* target = argv[k + 1];
    // The count after `dup` is read as a real number and rounded, and no OPTION word is looked
    // for.
    if (!std::strcmp(target, "dup")) {
        duplicate_pitch_or_gain(static_cast<int>(std::lround(doubles[k + 1])), pitch);
        return true;
    }
    bool relative = false;
    int value_word = k + 2;
    double multiplier_power = 0;
    bool cents = false;
    // The type of the word after the target decides the form: a number is the value itself,
    // anything else is an option. The letters may stand anywhere in the option, `r` to multiply
    // the present value and `c` for cents.
    if (!is_number_word(types[k + 1])) {  // an OPTION word before the value
        const char* option = argv[k + 2];
        relative = std::strchr(option, 'r') != nullptr;
        cents = std::strchr(option, 'c') != nullptr;
        if (cents && !pitch) {
            report_message("!cents option only makes sense for adjusting pitch");
            return false;
        }
        value_word = k + 3;
        if (argc < value_word) {
            too_few(value_word - argc);
            return false;
        }
    }
    double value = doubles[value_word - 1];
    // 1200 cents make an octave, so 1200 gives a multiplier of 2 and -1200 one of 0.5. Cents are
    // always relative to the present pitch, with or without an `r`.
    if (cents) {
        multiplier_power = value / 1200.0;
        value = std::pow(2.0, multiplier_power);
        relative = true;
        if (params.verbose >= 1)
            print_format("%f cents equivalent to pitch multiplier of %f\n", doubles[value_word - 1], value);
    }
    if (!std::strcmp(target, "all")) {
        for (int i = 0; i < oal_max_sources; i++) set_pitch_or_gain(i, pitch, relative, value);
    } else if (!std::strcmp(target, "random")) {
        if (oal_sources_on > 0) set_pitch_or_gain(rand_integer(0, oal_sources_on), pitch, relative, value);
    } else {
        int n = ints[k];
        if (n < 0 || n >= oal_max_sources) {
            report_formatted_int("!parameter %d is invalid", n);
            return false;
        }
        set_pitch_or_gain(n, pitch, relative, value);
    }
    (void)ints;
    return true;
}

// Exchanges the stored pitches of randomly chosen pairs, both of which must be playing, and sends
// the results once at the end, so the intermediate states are not heard. Swapping keeps the set of
// pitches the same and changes only who has which.
static void shuffle_pitches() {
    for (int t = 0; t < 108; t++) {
        int a = rand_integer(0, 10), b = rand_integer(0, 10);
        if (a == b || a >= oal_max_sources || b >= oal_max_sources) continue;
        if (oal_sources[a].on && oal_sources[b].on) std::swap(oal_sources[a].pitch, oal_sources[b].pitch);
    }
    for (OalSource& s : oal_sources)
        if (s.on) al.alSourcef(s.al_source, AL_PITCH, s.pitch);
}

// The pointer goes into the vector and lasts only until the records are resized, so it must not be
// kept beyond the current command. On null the report has already been made.
static OalSource* selected_source(const char* keyword) {
    if (oal_current >= 0) return &oal_sources[oal_current];
    report_formatted_string("!`%s' needs a source: the listener is selected (use `oal source N')", keyword);
    return nullptr;
}

// ---- The oal command.

static const char* const kOalKeywords[] = {
    "init",   "close",  "persistent", "listener", "fadein", "start",      "pitch",   "gain",    "orientation",
    "position", "location", "attach", "demo",    "shuffle", "alloff",     "vinfo",   "maxsources", "doppler",
    "reverse", "screen", "space",      "vmlimit", "source", "velmul",     "veldiv",  "on",      "off",
    "wav",    "random", "error",      nullptr};

// The first match in table order wins, so where match_abbrev accepts a word for several keywords,
// their order in the table decides. Moving an entry can change what a short form means.
static int oal_keyword(const char* word) {
    for (int i = 0; kOalKeywords[i]; i++)
        if (match_abbrev(word, kOalKeywords[i])) return i;
    return -1;
}

// Runs at the start of each oal command, so the branches may index up to oal_max_sources. It
// rebuilds the records from their defaults when `maxsources` has emptied the table.
static void ensure_source_records() {
    if (static_cast<int>(oal_sources.size()) != oal_max_sources) {
        free_source_records();
        oal_sources.resize(oal_max_sources);
    }
}

// Works through the words from left to right, so one line can hold a whole setup such as `oal
// source 2 wav beep on`. A branch that takes arguments moves k past them; one that returns ends
// the command and ignores the words after it. Keywords are compared by their full table name, so
// abbreviations are settled before the chain starts.
static int oal_command(char argv[][kWordSize], int* ints, double* doubles, unsigned char* types, int argc) {
    if (!graphics_enabled) {
        report_message("!oal works only with graphics on");
        return 1;
    }
    register_reset_hook(oal_reset_hook, "oal");
    ensure_source_records();
    // Word k's number is ints[k - 1]; need(n) checks that n words follow keyword word k.
    for (int k = 1; k <= argc; k++) {
        const char* w = argv[k];
        auto need = [&](int n) {
            if (k + n <= argc) return true;
            too_few(k + n - argc);
            return false;
        };
        int key = oal_keyword(w);
        const char* name = key >= 0 ? kOalKeywords[key] : "";
        if (key < 0) {
            report_formatted_string("!unknown option `%s'", w);
            return 1;
        } else if (!std::strcmp(name, "init")) {
            oal_init();
        } else if (!std::strcmp(name, "close")) {
            oal_close();
        } else if (!std::strcmp(name, "persistent")) {
            if (!need(1)) return 1;
            set_on_off_option(&oal_persistent, argv[k + 1], ints[k], argc - k + 1, "persistent");
            if (oal_persistent) report_message("!warning: OpenAL will remain on!");
            return 1;
        } else if (!std::strcmp(name, "listener")) {
            oal_current = -1;
            // The state is printed only when `listener` is the last word; followed by `position`,
            // it just selects the listener as the thing to move.
            if (k == argc && oal_initialised) {
                float p[3] = {0, 0, 0};
                al.alGetListener3f(AL_POSITION, &p[0], &p[1], &p[2]);
                print_format("location = (%.2f, %.2f, %.2f), ", p[0], p[1], p[2]);
                const float* o = listener_at_up;
                print_format("at = (%.2f, %.2f, %.2f), up = (%.2f, %.2f, %.2f), fixed to %s\n", o[0], o[1], o[2], o[3],
                             o[4], o[5], oal_listener_follows_view ? "screen" : "space");
            }
        } else if (!std::strcmp(name, "fadein") || !std::strcmp(name, "start")) {
            if (!need(1)) return 1;
            (name[0] == 'f' ? oal_fade_duration : oal_start_delay) = doubles[k];
            k++;
        } else if (!std::strcmp(name, "pitch") || !std::strcmp(name, "gain")) {
            pitch_or_gain(name[0] == 'p', k, argv, ints, doubles, types, argc);
            return 1;
        } else if (!std::strcmp(name, "orientation")) {
            if (!need(6)) return 1;
            float at_up[6];
            for (int i = 0; i < 6; i++) at_up[i] = static_cast<float>(doubles[k + i]);
            // While the listener is fixed to the screen, the next relaxation step replaces these
            // axes with those of the view.
            send_orientation(at_up);
            k += 6;
        } else if (!std::strcmp(name, "position") || !std::strcmp(name, "location")) {
            if (!need(3)) return 1;
            float p[3] = {static_cast<float>(doubles[k]), static_cast<float>(doubles[k + 1]),
                          static_cast<float>(doubles[k + 2])};
            k += 3;
            // The listener's position lives only in the library, so it is dropped when nothing is
            // open. A source's position is stored in its record and used by the next `on`, and an
            // already playing source also moves now.
            if (oal_current < 0) {
                if (oal_initialised) al.alListener3f(AL_POSITION, p[0], p[1], p[2]);
            } else {
                OalSource* s = &oal_sources[oal_current];
                std::memcpy(s->position, p, sizeof p);
                if (s->on) al.alSourcefv(s->al_source, AL_POSITION, s->position);
            }
        } else if (!std::strcmp(name, "attach")) {
            if (!need(2)) return 1;
            OalSource* s = selected_source("attach");
            if (!s) return 1;
            const char* kind = argv[k + 1];
            // Any word other than `bcomp` and `ecomp` means a single bead. The index is stored as
            // given, because attached_bead wraps it into range when it is used.
            s->attachment_kind = !std::strcmp(kind, "bcomp") ? 2 : !std::strcmp(kind, "ecomp") ? 3 : 1;
            s->attachment_index = ints[k + 1];
            // Only prepares the next `on`. A source already playing at a fixed place stays there
            // until it is turned on again, whereas one already attached goes to its new bead at
            // the next step.
            oal_next_flags |= 8;
            k += 2;
        } else if (!std::strcmp(name, "demo")) {
            execute_formatted_command("tfunc .1 \"%s\"", home_script_line("sound/oal4.qxs").c_str());
            return 1;
        } else if (!std::strcmp(name, "shuffle")) {
            shuffle_pitches();
            return 1;
        } else if (!std::strcmp(name, "alloff")) {
            all_sources_off();
            return 1;
        } else if (!std::strcmp(name, "vinfo")) {
            for (int i = 0; i < oal_max_sources; i++) {
                const OalSource& s = oal_sources[i];
                if (!s.on) continue;
                // This is the velocity last stored for the source, after the multiplier and the
                // limit have been applied.
                double v = std::sqrt(s.velocity[0] * s.velocity[0] + s.velocity[1] * s.velocity[1] +
                                     s.velocity[2] * s.velocity[2]);
                print_format("source #%d: velocity magnitude = %f\n", i, v);
            }
            return 1;
        } else if (!std::strcmp(name, "maxsources")) {
            if (k < argc) {
                int n = ints[k];
                if (n < 10 || n > 256) {
                    report_formatted_int("!absurd value of `%d' ignored", n);
                } else if (n != oal_max_sources) {
                    // Order matters: persistence would make oal_close refuse, and the records may
                    // be freed only once their sources are stopped. The selection is reset because
                    // the old index may lie outside the new table. The table is empty from here
                    // on, so the command must return without reading further words.
                    oal_persistent = false;
                    oal_close();
                    free_source_records();
                    oal_max_sources = n;
                    oal_current = -1;
                    oal_next_flags = 0;
                }
            }
            print_format("maximum number of sources is %d\n", oal_max_sources);
            return 1;
        } else if (!std::strcmp(name, "doppler")) {
            if (!need(2)) return 1;
            double f = doubles[k], v = doubles[k + 1];
            k += 2;
            // A factor of 0 is allowed and turns the shift off. The values go straight to the
            // library and are not kept, so they must be given after `init` and again after each
            // reopening.
            if (f >= 0 && v > 0) {
                if (oal_initialised) {
                    al.alDopplerFactor(static_cast<float>(f));
                    al.alDopplerVelocity(static_cast<float>(v));
                }
            } else {
                report_message("!absurd values for doppler effect");
                return 1;
            }
        } else if (!std::strcmp(name, "reverse")) {
            if (k < argc) oal_reverse = ints[k] != 0;
            print_text("reverse is o");
            print_text(oal_reverse ? "n\n" : "ff\n");
            return 1;
        } else if (!std::strcmp(name, "screen") || !std::strcmp(name, "space")) {
            // The second letter tells the two words apart. Going back to `space` leaves the
            // listener with the axes it had last.
            oal_listener_follows_view = name[1] == 'c';
        } else if (!std::strcmp(name, "vmlimit")) {
            // The number is optional: the next word is taken only if it is numeric, so `vmlimit`
            // can also be followed by another keyword and then just prints the present limit.
            bool given = k < argc && is_number_word(types[k]);
            if (given) oal_velocity_limit = doubles[k];
            if (!given || k + 1 == argc || params.verbose >= 1)
                print_format("limiting magnitudes of velocities to %f\n", oal_velocity_limit);
            if (given) k++;
        } else if (!std::strcmp(name, "source")) {
            if (!need(1)) return 1;
            int n = ints[k];
            if (n < 0 || n >= oal_max_sources) {
                report_formatted_int("!parameter %d is invalid", n);
                return 1;
            }
            oal_current = n;
            // Each new selection starts as a placed source; without this, an `attach` meant for
            // the previous source would carry over to this one.
            oal_next_flags &= ~8;
            k++;
        } else if (!std::strcmp(name, "velmul") || !std::strcmp(name, "veldiv")) {
            if (!need(1)) return 1;
            double x = doubles[k];
            k++;
            // A divider is stored as its reciprocal, so `veldiv 4` and `velmul 0.25` have the same
            // effect. Zero is refused before the division.
            if (name[3] == 'd') {
                if (x == 0) {
                    report_formatted_double("!hideous value of %f for velocity divider!", x);
                    return 1;
                }
                x = 1 / x;
            }
            oal_velocity_multiplier = x;
            print_format("velocity multiplier set to %f\n", x);
        } else if (!std::strcmp(name, "on")) {
            if (!turn_source_on()) {
                report_message("!operation `on' failed for some reason");
                return 1;
            }
        } else if (!std::strcmp(name, "off")) {
            if (oal_current >= 0) stop_source(&oal_sources[oal_current]);
        } else if (!std::strcmp(name, "wav")) {
            if (!need(1)) return 1;
            OalSource* s = selected_source("wav");
            if (!s) return 1;
            // The extra room is for the suffix that is added when the name lacks it.
            char file[kWordSize + 8];
            std::snprintf(file, sizeof file, "%s", argv[k + 1]);
            add_suffix_if_missing(".wav", file);
            k++;
            FILE* f = nullptr;
            if (!open_file_on_search_path(file, "rb", &f) || !f) {
                report_formatted_string("!file `%s' cannot be opened", file);
                return 1;
            }
            std::fclose(f);
            // Only the name is kept and the samples are read at `on`, so a playing source keeps
            // its old sound until it is turned on again.
            s->sound_file = file;
            print_format("sound file for source %d set to `%s'\n", oal_current, file);
        } else if (!std::strcmp(name, "random")) {
            // Applies to sources whose last `on` was an attached one to a single bead, whether or
            // not they still play; sources riding on component ends keep their place.
            for (OalSource& s : oal_sources)
                if ((s.flags & 8) && s.attachment_kind == 1 && knot.bead_count > 0)
                    s.attachment_index = rand_integer(0, knot.bead_count);
        } else if (!std::strcmp(name, "error")) {
            print_text("checkin' fer errors....\n");
            // Reading the error also clears it, so a second `oal error` reports only what happened
            // in between.
            if (!oal_initialised || al.alGetError() == AL_NO_ERROR) print_text("seems ok\n");
            else report_message("!yep, sumthin' happened!");
        }
    }
    return 1;
}

void register_oal_commands() { register_command("oal", oal_command); }
