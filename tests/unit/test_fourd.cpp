// The 4-D views against the mathematics: plane rotations and their product, the projections
// (perspective scaling, the Hopf map), the spun surface's records and when they are rebuilt, and the
// twist about the chord against Rodrigues' rotation.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "app/register_all.h"
#include "core/command.h"
#include "core/parameters.h"
#include "core/runtime.h"
#include "core/view_requests.h"
#include "fourd/display_options.h"
#include "fourd/fourd.h"
#include "fourd/fourd_hooks.h"
#include "fourd/spin_surface.h"
#include "fourd/view_4d.h"
#include "model/draw_mode.h"
#include "model/knot_arrays.h"
#include "render/overlays/specials.h"
#include "tests/unit/knot_test_support.h"
#include "tests/unit/output_capture.h"

namespace {

struct Point4 {
    double v[4];
};

Point4 apply(const Matrix4& m, const Point4& p) {
    Point4 out;
    for (int r = 0; r < 4; r++) out.v[r] = m.m[r] * p.v[0] + m.m[r + 4] * p.v[1] + m.m[r + 8] * p.v[2] + m.m[r + 12] * p.v[3];
    return out;
}

// The turn of a point in the plane of axes a, b written out by hand: x'a = cos xa + sin xb,
// x'b = -sin xa + cos xb.
Point4 turn_in_plane(const Point4& p, double theta, int a, int b) {
    Point4 out = p;
    out.v[a] = std::cos(theta) * p.v[a] + std::sin(theta) * p.v[b];
    out.v[b] = -std::sin(theta) * p.v[a] + std::cos(theta) * p.v[b];
    return out;
}

class FourD : public ::testing::Test {
protected:
    void SetUp() override {
        if (!command_exists("splane")) register_all_commands();
        set_default_parameters();
        graphics_enabled = 0;
        saved_drawing_mode = knot_drawing_mode;
        saved_show_flags = show_flags;
        CaptureOutput quiet;
        reset_4d_views();
        set_4d_projection_mode(0, "persp", 1);
        for (double& t : spin_theta) t = 0.0;
        fourd_object_loaded = 0;
    }
    void TearDown() override {
        for (double& t : spin_theta) t = 0.0;
        CaptureOutput quiet;
        reset_4d_views();
        set_4d_projection_mode(0, "persp", 1);
        // A spin draws the surface and shows its plane from then on.
        knot_drawing_mode = saved_drawing_mode;
        show_flags = saved_show_flags;
    }
    int saved_drawing_mode = 0;
    unsigned int saved_show_flags = 0;
};

TEST_F(FourD, PlaneRotationsTurnOneAxisTowardsTheOther) {
    const double s = std::sqrt(0.5), c30 = std::cos(M_PI / 6), s30 = 0.5;
    struct Row {
        double degrees;
        int a, b;
        Point4 in, out;
    } rows[] = {
        {90, 0, 3, {{1, 0, 0, 0}}, {{0, 0, 0, -1}}},
        {90, 0, 3, {{0, 0, 0, 1}}, {{1, 0, 0, 0}}},
        {90, 1, 2, {{0, 1, 0, 0}}, {{0, 0, -1, 0}}},
        {180, 0, 1, {{1, 2, 3, 4}}, {{-1, -2, 3, 4}}},
        {45, 2, 3, {{0, 0, 1, 1}}, {{0, 0, 2 * s, 0}}},
        {30, 3, 1, {{5, 1, 7, 2}}, {{5, c30 * 1 - s30 * 2, 7, c30 * 2 + s30 * 1}}},
    };
    for (const Row& r : rows) {
        Matrix4 m = plane_rotation_matrix(r.degrees * M_PI / 180, axis_mask(r.a), axis_mask(r.b));
        Point4 got = apply(m, r.in);
        for (int k = 0; k < 4; k++) EXPECT_NEAR(got.v[k], r.out.v[k], 1e-12) << r.degrees << " in (" << r.a << ", " << r.b << ")";
    }
}

// V = R2 R1 R0: the same as turning in plane 0, then plane 1, then plane 2.
TEST_F(FourD, ViewMatrixTurnsInPlaneZeroFirstThenOneThenTwo) {
    struct Row {
        int planes[3][2];
        double degrees[3];
    } rows[] = {
        {{{0, 3}, {1, 2}, {2, 3}}, {90, 0, 0}},
        {{{0, 3}, {1, 2}, {2, 3}}, {30, 50, 70}},
        {{{0, 1}, {0, 2}, {1, 3}}, {200, 13, 301}},
        {{{3, 0}, {2, 1}, {1, 0}}, {359, 181, 45}},
    };
    for (const Row& r : rows) {
        CaptureOutput quiet;
        for (int k = 0; k < 3; k++) {
            ASSERT_TRUE(set_rotation_plane(k, r.planes[k][0], r.planes[k][1], 3));
            spin_theta[k] = r.degrees[k] * M_PI / 180;
        }
        build_view_matrix_4d();
        for (int col = 0; col < 4; col++) {
            Point4 e = {{0, 0, 0, 0}};
            e.v[col] = 1;
            Point4 want = e;
            for (int k = 0; k < 3; k++) want = turn_in_plane(want, spin_theta[k], r.planes[k][0], r.planes[k][1]);
            Point4 got = apply(view_matrix_4d, e);
            for (int row = 0; row < 4; row++) EXPECT_NEAR(got.v[row], want.v[row], 1e-12) << "column " << col;
        }
    }
}

TEST_F(FourD, SaxesRefusesEqualAndOutOfRangeAxes) {
    CaptureOutput out;
    const int bad[][3] = {{3, 0, 1}, {0, 2, 2}, {0, -1, 2}, {-1, 0, 1}, {1, 0, 4}};
    for (const auto& b : bad) EXPECT_FALSE(set_rotation_plane(b[0], b[1], b[2], 3));
    EXPECT_EQ(rotation_plane_table[0].a_mask, 8);
    EXPECT_EQ(rotation_plane_table[0].b_mask, 1);
    EXPECT_EQ(rotation_plane_table[1].a_mask, 4);
    EXPECT_EQ(rotation_plane_table[1].b_mask, 2);
}

TEST_F(FourD, ProjectionsOfTheRotatedPoint) {
    params.p4deye = 40;
    build_view_matrix_4d();  // all angles 0: V is the identity
    double out[3], depth = 0;
    struct Row {
        const char* mode;
        Point4 in;
        double out[3];
        double depth;
    } rows[] = {
        {"ortho", {{1, 2, 3, 20}}, {1, 2, 3}, 20},
        {"persp", {{1, 2, 3, 20}}, {2, 4, 6}, 20},        // e / (e - d) = 40 / 20
        {"persp", {{1, 2, 3, -40}}, {0.5, 1, 1.5}, -40},
        {"hopf", {{1, 0, 0, 0}}, {0, 0, 1}, 0},
        {"hopf", {{0, 1, 0, 0}}, {0, 0, -1}, 0},
        {"hopf", {{std::sqrt(0.5), std::sqrt(0.5), 0, 0}}, {1, 0, 0}, 0},
        {"hopf", {{0, 0, 0, 2}}, {0, 0, -4}, 2},
    };
    for (const Row& r : rows) {
        CaptureOutput quiet;
        set_4d_projection_mode(0, r.mode, 1);
        const double* p = r.in.v;
        project_4d_point(out, p[0], p[1], p[2], p[3]);
        for (int k = 0; k < 3; k++) EXPECT_NEAR(out[k], r.out[k], 1e-12) << r.mode << " coordinate " << k;
        project_4d_point_w(out, &depth, p[0], p[1], p[2], p[3]);
        for (int k = 0; k < 3; k++) EXPECT_NEAR(out[k], r.out[k], 1e-12) << r.mode << " with depth";
        EXPECT_NEAR(depth, r.depth, 1e-12) << r.mode;
    }
    // The test mapping: perspective, with the unscaled coordinate 4dsl as the depth.
    CaptureOutput quiet;
    set_4d_projection_mode(0, "test", 1);
    params.p4dsl = 1;
    project_4d_point_w(out, &depth, 1, 2, 3, 20);
    EXPECT_NEAR(out[1], 4, 1e-12);
    EXPECT_NEAR(depth, 2, 1e-12);
}

// The Hopf map sends the sphere of radius r onto the sphere of radius r^2, after any rotation.
TEST_F(FourD, HopfImageLiesOnTheSphereOfTheSquaredRadius) {
    CaptureOutput quiet;
    set_4d_projection_mode(0, "hopf", 1);
    spin_theta[0] = 0.7, spin_theta[1] = 2.1, spin_theta[2] = 4.0;
    build_view_matrix_4d();
    const double pts[][4] = {{1, 2, 3, 4}, {-0.5, 0.25, 3, -1}, {0, 0, 0, 7}, {2, -2, 2, -2}};
    for (const auto& p : pts) {
        double out[3], r2 = p[0] * p[0] + p[1] * p[1] + p[2] * p[2] + p[3] * p[3];
        project_4d_point(out, p[0], p[1], p[2], p[3]);
        EXPECT_NEAR(std::sqrt(out[0] * out[0] + out[1] * out[1] + out[2] * out[2]), r2, 1e-9 * r2);
    }
}

std::vector<Vec3> torus_knot_beads(int n) {
    std::vector<Vec3> pts;
    for (int i = 0; i < n; i++) {
        double t = 2 * M_PI * i / n, r = 6 + 2.5 * std::cos(3 * t);
        pts.push_back({r * std::cos(2 * t), r * std::sin(2 * t), -2.5 * std::sin(3 * t)});
    }
    return pts;
}

Vec3 frame_of(const Vec3& p) {
    Vec3 d, out;
    subtract_vectors(&d, &p, &spin_frame.origin);
    to_basis_coordinates(&out, &d, &spin_frame.e0, &spin_frame.e1, &spin_frame.e2);
    return out;
}

TEST_F(FourD, SpunSurfaceHasOneRingPerEdgeAroundThePlane) {
    build_test_knot({{torus_knot_beads(30), true}});
    params.p4dss = 30;
    CaptureOutput out;
    set_spin_plane(0, 15, 2, 0);
    ASSERT_TRUE(spin_knot());
    EXPECT_EQ(out.take(), "");
    ASSERT_EQ(spin_surface.count, 450);
    EXPECT_EQ(knot_drawing_mode, 2048);
    int bead = spin_state.start_bead;
    for (int e = 0; e < 15; e++) {
        Vec3 a = frame_of(knot.bead_positions[bead]);
        const SpinSegment4ds& first = spin_surface.records[30 * e];
        const SpinSegment4ds& last = spin_surface.records[30 * e + 29];
        EXPECT_EQ(first.corners[0][3], 0.0);
        EXPECT_NEAR(last.corners[3][3], 0.0, 1e-12);
        EXPECT_NEAR(last.corners[3][2], a.z, 1e-12);
        // Every corner keeps its height above the plane: (z, w) on the circle of radius |h|.
        for (int k = 0; k < 30; k++) {
            const double* c = spin_surface.records[30 * e + k].corners[0];
            EXPECT_NEAR(std::hypot(c[2], c[3]), std::fabs(a.z), 1e-9);
            EXPECT_NEAR(c[0], a.x, 1e-12);
        }
        bead = knot.next_bead[bead];
    }
    EXPECT_EQ(bead, spin_state.end_bead);
}

// A second spin with nothing changed only reprojects; each input of the surface makes it rebuild.
TEST_F(FourD, SpinRebuildsOnlyWhenAnInputChanged) {
    struct Row {
        const char* change;
        void (*apply)();
        bool rebuilds;
    } rows[] = {
        {"nothing", [] {}, false},
        {"angles", [] { spin_theta[0] = 1.0; }, false},
        {"4dss", [] { params.p4dss = 12; }, true},
        {"tsn", [] { params.tsn = 1, params.tsba = 2, params.tsbb = 9; }, true},
        {"plane beads", [] { set_spin_plane(3, 17, 2, 0); }, true},
        {"plane angle", [] { set_spin_plane(0, 15, 3, 20); }, true},
        {"style by depth", [] { params.p4dscm = 1, params.p4dsm = 3; }, true},
    };
    for (const Row& r : rows) {
        SetUp();
        build_test_knot({{torus_knot_beads(30), true}});
        params.p4dss = 30;
        CaptureOutput quiet;
        set_spin_plane(0, 15, 2, 0);
        ASSERT_TRUE(spin_knot());
        spin_surface.records[0].corners[1][0] += 100.0;
        r.apply();
        ASSERT_TRUE(spin_knot()) << r.change;
        const SpinSegment4ds& rec = spin_surface.records[0];
        bool rebuilt = rec.corners[1][0] < 50.0;
        EXPECT_EQ(rebuilt, r.rebuilds) << r.change;
        // Either way the images follow the corners as they are now.
        double img[3];
        project_4d_point(img, rec.corners[1][0], rec.corners[1][1], rec.corners[1][2], rec.corners[1][3]);
        for (int k = 0; k < 3; k++) EXPECT_NEAR(rec.projected[1][k], img[k], 1e-9) << r.change;
    }
}

// The twist about the chord is the right-handed rotation by phi x tsn about the unit vector u from
// the chord's centre (Rodrigues: v cos + (u x v) sin + u (u . v)(1 - cos)).
TEST_F(FourD, TwistPointIsTheRotationAboutTheChord) {
    build_test_knot({{torus_knot_beads(30), true}});
    CaptureOutput quiet;
    set_spin_plane(0, 15, 3, 33);
    const int tsn_values[] = {1, -1, 2};
    for (int tsn : tsn_values) {
        params.tsn = tsn, params.tsba = 4, params.tsbb = 11;
        ASSERT_TRUE(setup_twist_spinning());
        Vec3 M, D, centre, u;
        midpoint(&M, &knot.bead_positions[4], &knot.bead_positions[11]);
        subtract_vectors(&D, &knot.bead_positions[4], &M);
        centre = frame_of(M);
        to_basis_coordinates(&u, &D, &spin_frame.e0, &spin_frame.e1, &spin_frame.e2);
        normalize_vector(&u, &u);
        const double phis[] = {0.3, 1.7, M_PI, 5.9, 2 * M_PI};
        for (double phi : phis) {
            Vec3 p = frame_of(knot.bead_positions[7]), v, uxv, want;
            subtract_vectors(&v, &p, &centre);
            cross_product(&uxv, &u, &v);
            double a = phi * tsn, c = std::cos(a), s = std::sin(a), uv = dot_product(&u, &v);
            set_vector(&want, centre.x + v.x * c + uxv.x * s + u.x * uv * (1 - c),
                       centre.y + v.y * c + uxv.y * s + u.y * uv * (1 - c),
                       centre.z + v.z * c + uxv.z * s + u.z * uv * (1 - c));
            Vec3 got = twist_point(p, phi);
            EXPECT_NEAR(got.x, want.x, 1e-9) << "tsn " << tsn << " phi " << phi;
            EXPECT_NEAR(got.y, want.y, 1e-9);
            EXPECT_NEAR(got.z, want.z, 1e-9);
        }
    }
}

TEST_F(FourD, KnotChangeAsksForThePlaneAgain) {
    build_test_knot({{torus_knot_beads(30), true}});
    CaptureOutput out;
    set_spin_plane(0, 15, 2, 0);
    EXPECT_TRUE(spin_state.plane_positioned);
    knot_changed();
    EXPECT_FALSE(spin_state.plane_positioned);
    ASSERT_TRUE(spin_knot());
    EXPECT_NE(out.take().find("Spin plane not positioned!"), std::string::npos);
}

// Depth colouring: far from the depth of full brightness every record fades out and is hidden; at
// that depth the colour is the hue 4dhue + 4dhmult (w0 + w1 + w2 + w3).
TEST_F(FourD, DepthColouringFadesAndHidesFarRecords) {
    build_test_knot({{torus_knot_beads(30), true}});
    CaptureOutput quiet;
    set_spin_plane(0, 15, 2, 0);
    params.p4dscm = 1, params.p4dsm = 1;
    ASSERT_TRUE(spin_knot());
    EXPECT_EQ(surface_colour_mode, 11);
    params.p4dvalue = 1, params.p4dvdepth = 1000;
    reproject_spun_surface();
    for (int i = 0; i < spin_surface.count; i++) ASSERT_EQ(spin_surface.records[i].active, 0) << i;
    params.p4dvalue = 0;
    reproject_spun_surface();
    for (int i = 0; i < spin_surface.count; i++) ASSERT_EQ(spin_surface.records[i].active, 1) << i;
}

// The panel's actions: the movie toggle installs the timed spin as the idle command (after the
// clock restart) and clears it again; the angle sliders turn the surface unless "Noupdate" is on.
std::string idle_text;
int idle_flag = -1;
void record_idle(const char* text, int flag) {
    idle_text = text;
    idle_flag = flag;
}

TEST_F(FourD, PanelActionsDriveTheAnimationAndTheAngles) {
    FourDServices saved = fourd_services;
    fourd_services.set_idle_function = record_idle;
    fourd_services.redisplay_view_window = nullptr;
    const ViewRequests saved_requests = view_requests();
    ViewRequests no_controls = saved_requests;
    no_controls.refresh_controls = nullptr;
    install_view_requests(no_controls);
    build_test_knot({{torus_knot_beads(30), true}});
    CaptureOutput out;
    set_spin_plane(0, 15, 2, 0);
    ASSERT_TRUE(spin_knot());
    out.take();

    spin_movie_on = 1;
    spin_increments[0] = 1.5, spin_increments[1] = 0, spin_increments[2] = -3;
    toggle_spin_animation();
    EXPECT_EQ(idle_text, "spin tincr 1.500000 0.000000 -3.000000");
    EXPECT_EQ(idle_flag, 1);
    EXPECT_EQ(out.take(), "");
    spin_increments[0] = spin_increments[2] = 0;
    toggle_spin_animation();
    EXPECT_NE(out.take().find("Adjust the three `inc' sliders to non-zero values."), std::string::npos);
    spin_movie_on = 0;
    toggle_spin_animation();
    EXPECT_EQ(idle_text, "");
    EXPECT_EQ(idle_flag, 0);

    double before = spin_surface.records[5].projected[2][0];
    spin_theta_degrees[0] = 90;
    spin_update_suspended = 1;
    apply_spin_increments();
    EXPECT_NEAR(spin_theta[0], M_PI / 2, 1e-12);
    EXPECT_EQ(spin_surface.records[5].projected[2][0], before);
    spin_update_suspended = 2;
    apply_spin_increments();
    double img[3];
    const double* c = spin_surface.records[5].corners[2];
    project_4d_point(img, c[0], c[1], c[2], c[3]);
    EXPECT_NEAR(spin_surface.records[5].projected[2][0], img[0], 1e-12);
    EXPECT_NE(spin_surface.records[5].projected[2][0], before);
    fourd_services = saved;
    install_view_requests(saved_requests);
}

// The drawing letters: plain letters replace the flags, "+" adds, "~" clears the named bits when
// any is set and sets them all otherwise; p with a number chooses the polytope.
TEST_F(FourD, DrawingLettersReplaceAddAndToggle) {
    struct Row {
        int before;
        const char* letters;
        const char* number;
        int count, after, polytope;
    } rows[] = {
        {1, "+a", "", 1, 5, 4},  {1, "~sa", "", 1, 0, 4}, {0, "~sa", "", 1, 5, 4},
        {7, "c", "", 1, 2, 4},   {1, "p", "0", 2, 8, 0},  {1, "sq", "", 1, 1, 4},
    };
    for (const Row& r : rows) {
        CaptureOutput out;
        drawing_flags_4d = r.before;
        polytope_index_4d = 4;
        set_4d_drawing_mode(r.letters, r.number, r.count);
        EXPECT_EQ(drawing_flags_4d, r.after) << r.letters << " on " << r.before;
        EXPECT_EQ(polytope_index_4d, r.polytope) << r.letters;
    }
    drawing_flags_4d = 1;
}

}  // namespace
