// Frames per second of the view window under a display (Xvfb with the software renderer in CI)
// for knots of 1 000, 3 000 and 10 000 beads in each main drawing style. Without a display the
// benchmarks report an error and do not run.
#include <benchmark/benchmark.h>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/freeglut.h>
#include <GL/glext.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "core/parameters.h"
#include "core/view_requests.h"
#include "model/knot_arrays.h"
#include "model/draw_mode.h"
#include "mesh/tube_frames.h"
#include "render/scene/draw_knot.h"
#include "render/scene/frame.h"
#include "render/scene/scene_passes.h"
#include "render/tubes/smooth_tubes.h"
#include "render/tubes/tube_stream.h"
#include "tests/graphics/graphics_support.h"
#include "tests/unit/knot_test_support.h"

namespace {

// A (2, 3) torus knot of n beads, scaled to fill the view.
void build_torus_knot(int n) {
    std::vector<Vec3> pts;
    pts.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; i++) {
        double t = 2 * M_PI * i / n, r = 6 + 3 * std::cos(3 * t);
        pts.push_back({r * std::cos(2 * t), r * std::sin(2 * t), -3 * std::sin(3 * t)});
    }
    build_test_knot({{pts, true}});
}

bool skipped_without_display(benchmark::State& state) {
    if (std::getenv("DISPLAY") && graphics_test::display_ready()) return false;
    state.SkipWithError("no display");
    for (auto _ : state) {
    }
    return true;
}

// The torus knot held still, or moved (scaled in x and y, as a relaxation moves it) to a place no
// earlier frame of any run has shown.
struct MovingTorusKnot {
    std::vector<Vec3> still;
    explicit MovingTorusKnot(int n) {
        build_torus_knot(n);
        still.assign(knot.bead_positions, knot.bead_positions + n);
    }
    void move() const {
        static long frame = 0;
        double s = 1 + 1e-6 * static_cast<double>(++frame % 100000 + 1);
        for (size_t i = 0; i < still.size(); i++) knot.bead_positions[i] = {still[i].x * s, still[i].y * s, still[i].z};
    }
    void hold() const { std::copy(still.begin(), still.end(), knot.bead_positions); }
};

void BM_ViewFrame(benchmark::State& state) {
    if (skipped_without_display(state)) return;
    int n = static_cast<int>(state.range(0));
    build_torus_knot(n);
    knot_drawing_mode = static_cast<int>(state.range(1));
    params.vscale = 0.3;
    params.bradius = 0.18;
    params.cradius = 0.1;
    graphics_test::pump();
    // Warm-up: the first frames fill the bead list and the screen's tube meshes.
    for (int i = 0; i < 3; i++) draw_view_window();
    glFinish();
    for (auto _ : state) {
        draw_view_window();
        glFinish();
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    knot_drawing_mode = 1;
}

// Styles: smooth tubes 1, cylinders 2, mitred cylinders 4, lines 8, beads 16, points 32.
void styles(benchmark::internal::Benchmark* b) {
    for (int style : {1, 2, 4, 8, 16, 32})
        for (int n : {1000, 3000, 10000}) b->Args({n, style});
}

BENCHMARK(BM_ViewFrame)->Apply(styles)->ArgNames({"beads", "style"})->Unit(benchmark::kMillisecond)->MinTime(0.3)->UseRealTime();

}  // namespace

namespace {

// A knot that moves every frame (as under relaxation) beside the same knot still, smooth tubes,
// in one run: each iteration draws the still frame (drawn again from its streamed buffers), a moved
// frame streamed into buffer objects, and a moved frame drawn face by face (the plain draw), so the
// ratios compare frames drawn under the same machine load.
void BM_MovingKnotView(benchmark::State& state) {
    if (skipped_without_display(state)) return;
    MovingTorusKnot moving(static_cast<int>(state.range(0)));
    auto move = [&] { moving.move(); };
    auto hold = [&] { moving.hold(); };
    knot_drawing_mode = 1;
    params.vscale = 0.3;
    params.bradius = 0.18;
    params.cradius = 0.1;
    graphics_test::pump();
    auto timed = [](auto&& draw) {
        auto t0 = std::chrono::steady_clock::now();
        draw();
        draw_view_window();
        glFinish();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    };
    for (int i = 0; i < 3; i++) draw_view_window();
    glFinish();
    double still_s = 0, streamed_s = 0, plain_s = 0;
    for (auto _ : state) {
        still_s += timed(hold);
        tube_stream_enabled = 1;
        streamed_s += timed(move);
        tube_stream_enabled = 0;
        plain_s += timed(move);
        tube_stream_enabled = 1;
    }
    hold();
    double frames = static_cast<double>(state.iterations());
    state.counters["still_fps"] = frames / still_s;
    state.counters["moving_fps"] = frames / streamed_s;
    state.counters["plain_moving_fps"] = frames / plain_s;
    state.counters["moving/still"] = still_s / streamed_s;
    state.counters["plain/still"] = still_s / plain_s;
}
BENCHMARK(BM_MovingKnotView)->Arg(3000)->Arg(10000)->Arg(30000)->ArgName("beads")->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

}  // namespace

namespace {

// The view window drawing the default smooth tube against a bare probe drawing the same triangles
// the plain way: its own frame (clear, the view's matrices, one interleaved float position and
// normal buffer, one glDrawElements, swap), its buffer made once. The moving knot changes every
// frame (as under relaxation), so it is meshed, uploaded and drawn each time: `moving/probe` sets
// that frame against the probe's still one, `moving/uploading_probe` against a probe frame that
// also uploads its vertices (glBufferData); `halting/probe` is a knot that changes every second
// frame (relaxation slower than the view's redraws, the view turned while it runs). Each iteration draws the four frames one after the
// other, so the ratios compare frames under the same machine load. `same_pixels` is the share of
// the view whose pixels the probe's frame and the knot's agree on.
GLdouble probe_modelview[16], probe_projection[16];

void capture_matrices_and_draw() {
    glGetDoublev(GL_MODELVIEW_MATRIX, probe_modelview);
    glGetDoublev(GL_PROJECTION_MATRIX, probe_projection);
    draw_knot();
}

struct ProbeMesh {
    std::vector<float> vertices;  // x y z nx ny nz
    std::vector<GLuint> indices;
    GLuint vbo = 0, ibo = 0;
};

// The quads between consecutive rings (the closing band turned by the seam), two triangles each.
ProbeMesh probe_mesh_of_rings(const TubeRings& r) {
    ProbeMesh m;
    int n = r.nseg, rings = r.ring_count + r.has_closing;
    for (int v = 0; v < rings * n; v++) {
        const Vec3 &p = r.points[v], &q = r.normals[v];
        const float f[6] = {float(p.x), float(p.y), float(p.z), float(q.x), float(q.y), float(q.z)};
        m.vertices.insert(m.vertices.end(), f, f + 6);
    }
    for (int k = 1; k < rings; k++) {
        int offset = k == r.ring_count ? r.seam : 0;
        GLuint prev = GLuint((k - 1) * n), cur = GLuint(k * n);
        for (int i = 0; i < n; i++) {
            GLuint a = prev + GLuint((i + offset) % n), b = prev + GLuint((i + offset + 1) % n);
            GLuint c = cur + GLuint((i + 1) % n), d = cur + GLuint(i);
            const GLuint tri[6] = {a, b, c, a, c, d};
            m.indices.insert(m.indices.end(), tri, tri + 6);
        }
    }
    return m;
}

void draw_probe_frame(ProbeMesh& m, bool upload) {
    make_view_window_current();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixd(probe_projection);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadMatrixd(probe_modelview);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
    if (upload)
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(m.vertices.size() * sizeof(float)), m.vertices.data(), GL_STREAM_DRAW);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glVertexPointer(3, GL_FLOAT, 6 * sizeof(float), nullptr);
    glNormalPointer(GL_FLOAT, 6 * sizeof(float), reinterpret_cast<const void*>(3 * sizeof(float)));
    glDrawElements(GL_TRIANGLES, GLsizei(m.indices.size()), GL_UNSIGNED_INT, nullptr);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glPopMatrix();
    glutSwapBuffers();
    glFinish();
}

void BM_SmoothTubeAgainstProbe(benchmark::State& state) {
    if (skipped_without_display(state)) return;
    int n = static_cast<int>(state.range(0));
    MovingTorusKnot moving(n);
    auto move = [&] { moving.move(); };
    auto hold = [&] { moving.hold(); };
    knot_drawing_mode = 1;
    params.vscale = 0.3;
    graphics_test::pump();
    scene_function = capture_matrices_and_draw;
    for (int i = 0; i < 3; i++) draw_view_window();
    glFinish();
    scene_function = draw_knot;
    int w = 0, h = 0;
    std::vector<unsigned char> knot_pixels = graphics_test::read_view_pixels(&w, &h);

    // The same rings the view drew, from the GL-free builder.
    TubeSettings settings;
    tube_settings_from_parameters(&settings, ring_cos, ring_sin);
    TubeRings rings;
    build_tube_rings(0, 0, n - 1, true, &settings, 2 * M_PI / (params.ncurve * n), &rings);
    ProbeMesh mesh = probe_mesh_of_rings(rings);
    free_tube_rings(&rings);
    glGenBuffers(1, &mesh.vbo);
    glGenBuffers(1, &mesh.ibo);
    glBindBuffer(GL_ARRAY_BUFFER, mesh.vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(mesh.vertices.size() * sizeof(float)), mesh.vertices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(mesh.indices.size() * sizeof(GLuint)), mesh.indices.data(),
                 GL_STATIC_DRAW);
    draw_probe_frame(mesh, false);
    std::vector<unsigned char> probe_pixels = graphics_test::read_view_pixels(&w, &h);
    glReadBuffer(GL_BACK);
    long same = 0;
    for (size_t p = 0; p + 2 < knot_pixels.size(); p += 3)
        same += knot_pixels[p] == probe_pixels[p] && knot_pixels[p + 1] == probe_pixels[p + 1] &&
                knot_pixels[p + 2] == probe_pixels[p + 2];

    auto seconds = [](auto&& draw) {
        auto t0 = std::chrono::steady_clock::now();
        draw();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    };
    auto view_frame = [] {
        draw_view_window();
        glFinish();
    };
    double still_s = 0, moving_s = 0, probe_still_s = 0, probe_moving_s = 0, halting_s = 0;
    for (auto _ : state) {
        halting_s += seconds([&] {
            move();
            view_frame();
            view_frame();
        });
        still_s += seconds([&] {
            hold();
            view_frame();
        });
        probe_still_s += seconds([&] { draw_probe_frame(mesh, false); });
        moving_s += seconds([&] {
            move();
            view_frame();
        });
        probe_moving_s += seconds([&] { draw_probe_frame(mesh, true); });
    }
    hold();
    glDeleteBuffers(1, &mesh.vbo);
    glDeleteBuffers(1, &mesh.ibo);
    double frames = static_cast<double>(state.iterations());
    state.counters["still_fps"] = frames / still_s;
    state.counters["moving_fps"] = frames / moving_s;
    state.counters["still/probe"] = probe_still_s / still_s;
    state.counters["moving/probe"] = probe_still_s / moving_s;
    state.counters["moving/uploading_probe"] = probe_moving_s / moving_s;
    state.counters["halting/probe"] = 2 * probe_still_s / halting_s;
    state.counters["triangles"] = static_cast<double>(mesh.indices.size() / 3);
    state.counters["same_pixels"] = static_cast<double>(same) / (static_cast<double>(w) * h);
}
BENCHMARK(BM_SmoothTubeAgainstProbe)
    ->Arg(3000)
    ->Arg(30000)
    ->ArgName("beads")
    ->Unit(benchmark::kMillisecond)
    ->MinTime(5.0)
    ->UseRealTime();

}  // namespace
