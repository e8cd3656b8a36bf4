// Owns the accumulation buffer: its factors, its hooks, the software buffers and the accbuffer
// command. The software buffers are only ever sized to the view window; nothing else writes them.
#define GL_GLEXT_PROTOTYPES 1
#include "render/stereo/accumulation.h"

#include <GL/freeglut.h>
#include <GL/glext.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "core/command.h"
#include "core/condition_readers.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/pixel_shifts.h"
#include "core/reset.h"
#include "core/runtime.h"
#include "core/view_requests.h"

// Blends successive frames in an accumulator and draws the blend back into the window. For each
// frame, accumulate() sizes the software buffers, clears them if a clear is pending, fades the old
// contents, adds the pixels just drawn and writes the result over them. Clearing and arithmetic go
// through three function pointers, which the command switches as a set between the qx functions,
// working on vectors in memory, and the qxgl functions, calling GL. Both sets take GL's operation
// codes, so accumulate() issues the same sequence for either. The software passes run over
// allocated_pixels, so accbuff_init() has to come before them.
static void qxClearAccum(float r, float g, float b, float a);
static void qxClear(unsigned int mask);
static void qxAccum(unsigned int op, float value);

int accumulation_on = 0;
// Zero makes the next accumulate() clear first; the "on" option resets it so that an earlier run's
// image does not leak into the new one.
static unsigned char accum_cleared = 0;
unsigned char accum_hardware = 0;
static double accum_decay = 1.0, accum_accum = 1.0, accum_return = 1.0;
static double accum_depth = 0.0;

// These three change together, because a clear sent to one buffer does nothing for arithmetic done
// in the other.
static void (*accum_clear_colour_hook)(float, float, float, float) = qxClearAccum;
static void (*accum_clear_hook)(unsigned int) = qxClear;
static void (*accum_op_hook)(unsigned int, float) = qxAccum;

namespace {
// Two accumulators (RGBA floats) and two pixel buffers (RGBA bytes); the first of each is active.
std::vector<float> accumulators[2];
std::vector<unsigned char> pixel_buffers[2];
// Length used by the software passes, so it may change only together with the vectors' sizes.
size_t allocated_pixels = 0;
// Shape given to glReadPixels and glDrawPixels; width times height must equal allocated_pixels, or
// GL would run past the pixel buffer.
int buffer_width = 0, buffer_height = 0;
float software_clear_colour[4] = {0, 0, 0, 0};
}  // namespace

// At k = 1 a byte of 51 adds 0.2. Sums are not clamped here, so values above 1 survive until the
// return pass.
void accum_add_pass(float* accumulator, const unsigned char* rgba, size_t n, float k) {
    const float scale = k / 255.0f;
    size_t i = 0, total = 4 * n;
#ifdef __SSE2__
    const __m128 s = _mm_set1_ps(scale);
    const __m128i zero = _mm_setzero_si128();
    // Four pixels per round, using unaligned loads. With n = 5 there are 20 channels: one round
    // takes 16 and the scalar loop takes the last 4.
    for (; i + 16 <= total; i += 16) {
        __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rgba + i));
        // Interleaving with zero widens the bytes as unsigned, so 200 stays 200, and keeps memory
        // order: w[q] holds the four channels of pixel q.
        __m128i lo = _mm_unpacklo_epi8(bytes, zero), hi = _mm_unpackhi_epi8(bytes, zero);
        __m128i w[4] = {_mm_unpacklo_epi16(lo, zero), _mm_unpackhi_epi16(lo, zero), _mm_unpacklo_epi16(hi, zero),
                        _mm_unpackhi_epi16(hi, zero)};
        for (int q = 0; q < 4; q++) {
            float* a = accumulator + i + 4 * q;
            _mm_storeu_ps(a, _mm_add_ps(_mm_loadu_ps(a), _mm_mul_ps(s, _mm_cvtepi32_ps(w[q]))));
        }
    }
#endif
    for (; i < total; i++) accumulator[i] += scale * rgba[i];
}

void accum_mult_pass(float* accumulator, size_t n, float k) {
    size_t i = 0, total = 4 * n;
#ifdef __SSE2__
    const __m128 s = _mm_set1_ps(k);
    for (; i + 4 <= total; i += 4) _mm_storeu_ps(accumulator + i, _mm_mul_ps(s, _mm_loadu_ps(accumulator + i)));
#endif
    // The total is a multiple of four, so this loop does work only in builds without SSE2.
    for (; i < total; i++) accumulator[i] *= k;
}

// round(x) with halves away from zero, then clamped: for x >= 0 that is floor(x + 0.5).
static inline unsigned channel_byte(float x) {
    // Written as a negated test so that NaN also gives 0; converting NaN to an integer is
    // undefined.
    if (!(x > 0)) return 0;
    if (x >= 255) return 255;
    return static_cast<unsigned>(x + 0.5f);
}

// Both branches must round alike: an accumulator value of 0.5 at k = 1 scales to 127.5 and becomes
// 128.
void accum_return_pass(unsigned char* rgba, const float* accumulator, size_t n, float k) {
    const float scale = k * 255.0f;
    size_t p = 0;
#ifdef __SSE2__
    // The SSE pack writes channels in memory order R, G, B, A, which is what the machine's byte
    // shifts give a packed word; on a big-endian machine this branch does not exist.
    const __m128 s = _mm_set1_ps(scale), half = _mm_set1_ps(0.5f), lo = _mm_setzero_ps(), top = _mm_set1_ps(255.0f);
    for (; p + 4 <= n; p += 4) {
        __m128i w[4];
        for (int q = 0; q < 4; q++) {
            __m128 x = _mm_mul_ps(s, _mm_loadu_ps(accumulator + 4 * (p + q)));
            // The operand order matters: _mm_max_ps returns its second operand when one is NaN, so
            // NaN becomes 0 as in channel_byte().
            x = _mm_min_ps(_mm_max_ps(x, lo), top);
            // The conversion truncates, so adding a half first rounds halves up; a rounding
            // conversion would by default send 126.5 to 126.
            w[q] = _mm_cvttps_epi32(_mm_add_ps(x, half));
        }
        // The values already lie in 0..255, so neither saturating pack alters them.
        __m128i packed = _mm_packus_epi16(_mm_packs_epi32(w[0], w[1]), _mm_packs_epi32(w[2], w[3]));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(rgba + 4 * p), packed);
    }
#endif
    for (; p < n; p++) {
        const float* a = accumulator + 4 * p;
        store_pixel(rgba, p, pack_pixel(channel_byte(scale * a[0]), channel_byte(scale * a[1]),
                                        channel_byte(scale * a[2]), channel_byte(scale * a[3])));
    }
}

void accbuff_init() {
    int w = glutGet(GLUT_WINDOW_WIDTH), h = glutGet(GLUT_WINDOW_HEIGHT);
    // A negative size would become a huge count in the size_t cast below.
    if (w < 0) w = 0;
    if (h < 0) h = 0;
    size_t numpix = static_cast<size_t>(w) * static_cast<size_t>(h);
    // Stored before the early return: going from 800x600 to 600x800 keeps the same 480000 pixels
    // and the same storage, but reading and drawing need the new shape.
    buffer_width = w;
    buffer_height = h;
    if (numpix == allocated_pixels && !accumulators[0].empty()) return;
    for (int k = 0; k < 2; k++) {
        // assign() zeroes the old elements too, so a change in pixel count drops the accumulated
        // image.
        accumulators[k].assign(4 * numpix, 0.0f);
        pixel_buffers[k].assign(4 * numpix, 0);
    }
    allocated_pixels = numpix;
    if (params.Debug) std::printf("allocated %d numpix for software accumulation buffer\n", static_cast<int>(numpix));
}

// The software versions (the default) and the hardware ones (glClearAccum, glClear, glAccum).
static void qxClearAccum(float r, float g, float b, float a) {
    software_clear_colour[0] = r;
    software_clear_colour[1] = g;
    software_clear_colour[2] = b;
    software_clear_colour[3] = a;
}

// The mask is accepted only to fit the hook's signature. Both accumulators are filled with the
// stored colour, and unallocated ones are skipped by the loop condition.
static void qxClear(unsigned int) {
    for (auto& acc : accumulators)
        for (size_t i = 0; i + 4 <= acc.size(); i += 4) std::memcpy(&acc[i], software_clear_colour, sizeof software_clear_colour);
}

static void qxAccum(unsigned int op, float value) {
    float* acc = accumulators[0].data();
    unsigned char* pix = pixel_buffers[0].data();
    size_t n = allocated_pixels;
    switch (op) {
        case GL_ACCUM:
            if (!n) return;
            // Rows must be tightly packed, as the passes assume. An alignment of 8 would pad a
            // 5-pixel row from 20 to 24 bytes and overrun the buffer.
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            glFinish();
            glReadPixels(0, 0, buffer_width, buffer_height, GL_RGBA, GL_UNSIGNED_BYTE, pix);
            accum_add_pass(acc, pix, n, value);
            break;
        case GL_MULT: accum_mult_pass(acc, n, value); break;
        case GL_RETURN: {
            if (!n) return;
            // Overwrites the pixels read by GL_ACCUM but leaves the accumulator alone, so value
            // scales only the displayed image.
            accum_return_pass(pix, acc, n, value);
            // The image goes to window (0, 0) at the chosen depth with the fragment stages that
            // would change its colours switched off, whatever the scene left enabled.
            glPushAttrib(GL_ENABLE_BIT | GL_PIXEL_MODE_BIT);
            glDisable(GL_TEXTURE_2D);
            glDisable(GL_FOG);
            glDisable(GL_BLEND);
            glDisable(GL_LIGHTING);
            glDisable(GL_DEPTH_TEST);
            glPixelZoom(1, 1);
            // Pixel store modes are client state outside glPushAttrib, so this setting remains
            // after glPopAttrib, unlike the zoom.
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            // Sets the raster position directly in window coordinates, so the scene's matrices
            // need not be replaced.
            glWindowPos3d(0, 0, accum_depth);
            glDrawPixels(buffer_width, buffer_height, GL_RGBA, GL_UNSIGNED_BYTE, pix);
            glPopAttrib();
            break;
        }
        default: std::fputs("qxAccum(): impossible situation\n", stderr); break;
    }
}

static void qxglClearAccum(float r, float g, float b, float a) { glClearAccum(r, g, b, a); }
static void qxglClear(unsigned int mask) { glClear(mask); }
static void qxglAccum(unsigned int op, float value) { glAccum(op, value); }

static void clear_through_hooks() {
    // The colour goes first because the clear fills with whatever colour is stored at that moment.
    accum_clear_colour_hook(0, 0, 0, 0);
    accum_clear_hook(GL_ACCUM_BUFFER_BIT);
    accum_cleared = 1;
}

void accumulate() {
    // Comes before the clear, which covers only the storage that exists at that moment.
    if (!accum_hardware) accbuff_init();
    if (!accum_cleared) clear_through_hooks();
    glFlush();
    // The frame is read where it was drawn: the back buffer, or the front one while single buffered.
    GLint draw_buffer = GL_BACK;
    glGetIntegerv(GL_DRAW_BUFFER, &draw_buffer);
    glReadBuffer(static_cast<GLenum>(draw_buffer));
    // Fading comes before adding, so the newest frame enters at full accum weight; at decay 0.5
    // its share then falls to 0.5 and 0.25 over the next two frames.
    if (accum_decay < 1.0) accum_op_hook(GL_MULT, static_cast<float>(accum_decay));
    accum_op_hook(GL_ACCUM, static_cast<float>(accum_accum));
    accum_op_hook(GL_RETURN, static_cast<float>(accum_return));
}

void accbuffer_clear() {
    if (!graphics_enabled) return;
    clear_through_hooks();
}

static void reset_accum_parameters() {
    accum_decay = 1.0;
    // The hook may be the GL one, which needs a context, so without graphics the software colour
    // is set directly. The choice of hooks itself outlives a reset.
    if (graphics_enabled) accum_clear_colour_hook(0, 0, 0, 0);
    else qxClearAccum(0, 0, 0, 0);
    accum_accum = 1.0;
    accum_return = 1.0;
    accumulation_on = 0;
}

static uint64_t accum_reset_hook(uint64_t value) {
    reset_accum_parameters();
    return value;
}

static int accumulation_buffer(char argv[][kWordSize], int*, double* doubles, unsigned char* types, int argc) {
    if (!graphics_enabled) return 1;
    if (argc == 0) {
        print_text("using ");
        print_text(accum_hardware ? "hard" : "soft");
        print_text("ware accumulation buffer\n");
        print_format("accbuff decay %f\naccbuff accum %f\naccbuff return %f\n", accum_decay, accum_accum, accum_return);
        return 1;
    }
    const char* w = argv[1];
    // Without a numeric argument the settings below keep their value.
    bool number = argc >= 2 && (types[1] & (ARG_INT | ARG_REAL));
    // Handled before the window is made current, since it touches neither GL nor the buffers.
    if (match_abbrev(w, "depth")) {
        if (number) accum_depth = doubles[1];
        print_format("current depth is %f", accum_depth);
        std::printf("%f\n", accum_depth);
        return 1;
    }
    // The options below may call GL through the hooks, and accbuff_init() measures the current
    // window.
    make_view_window_current();
    if (!accum_hardware) accbuff_init();
    if (match_abbrev(w, "on")) {
        accumulation_on = 1;
        accum_cleared = 0;
    } else if (match_abbrev(w, "off")) {
        accumulation_on = 0;
    } else if (match_abbrev(w, "clear")) {
        if (accumulation_on) {
            accum_clear_colour_hook(0, 0, 0, 0);
            accum_clear_hook(GL_ACCUM_BUFFER_BIT);
        }
        accum_cleared = 1;
    } else if (match_abbrev(w, "decay")) {
        if (number) accum_decay = doubles[1];
    } else if (match_abbrev(w, "accum")) {
        if (number) accum_accum = doubles[1];
    } else if (match_abbrev(w, "return")) {
        if (number) accum_return = doubles[1];
    } else if (match_abbrev(w, "hardware")) {
        // Tested before any hook is replaced, so a refusal leaves the active set intact.
        if (!read_accum_buffer_usable()) {
            report_message("!graphics has no hardware accumulation buffer");
            return 1;
        }
        accum_clear_colour_hook = qxglClearAccum;
        accum_clear_hook = qxglClear;
        accum_op_hook = qxglAccum;
        accum_hardware = 1;
        glClearAccum(0, 0, 0, 0);
        glClear(GL_ACCUM_BUFFER_BIT);
        accum_cleared = 1;
    } else if (match_abbrev(w, "software")) {
        accum_clear_colour_hook = qxClearAccum;
        accum_clear_hook = qxClear;
        accum_op_hook = qxAccum;
        accum_hardware = 0;
        qxClearAccum(0, 0, 0, 0);
        // Coming from hardware, the vectors may be empty or of an old size, as the call above
        // skipped them; accumulate() resizes them before use.
        qxClear(GL_ACCUM_BUFFER_BIT);
        accum_cleared = 1;
    } else {
        report_formatted_string("!unknown option `%s'", w);
    }
    return 1;
}

void register_accum_commands() {
    register_command("accbuffer,accbuff,accb", accumulation_buffer, kOpenInClosedWorld);
    register_reset_hook(accum_reset_hook, "accumulation buffer");
}
