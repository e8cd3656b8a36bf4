// Writers that make their files in pieces: jvxout's and objout's tubes meshed straight from the tube
// geometry, and jvxout's whole point and face passes over the drawn view, against the same lines
// written one by one through the hooks of the drawing, the spun-surface file's pieces against the records
// encoded here, both on any number of threads; and the output routine's direct writes, from the
// writing thread or from the pieces' makers, which must keep the stream's place and its failures.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "app/register_all.h"
#include "core/background_writer.h"
#include "core/command.h"
#include "core/output.h"
#include "core/ordered_pieces.h"
#include "core/parallel.h"
#include "core/parameters.h"
#include "core/runtime.h"
#include "core/safe_file.h"
#include "export/nurbs_export.h"
#include "export/wavefront_export.h"
#include "export/wavefront_tubes.h"
#include "fourd/spin_surface.h"
#include "model/knot_arrays.h"
#include "render/scene/draw_hooks.h"
#include "render/scene/face_hooks.h"
#include "render/scene/frame.h"
#include "writer_test_support.h"

namespace {

class WriterPiecesTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = prepare_writer_test("jvxout", 4000, "writer-pieces");
        ASSERT_FALSE(dir.empty());
    }
    void TearDown() override {
        wavefront_whole_passes = 1;
        wavefront_direct_meshing = 1;
        set_parallel_threads(0);
        capture_output = 0;
        captured_output.clear();
        remove_scratch_folder(dir);
    }
    std::string run(const std::string& line) {
        capture_output = 1;
        captured_output.clear();
        execute_command_line(line.c_str());
        capture_output = 0;
        return captured_output;
    }
    static std::string contents(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    // The file without its date line, which differs from run to run.
    std::string jvx() {
        std::string s = contents(dir + "/j.jvx");
        size_t at = s.find("<meta date=");
        if (at != std::string::npos) s.erase(at, s.find('\n', at) - at);
        return s;
    }
    std::string dir;
};

// Closed and open tubes, links, ring sizes that do and do not divide a piece, the tail ring of an
// open tube, components' own resolutions and twists, a hidden component, and more rings than a
// window of the direct meshing holds (torus 3 2 3000: 18000).
TEST_F(WriterPiecesTest, JvxDirectAndWholePassesWriteTheLinesOfTheHooks) {
    const char* knots[] = {"torus 3 2 3000", "torus 2 4 900; nsegments = 9", "torus 3 5 700; open 0; ncurve = 5",
                           "torus 2 6 800; open 1; nsegments = 7",
                           "torus 4 2 600; open 1; nseg 8 13; ncur 3 6; twist 0 5; itw = 1",
                           "torus 6 3 300; hide 1"};
    run("smart = 0");
    for (const char* k : knots) {
        run(k);
        ASSERT_GT(knot.bead_count, 0) << k;
        wavefront_whole_passes = 0;
        wavefront_direct_meshing = 0;
        run("jvxout " + dir + "/j");
        const std::string one_by_one = jvx();
        ASSERT_GT(one_by_one.size(), 100000u) << k;
        wavefront_whole_passes = 1;
        for (int direct : {0, 1}) {
            wavefront_direct_meshing = direct;
            for (int threads : {1, 3, 0}) {
                set_parallel_threads(threads);
                std::string said = run("jvxout " + dir + "/j");
                EXPECT_NE(said.find("Data written"), std::string::npos) << said;
                EXPECT_TRUE(jvx() == one_by_one) << k << " direct " << direct << " threads " << threads;
            }
        }
    }
}

// objout's files and texts (the progress percentages included) with the tubes meshed straight
// from the tube geometry and taken from the drawn passes: a knot, an open component, a link split
// into files with components' own resolutions and twists, with and without normals.
TEST_F(WriterPiecesTest, ObjoutDirectWritesTheBytesOfTheDrawnPasses) {
    struct Case {
        const char* knot;
        const char* files[2];
    };
    const Case cases[] = {{"torus 3 2 3000", {"/o.obj", nullptr}},
                          {"torus 3 5 700; open 0; ncurve = 5", {"/o.obj", nullptr}},
                          {"torus 4 2 600; open 1; nseg 8 13; ncur 3 6; twist 0 5; itw = 1", {"/o00.obj", "/o01.obj"}}};
    run("smart = 0");
    for (const Case& c : cases) {
        run(c.knot);
        ASSERT_GT(knot.bead_count, 0) << c.knot;
        for (const char* normals : {"", "normals "}) {
            std::string said[2], files[2];
            for (int direct : {0, 1}) {
                wavefront_direct_meshing = direct;
                said[direct] = run(std::string("objout ") + normals + dir + "/o");
                for (const char* f : c.files) {
                    if (!f) continue;
                    // The group's number goes up with every file written.
                    std::string text = contents(dir + f);
                    const size_t at = text.find("\ng knot");
                    if (at != std::string::npos) text.erase(at, text.find('\n', at + 1) - at);
                    files[direct] += text + "\n----\n";
                }
            }
            ASSERT_GT(files[0].size(), 50000u) << c.knot;
            EXPECT_EQ(said[1], said[0]) << c.knot << " " << normals;
            EXPECT_TRUE(files[1] == files[0]) << c.knot << " " << normals;
        }
    }
}

// Big-endian singles, four corners of x y z w a record after the magic and the count; more
// records than three pieces hold.
TEST_F(WriterPiecesTest, SpunSurfaceFileIsItsRecordsOnAnyThreadCount) {
    run("torus 3 2 2000; spin 60");
    const long records = spin_surface.count;
    ASSERT_GT(records, 3 * 16384);
    std::string expect = "QX4D";
    auto put = [&](uint32_t v) {
        for (int s = 24; s >= 0; s -= 8) expect.push_back(static_cast<char>(v >> s & 0xff));
    };
    put(static_cast<uint32_t>(records));
    for (long r = 0; r < records; r++)
        for (const double* corner : spin_surface.records[r].corners)
            for (int i = 0; i < 4; i++) {
                float f = static_cast<float>(corner[i]);
                uint32_t u;
                std::memcpy(&u, &f, 4);
                put(u);
            }
    for (int threads : {1, 4, 0}) {
        set_parallel_threads(threads);
        run("ssave " + dir + "/u");
        EXPECT_TRUE(contents(dir + "/u.4ds") == expect) << "threads " << threads;
    }
}

// POV-Ray's bicubic patches of a net as the plain way makes them: the tangent points t(X, Q, Y) =
// X + unit(unit(X - Q) + unit(Y - X)) |Y - X| / 3 (unit(0) = 0), optionally moved into the
// corner's tangent plane, the inner points completing the parallelograms, and every number by
// snprintf's "%f". Nets of one to seven points around and a few to 1500 along (pieces that end
// inside a column), with points that meet (edges and mean directions of length zero), negative
// zeros, values near a rounding tie of the sixth decimal and past a million, a limit that leaves
// cells out, names that start past zero, and any number of threads.
std::string plain_povray_patches(const ControlNet& net, int first_counter, int limit, bool plane) {
    auto at = [&](const Vec3* a, int u, int v) {
        u = ((u % net.nu) + net.nu) % net.nu;
        v = ((v % net.nv) + net.nv) % net.nv;
        return a[static_cast<size_t>(v) * net.nu + u];
    };
    auto unit = [](Vec3 v) {
        double len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
        return len > 0 ? Vec3{v.x / len, v.y / len, v.z / len} : Vec3{0, 0, 0};
    };
    auto t = [&](Vec3 x, Vec3 q, Vec3 y) {
        Vec3 a = unit(Vec3{x.x - q.x, x.y - q.y, x.z - q.z});
        Vec3 d{y.x - x.x, y.y - x.y, y.z - x.z};
        double len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        Vec3 b = unit(d);
        Vec3 m = unit(Vec3{a.x + b.x, a.y + b.y, a.z + b.z});
        return Vec3{x.x + m.x * len / 3, x.y + m.y * len / 3, x.z + m.z * len / 3};
    };
    std::string out;
    char line[1200];
    int counter = first_counter;
    for (int i = 0; i < net.nu; i++)
        for (int j = 0; j < net.nv; j++, counter++) {
            if (counter % net.nv > limit) continue;
            auto P = [&](int u, int v) { return at(net.points, u, v); };
            Vec3 A = P(i, j), B = P(i + 1, j), C = P(i, j + 1), D = P(i + 1, j + 1);
            Vec3 tp[8] = {t(A, P(i - 1, j), B),     t(B, P(i + 2, j), A),     t(A, P(i, j - 1), C),
                          t(B, P(i + 1, j - 1), D), t(C, P(i, j + 2), A),     t(D, P(i + 1, j + 2), B),
                          t(C, P(i - 1, j + 1), D), t(D, P(i + 2, j + 1), C)};
            if (plane) {
                const Vec3 corner[8] = {A, B, A, B, C, D, C, D};
                const int cu[8] = {i, i + 1, i, i + 1, i, i + 1, i, i + 1}, cv[8] = {j, j, j, j, j + 1, j + 1, j + 1, j + 1};
                for (int k = 0; k < 8; k++) {
                    Vec3 n = at(net.normals, cu[k], cv[k]);
                    Vec3 w{tp[k].x - corner[k].x, tp[k].y - corner[k].y, tp[k].z - corner[k].z};
                    double d = n.x * w.x + n.y * w.y + n.z * w.z;
                    tp[k] = Vec3{corner[k].x + w.x - n.x * d, corner[k].y + w.y - n.y * d, corner[k].z + w.z - n.z * d};
                }
            }
            auto inner = [](Vec3 p, Vec3 q, Vec3 c) { return Vec3{p.x + q.x - c.x, p.y + q.y - c.y, p.z + q.z - c.z}; };
            const Vec3 points[16] = {A,     tp[0], tp[1], B,     tp[2], inner(tp[0], tp[2], A), inner(tp[1], tp[3], B), tp[3],
                                     tp[4], inner(tp[4], tp[6], C), inner(tp[5], tp[7], D), tp[5], C, tp[6], tp[7], D};
            std::snprintf(line, sizeof line, "#declare knot%d = bicubic_patch {\n   type 1 flatness 0.01 u_steps 3 v_steps 3,", counter);
            out += line;
            for (int k = 0; k < 16; k++) {
                std::snprintf(line, sizeof line, "%s   <%f, %f, %f>", k ? ",\n" : "", points[k].x, points[k].y, points[k].z);
                out += line;
            }
            std::snprintf(line, sizeof line, "\n   texture {ksurf}\n}\nobject {knot%d transform QX_transform}\n", counter);
            out += line;
        }
    return out;
}

TEST_F(WriterPiecesTest, PovrayPatchesAreThoseOfThePlainFormula) {
    struct Case {
        int nu, nv, first_counter, limit;
        bool plane;
        const char* what;
    };
    const Case cases[] = {{7, 1500, 0, INT_MAX, false, "a tube"},
                          {7, 1500, 0, INT_MAX, true, "in the tangent planes"},
                          {3, 40, 17, 12, false, "cells left out, names from 17"},
                          {2, 5, 0, INT_MAX, true, "two around"},
                          {1, 3, 0, INT_MAX, false, "one around"},
                          {5, 1, 0, INT_MAX, false, "one along"}};
    unsigned long long x = 0x9E3779B97F4A7C15ULL;
    auto next = [&] {
        x ^= x << 13, x ^= x >> 7, x ^= x << 17;
        return static_cast<double>(x >> 11) * 0x1p-53;
    };
    const double specials[] = {0.0, -0.0, 0.0000005, -2.4999995, 1234567.25, -0.0000004, 12.5000005};
    for (const Case& c : cases) {
        std::vector<Vec3> points(static_cast<size_t>(c.nu) * c.nv), normals(points.size());
        for (size_t k = 0; k < points.size(); k++) {
            const double angle = 6.283185307179586 * static_cast<double>(k % c.nu) / c.nu;
            const double along = static_cast<double>(k / c.nu);
            points[k] = Vec3{std::cos(angle) + 0.01 * along, std::sin(angle) - 0.003 * along, 0.2 * next() - 0.1};
            // Every few points, one that meets its neighbour or has a special coordinate.
            if (k % 11 == 3 && k > 0) points[k] = points[k - 1];
            if (k % 13 == 5) points[k].x = specials[(k / 13) % 7];
            if (k % 17 == 2) points[k].z = -0.0;
            // A few rows in a plane x = -0: differences of zeros whose signs tell.
            if (along >= 5 && along < 9) points[k].x = -0.0;
            double nx = next() - 0.5, ny = next() - 0.5, nz = next() - 0.5, n = std::sqrt(nx * nx + ny * ny + nz * nz);
            normals[k] = Vec3{nx / n, ny / n, nz / n};
        }
        if (c.nu * c.nv > 4) points[4] = points[c.nu > 1 ? 3 : 4];
        ControlNet net;
        net.points = points.data();
        net.normals = normals.data();
        net.nu = c.nu;
        net.nv = c.nv;
        net.filled = c.nu * c.nv;
        const std::string expect = plain_povray_patches(net, c.first_counter, c.limit, c.plane);
        ASSERT_GT(expect.size(), 100u) << c.what;
        for (int threads : {1, 3, 0}) {
            set_parallel_threads(threads);
            const std::string path = dir + "/p.pov";
            FILE* f = open_output_path(path);
            ASSERT_NE(f, nullptr);
            EXPECT_TRUE(write_povray_net_patches(f, net, c.first_counter, c.limit, c.plane));
            ASSERT_TRUE(finish_output(f, true));
            const std::string made = contents(path);
            EXPECT_TRUE(made == expect) << c.what << ", threads " << threads << ": " << made.size() << " bytes, not "
                                        << expect.size();
        }
    }
}

// povray's net taken from a tube's rings whole is the net that the face-by-face store collects
// through the drawing's hooks: its patches are those of the plain formula over that net. A closed
// tube with and without a twist (a seam offset in its closing band) and an open one (its end caps
// still come face by face, before and after the bands).
TEST_F(WriterPiecesTest, PovrayNetFromTheRingsIsTheNetOfTheFaces) {
    struct Case {
        double twist;
        bool open;
    } cases[] = {{0, false}, {1.3, false}, {0.4, true}};
    for (const Case& c : cases) {
        run("torus 3 2 300; smart = 0; ncur = 3; twist = " + std::to_string(c.twist));
        ComponentRecord& component = knot.component_table[0];
        if (c.open) component.closed = 0;
        const int nu = params.nsegments, nv = params.ncurve * knot.bead_count;
        std::vector<Vec3> points(static_cast<size_t>(nu) * nv), normals(points.size());
        control_net.points = points.data();
        control_net.normals = normals.data();
        control_net.nu = nu;
        control_net.nv = nv;
        control_net.filled = 0;
        control_net.surface_mode = 0;
        stash_draw_method(0);
        set_draw_method("NURBS");
        draw_view_window();
        stash_draw_method(1);
        ControlNet faces = control_net;
        control_net.points = control_net.normals = nullptr;
        control_net.nu = control_net.nv = control_net.filled = 0;
        ASSERT_GT(faces.filled, nu * (nv - 12));
        const int limit = c.open ? params.ncurve * (knot.bead_count - 3) : INT_MAX;
        const std::string expect = plain_povray_patches(faces, 0, limit, params.bezplane != 0);
        run("povray " + dir + "/p");
        const std::string made = contents(dir + "/p.pov");
        ASSERT_GT(made.size(), expect.size()) << c.twist;
        EXPECT_LT(made.size() - expect.size(), 400u) << c.twist;
        EXPECT_TRUE(made.compare(made.size() - expect.size(), expect.size(), expect) == 0)
            << "twist " << c.twist << (c.open ? ", open" : "");
        component.closed = 1;
    }
}

// An open tube leaves the last places of its net unwritten; its file reads them as zero whatever
// the net's memory held before (here the net of a closed tube of the same size), as a net cleared
// when it was made would.
TEST_F(WriterPiecesTest, PovrayNetPlacesAnOpenTubeLeavesReadAsZero) {
    run("torus 2 3; smart = 0; open all");
    run("povray " + dir + "/p");
    const std::string open_first = contents(dir + "/p.pov");
    ASSERT_GT(open_first.size(), 1000u);
    run("close all; povray " + dir + "/p; open all; povray " + dir + "/p");
    EXPECT_TRUE(contents(dir + "/p.pov") == open_first);
}

// Bytes written past the stream's buffer come after what it holds; the stream then knows where it
// is, so a seek back patches the right bytes; a failed direct write fails the commit and keeps the
// old file. Pieces of no bytes (alone or among others) write nothing and fail nothing.
TEST_F(WriterPiecesTest, DirectWritesKeepTheStreamsPlaceAndItsFailures) {
    const std::string path = dir + "/d.txt";
    FILE* f = open_output_path(path);
    ASSERT_NE(f, nullptr);
    std::fputs("ab", f);
    EXPECT_TRUE(write_output_bytes(f, "", 0));
    EXPECT_TRUE(write_output_bytes(f, "cdef", 4));
    EXPECT_EQ(std::ftell(f), 6);
    std::fputs("gh", f);
    std::fseek(f, 0, SEEK_SET);
    std::fputc('A', f);
    std::fseek(f, 0, SEEK_END);
    std::fputs("ij", f);
    ASSERT_TRUE(finish_output(f, true));
    EXPECT_EQ(contents(path), "Abcdefghij");

    // Past the stream's buffer of a megabyte: the place is found without reading the file back,
    // and a patch there and a read after it see the right bytes.
    const std::string large = dir + "/large.txt";
    f = open_output_path(large);
    ASSERT_NE(f, nullptr);
    std::string body(1500000, 'x');
    std::fputs("head", f);
    EXPECT_TRUE(write_output_bytes(f, body.data(), body.size()));
    EXPECT_EQ(std::ftell(f), 1500004);
    std::fputs("tail", f);
    std::fseek(f, 1200000, SEEK_SET);
    std::fputc('P', f);
    std::fseek(f, 1499999, SEEK_SET);
    char back[6] = {};
    EXPECT_EQ(std::fread(back, 1, 5, f), 5u);
    EXPECT_STREQ(back, "xxxxx");
    ASSERT_TRUE(finish_output(f, true));
    const std::string got = contents(large);
    ASSERT_EQ(got.size(), 1500008u);
    EXPECT_EQ(got.substr(0, 4), "head");
    EXPECT_EQ(got[1200000], 'P');
    EXPECT_EQ(got.substr(1500004), "tail");

    // Writes at places, from several threads at once and in no order, after what the stream held
    // (an appended file's old bytes too): the stream goes on after the furthest of them.
    for (bool append : {false, true}) {
        const std::string before = append ? contents(large) : "";
        f = open_output_path(large, append);
        ASSERT_NE(f, nullptr);
        std::fputs("<", f);
        OutputStream* direct = begin_output_direct(f);
        ASSERT_NE(direct, nullptr);
        const long long from = output_direct_place(direct);
        EXPECT_EQ(from, static_cast<long long>(before.size()) + 1);
        std::vector<std::string> pieces;
        for (int k = 0; k < 16; k++) pieces.emplace_back(static_cast<size_t>(70000 + 1000 * k), static_cast<char>('a' + k));
        std::vector<long long> at(1, from);
        for (const std::string& p : pieces) at.push_back(at.back() + static_cast<long long>(p.size()));
        std::atomic<bool> all_written{true};
        std::vector<std::thread> writers;
        for (int t = 0; t < 4; t++)
            writers.emplace_back([&, t] {
                for (int k = 15 - t; k >= 0; k -= 4)
                    if (!write_output_direct_at(direct, pieces[static_cast<size_t>(k)].data(), pieces[static_cast<size_t>(k)].size(), at[static_cast<size_t>(k)]))
                        all_written = false;
            });
        for (std::thread& w : writers) w.join();
        EXPECT_TRUE(all_written.load());
        EXPECT_TRUE(end_output_direct(f));
        EXPECT_EQ(std::ftell(f), static_cast<long>(at.back()));
        std::fputs(">", f);
        ASSERT_TRUE(finish_output(f, true));
        std::string expected = before + "<";
        for (const std::string& p : pieces) expected += p;
        EXPECT_TRUE(contents(large) == expected + ">") << "append " << append;
    }
    const std::string kept = contents(large);
    f = open_output_path(large);
    ASSERT_NE(f, nullptr);
    OutputStream* gone = begin_output_direct(f);
    ASSERT_NE(gone, nullptr);
    close(output_descriptor(f));
    EXPECT_FALSE(write_output_direct_at(gone, "more", 4, 0));
    EXPECT_FALSE(end_output_direct(f));
    capture_output = 1;
    EXPECT_FALSE(finish_output(f, true));
    capture_output = 0;
    EXPECT_TRUE(contents(large) == kept);

    f = open_output_path(path);
    ASSERT_NE(f, nullptr);
    std::fputs("new", f);
    close(output_descriptor(f));  // the disk goes away under the writer
    EXPECT_FALSE(write_output_bytes(f, "more", 4));
    capture_output = 1;
    EXPECT_FALSE(finish_output(f, true));
    capture_output = 0;
    EXPECT_NE(captured_output.find("error writing"), std::string::npos) << captured_output;
    EXPECT_EQ(contents(path), "Abcdefghij");
}

// Pieces written by their makers land after what the stream held, in their order whatever thread
// made them (empty ones too), and the stream knows its place afterwards; a write that fails is
// reported, fails the commit and keeps the old file. A plain C file takes the same pieces.
TEST_F(WriterPiecesTest, OrderedPiecesKeepTheirOrderAndTheirFailures) {
    const std::string path = dir + "/b.txt";
    auto piece_bytes = [](long k) {
        return k % 7 == 3 ? std::string() : std::string(static_cast<size_t>(1 + 3001 * (k % 50)), static_cast<char>('a' + k % 26));
    };
    auto make = [&](std::string& piece, long k) { piece = piece_bytes(k); };
    std::string expected = "head;";
    for (long k = 0; k < 400; k++) expected += piece_bytes(k);
    for (int threads : {1, 3, 0}) {
        set_parallel_threads(threads);
        FILE* f = open_output_path(path);
        ASSERT_NE(f, nullptr);
        std::fputs("head;", f);
        bool written = false;
        EXPECT_TRUE(write_ordered_pieces(f, 400, make, "test", 8, &written));
        EXPECT_TRUE(written);
        EXPECT_EQ(std::ftell(f), static_cast<long>(expected.size()));
        ASSERT_TRUE(finish_output(f, true));
        EXPECT_TRUE(contents(path) == expected) << "threads " << threads;
    }

    FILE* f = open_output_path(path);
    ASSERT_NE(f, nullptr);
    close(output_descriptor(f));  // the disk goes away under the writer
    bool written = true;
    EXPECT_TRUE(write_ordered_pieces(f, 40, make, "test", 8, &written));
    EXPECT_FALSE(written);
    capture_output = 1;
    EXPECT_FALSE(finish_output(f, true));
    capture_output = 0;
    EXPECT_TRUE(contents(path) == expected);

    // A maker that loses its core in the middle of the piece holding the turn: another maker makes
    // that piece again and writes it, and the late copy goes nowhere. The late maker waits for the
    // other copy (at most some seconds, so a writer that never helps fails here rather than hangs).
    set_parallel_threads(3);
    std::atomic<int> calls_of_late{0};
    std::atomic<bool> late_remade{false};
    auto make_late = [&](std::string& piece, long k) {
        if (k == 5 && calls_of_late.fetch_add(1) == 0)
            for (int looks = 0; looks < 20000 && !late_remade.load(); looks++)
                std::this_thread::sleep_for(std::chrono::microseconds(500));
        piece = piece_bytes(k);
        if (k == 5 && calls_of_late.load() > 1) late_remade = true;
    };
    FILE* late = open_output_path(path);
    ASSERT_NE(late, nullptr);
    std::fputs("head;", late);
    EXPECT_TRUE(write_ordered_pieces(late, 400, make_late, "test", 8, &written));
    EXPECT_TRUE(written);
    ASSERT_TRUE(finish_output(late, true));
    EXPECT_TRUE(late_remade.load());
    EXPECT_EQ(calls_of_late.load(), 2);
    EXPECT_TRUE(contents(path) == expected);

    // A maker whose piece is made but who is away when its turn comes (here busy making another's
    // late piece): a waiter writes its piece from its string, and the piece is not made again.
    // The late piece 0's second making waits until piece 1 is in the file; when that maker is
    // piece 1's own, only a write from its string lets it go on (so a few rounds, as the pieces
    // fall to the threads as they come). Into a plain C file and into an output stream, whose
    // pieces go at their places.
    for (bool output : {false, true})
    for (int round = 0; round < 6; round++) {
        FILE* away = output ? open_output_path(path) : std::tmpfile();
        ASSERT_NE(away, nullptr);
        const int fd = output ? output_descriptor(away) : fileno(away);
        const long both = static_cast<long>(piece_bytes(0).size() + piece_bytes(1).size());
        auto in_file = [&] {
            struct stat st;
            return fstat(fd, &st) == 0 && st.st_size >= both;
        };
        std::atomic<int> calls_of_first{0}, calls_of_second{0};
        auto make_away = [&](std::string& piece, long k) {
            if (k == 0) {
                const int call = calls_of_first.fetch_add(1);
                for (int looks = 0; looks < 20000; looks++) {
                    if (call == 0 ? calls_of_first.load() > 1 : in_file()) break;
                    std::this_thread::sleep_for(std::chrono::microseconds(500));
                }
            }
            if (k == 1) calls_of_second++;
            piece = piece_bytes(k);
        };
        set_parallel_threads(3);
        EXPECT_TRUE(write_ordered_pieces(away, 400, make_away, "test", 3, &written));
        EXPECT_TRUE(written);
        EXPECT_EQ(calls_of_first.load(), 2);
        EXPECT_EQ(calls_of_second.load(), 1) << "round " << round << " output " << output;
        std::string back;
        if (output) {
            ASSERT_TRUE(finish_output(away, true));
            back = contents(path);
        } else {
            std::rewind(away);
            back.assign(expected.size() + 16, '\0');
            back.resize(std::fread(&back[0], 1, back.size(), away));
            std::fclose(away);
        }
        EXPECT_TRUE(back == expected.substr(5)) << "round " << round << " output " << output;
    }
    set_parallel_threads(0);

    FILE* plain = std::tmpfile();
    ASSERT_NE(plain, nullptr);
    EXPECT_TRUE(write_ordered_pieces(plain, 400, make, "test", 8, &written));
    EXPECT_TRUE(written);
    std::rewind(plain);
    std::string back(expected.size() + 16, '\0');
    back.resize(std::fread(&back[0], 1, back.size(), plain));
    EXPECT_TRUE(back == expected.substr(5));
    std::fclose(plain);
}

// Pieces handed to the writing thread land after what the stream held, in the order given, and
// the stream knows its place afterwards; a piece that cannot be written fails finish and the
// commit, and the old file stays. A plain C file takes the same pieces by fwrite.
TEST_F(WriterPiecesTest, BackgroundPiecesKeepTheirOrderAndTheirFailures) {
    const std::string path = dir + "/b.txt";
    std::string expected = "head;";
    FILE* f = open_output_path(path);
    ASSERT_NE(f, nullptr);
    std::fputs("head;", f);
    {
        BackgroundWriter writer(f);
        for (int k = 0; k < 200; k++) {
            std::string piece(static_cast<size_t>(1000 + 5000 * k), static_cast<char>('a' + k % 26));
            expected += piece;
            if (k % 3) writer.give(piece);
            else writer.give_copy(piece.data(), piece.size());
        }
        EXPECT_TRUE(writer.finish());
    }
    EXPECT_EQ(std::ftell(f), static_cast<long>(expected.size()));
    std::fseek(f, 0, SEEK_SET);
    std::fputc('H', f);
    expected[0] = 'H';
    ASSERT_TRUE(finish_output(f, true));
    EXPECT_EQ(contents(path), expected);

    f = open_output_path(path);
    ASSERT_NE(f, nullptr);
    {
        BackgroundWriter writer(f);
        std::string piece(1 << 20, 'x');
        writer.give(piece);
        EXPECT_TRUE(writer.finish());
        close(output_descriptor(f));  // the disk goes away under the writer
        piece.assign(1 << 20, 'y');
        writer.give(piece);
        EXPECT_FALSE(writer.finish());
    }
    capture_output = 1;
    EXPECT_FALSE(finish_output(f, true));
    capture_output = 0;
    EXPECT_EQ(contents(path), expected);

    FILE* plain = std::tmpfile();
    ASSERT_NE(plain, nullptr);
    {
        BackgroundWriter writer(plain);
        for (int k = 0; k < 3; k++) writer.give_copy("abc", 3);
        EXPECT_TRUE(writer.finish());
    }
    std::rewind(plain);
    char back[16] = {};
    EXPECT_EQ(std::fread(back, 1, sizeof back, plain), 9u);
    EXPECT_STREQ(back, "abcabcabc");
    std::fclose(plain);
}

}  // namespace
