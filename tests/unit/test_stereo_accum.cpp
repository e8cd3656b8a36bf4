// The stereo eye model, the software accumulation passes and the flight geometry without GL: the
// screen size of a window, the eyes' mirrored frusta, the passes against a per-channel reference.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/parameters.h"
#include "core/pixel_shifts.h"
#include "render/stereo/accumulation.h"
#include "render/stereo/stereo.h"
#include "tests/unit/knot_test_support.h"
#include "ui/camera/flights.h"
#include "ui/windows/ui_services.h"

namespace {

// These tests drive the stereo eye model, the software accumulation passes and the flight camera
// by calling them directly and reading back the globals and buffers they fill. The geometry tests
// set split_window first, call set_eye_geometry and then read the screen corners and frustum
// planes it leaves behind. The accumulation tests run the passes in their frame order, decay, add,
// return, beside a plain scalar reference. The flight tests start a flight, advance it by one step
// and read the same stereo camera globals. Because this state is shared between tests, most of the
// changed settings are put back at the end.
struct EyeCase {
    int width, height, split;
    double hx, hy;
};

// 920 x 690 pixels at 92 per inch are 25.4 x 19.05 cm; half of each, in scene units.
TEST(StereoGeometry, ScreenHalfSizesFollowTheWindowAndTheSplit) {
    // First row worked through: 920 / 92 x 2.54 = 25.4 cm, half is 12.7, and 12.7 x 0.40609137 =
    // 5.157360. The split halves the horizontal size only, so hx drops to 2.578680 while hy stays.
    const EyeCase cases[] = {{920, 690, 0, 5.157360, 3.868020}, {920, 690, 1, 2.578680, 3.868020},
                             {184, 92, 0, 1.031472, 0.515736}};
    for (const EyeCase& c : cases) {
        split_window = c.split;
        set_eye_geometry(c.width, c.height);
        // The eye distance is 68 scaled by the same factor as the screen, about 27.614, and must
        // not depend on the window size. The near plane follows it at a fifth, about 5.523.
        double eye_z = 68 * 0.40609137;
        EXPECT_NEAR(screen_corner_hi[0], c.hx, 1e-5) << c.width << " split " << c.split;
        EXPECT_NEAR(screen_corner_hi[1], c.hy, 1e-5);
        EXPECT_NEAR(screen_corner_lo[0], -c.hx, 1e-5);
        EXPECT_NEAR(screen_corner_hi[2], -eye_z, 1e-9);
        EXPECT_NEAR(stereo_eye[2], eye_z, 1e-9);
        EXPECT_NEAR(stereo_near, 0.2 * eye_z, 1e-9);
        EXPECT_EQ(stereo_far, 1022);
    }
    // split_window is a global, so it goes back to 0 for the tests that run later.
    split_window = 0;
}

TEST(StereoGeometry, EyeFrustaAreMirrorImagesAndFollowTheSpacing) {
    split_window = 0;
    set_eye_geometry(920, 690);
    double l[4], r[4];
    stereo_frustum_planes(0, l);
    stereo_frustum_planes(1, r);
    // Mirroring swaps the sides: the left bound of one eye is the negated right bound of the
    // other, while the two vertical bounds are shared.
    EXPECT_NEAR(l[0], -r[1], 1e-12);
    EXPECT_NEAR(l[1], -r[0], 1e-12);
    EXPECT_NEAR(l[2], r[2], 1e-12);
    EXPECT_NEAR(l[3], r[3], 1e-12);
    EXPECT_GT(l[1], -l[0]) << "the left eye's frustum leans to the right";
    // With the eyes together both frusta are the symmetric one.
    double saved = eye_separation;
    // Spacing 0 removes the sideways shift, so the left and right bounds of a single eye become
    // opposite numbers.
    stereo_set_eye_spacing(0);
    stereo_frustum_planes(0, l);
    EXPECT_NEAR(l[0], -l[1], 1e-12);
    // Restoring the spacing has to recompute the scaled separation as well: 3.0 x 0.40609137 =
    // 1.218274.
    stereo_set_eye_spacing(saved);
    EXPECT_NEAR(scaled_separation, 3.0 * 0.40609137, 1e-12);
}

TEST(StereoCamera, SetStereoCameraNormalisesAndKeepsUpWhenZero) {
    const double eye[3] = {1, 2, 3}, dir[3] = {0, 0, -4}, up[3] = {0, 5, 0}, zero[3] = {0, 0, 0};
    set_stereo_camera(eye, dir, up);
    EXPECT_DOUBLE_EQ(stereo_dir[2], -1);
    EXPECT_DOUBLE_EQ(stereo_up[1], 1);
    const double dir2[3] = {3, 0, 0};
    // The zero up vector cannot be normalised, so the up vector from the call before stays in
    // force; the direction (3, 0, 0) still becomes a unit vector and the eye is stored unscaled.
    set_stereo_camera(eye, dir2, zero);
    EXPECT_DOUBLE_EQ(stereo_dir[0], 1);
    EXPECT_DOUBLE_EQ(stereo_up[1], 1);
    EXPECT_DOUBLE_EQ(stereo_eye[2], 3);
}

// The reference: one channel at a time, as the operations are defined.
void reference_frame(std::vector<float>& acc, const std::vector<unsigned char>& frame, std::vector<unsigned char>& out,
                     float decay, float accum, float ret) {
    // The decay comes before the new frame is added; the other order would fade the new frame as
    // well.
    for (float& a : acc) a *= decay;
    for (size_t i = 0; i < acc.size(); i++) acc[i] += accum * frame[i] / 255.0f;
    for (size_t p = 0; p < acc.size() / 4; p++) {
        unsigned c[4];
        for (int k = 0; k < 4; k++) {
            // Rounding happens before the clamp. std::round takes halves away from zero, so 0.5 x
            // 255 = 127.5 gives 128.
            double v = std::round(ret * 255.0 * acc[4 * p + k]);
            c[k] = static_cast<unsigned>(v < 0 ? 0 : v > 255 ? 255 : v);
        }
        store_pixel(out.data(), p, pack_pixel(c[0], c[1], c[2], c[3]));
    }
}

TEST(SoftwareAccumulation, PassesMatchThePerChannelDefinitionWithTails) {
    // Sizes that are not multiples of four leave pixels over after groups of four, and 4 itself
    // leaves none.
    for (size_t n : {1u, 3u, 4u, 7u, 37u}) {
        std::vector<unsigned char> frame(4 * n);
        // 53 is odd, so the byte values do not repeat within 256 entries and a swapped channel or
        // pixel shows up.
        for (size_t i = 0; i < frame.size(); i++) frame[i] = static_cast<unsigned char>((i * 53 + 11) % 256);
        std::vector<float> acc(4 * n, 0.0f), ref(4 * n, 0.0f);
        std::vector<unsigned char> out(4 * n), ref_out(4 * n);
        // After three equal frames the buffer holds 0.1 x (1 + 0.9 + 0.81) = 0.271 of the frame,
        // so byte 223 comes back as 60. Nothing saturates here; the next test covers that.
        for (int f = 0; f < 3; f++) {
            accum_mult_pass(acc.data(), n, 0.9f);
            accum_add_pass(acc.data(), frame.data(), n, 0.1f);
            accum_return_pass(out.data(), acc.data(), n, 1.0f);
            reference_frame(ref, frame, ref_out, 0.9f, 0.1f, 1.0f);
            for (size_t i = 0; i < acc.size(); i++) ASSERT_NEAR(acc[i], ref[i], 1e-5) << n;
            // One step of difference is allowed, because a tiny float difference near a half can
            // round the other way.
            for (size_t i = 0; i < out.size(); i++) ASSERT_NEAR(out[i], ref_out[i], 1) << n << " " << i;
        }
    }
}

TEST(SoftwareAccumulation, ReturnRoundsHalvesUpAndSaturates) {
    struct Case {
        float accumulator, ret;
        int byte;
    } cases[] = {{0.5f, 1, 128}, {0.75f, 1, 191}, {0.875f, 1, 223}, {0.9f, 2, 255}, {-0.3f, 1, 0}, {0.0f, 1, 0}};
    for (const Case& c : cases) {
        // Five equal pixels cover a group of four and one pixel left over.
        std::vector<float> acc(4 * 5, c.accumulator);
        std::vector<unsigned char> out(4 * 5);
        accum_return_pass(out.data(), acc.data(), 5, c.ret);
        for (unsigned char b : out) EXPECT_EQ(b, c.byte) << c.accumulator << " x " << c.ret;
    }
}

}  // namespace

// ---- Flights ----

namespace {

// The parameter runs evenly over the segments, not over the length: t = 0.5 on three segments is
// 1.5, the middle of the second side. t = 5/6 is 2.5, halfway along the closing side from the last
// point back to the first, and just below 1 that side ends at point 0.
TEST(Flights, ClosedPathPointsInterpolateAndWrapAtTheEnd) {
    const Vec3 p[3] = {{0, 0, 0}, {3, 0, 0}, {3, 3, 0}};
    struct Case {
        double t;
        Vec3 expect;
    } cases[] = {{0, {0, 0, 0}}, {0.5, {3, 1.5, 0}}, {1.0 / 6, {1.5, 0, 0}}, {5.0 / 6, {1.5, 1.5, 0}},
                 {std::nextafter(1.0, 0.0), {0, 0, 0}}};
    for (const Case& c : cases) {
        Vec3 q = point_on_closed_path(p, 3, c.t);
        EXPECT_NEAR(q.x, c.expect.x, 1e-9) << c.t;
        EXPECT_NEAR(q.y, c.expect.y, 1e-9) << c.t;
    }
}

// Following a component in stereo: the camera stands on the line from the origin through the
// component's centre, 1.5 box diagonals beyond it and raised by 3, looking at the origin.
TEST(Flights, FollowingInStereoPlacesTheStereoCamera) {
    // The square is centred at (10, 0, 0) with sides of 2, so its diagonal is sqrt(8) and the
    // camera stands at x = 10 + 4.243 = 14.243.
    build_test_knot({{{{9, -1, 0}, {11, -1, 0}, {11, 1, 0}, {9, 1, 0}}, true}});
    int saved_anaglyph = anaglyph_mode;
    double saved_vscale = params.vscale;
    anaglyph_mode = 1;
    params.aastereo = 2;
    fly_along_path("follow", 0, 2, 0);
    ASSERT_EQ(camera_flying, 1);
    fly_step();
    double ex = 10 + 1.5 * std::sqrt(8.0), ez = 3;
    EXPECT_NEAR(stereo_eye[0], 2 * ex, 1e-9);
    EXPECT_NEAR(stereo_eye[2], 2 * ez, 1e-9);
    double len = std::sqrt(ex * ex + ez * ez);
    // The direction is the unit vector from the camera to the origin, so the factor 2 in the eye
    // position cancels out of it.
    EXPECT_NEAR(stereo_dir[0], -ex / len, 1e-9);
    EXPECT_NEAR(stereo_dir[2], -ez / len, 1e-9);
    EXPECT_DOUBLE_EQ(params.vscale, 2);
    // Component -1 ends the flight, so that no later test inherits a moving camera.
    fly_along_path("follow", -1, 2, 0);
    EXPECT_EQ(camera_flying, 0);
    anaglyph_mode = saved_anaglyph;
    params.vscale = saved_vscale;
    set_default_parameters();
}

}  // namespace
