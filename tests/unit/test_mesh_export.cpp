// The tube-surface exports below their commands: the "%f" number writer, the tube mesher's counts
// and seam, the entity flavour of the OBJ writer, and the small text helpers.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "core/parameters.h"
#include "export/export_services.h"
#include "export/mesh_text.h"
#include "export/nurbs_export.h"
#include "export/obj_export.h"
#include "export/stl_jvx_export.h"
#include "export/stl_mesh_writer.h"
#include "model/knot_arrays.h"
#include "mesh/tube_mesher.h"
#include "tests/unit/knot_test_support.h"

namespace {

std::string printf_f(double v) {
    char b[400];
    std::snprintf(b, sizeof b, "%f", v);
    return b;
}

std::string mesh_f(double v) {
    char b[kMeshNumberRoom];
    int n = format_mesh_number(b, v);
    return std::string(b, static_cast<size_t>(n));
}

TEST(MeshNumbers, AgreeWithPrintfAndNeverWriteNegativeZero) {
    const struct {
        double v;
        const char* text;
    } table[] = {{0.0, "0.000000"},          {-0.0, "0.000000"},          {-1e-9, "0.000000"},
                 {-4.9e-7, "0.000000"},      {-5.1e-7, "-0.000001"},      {1.5e-6, nullptr},
                 {0.1234565, nullptr},       {-2.5e-6, nullptr},          {999999.9999995, nullptr},
                 {1e6, "1000000.000000"},    {-123456.789, "-123456.789000"}, {1e300, nullptr},
                 {-1e-300, "0.000000"}};
    for (const auto& row : table) {
        std::string expect = row.text ? row.text : printf_f(row.v);
        EXPECT_EQ(mesh_f(row.v), expect) << row.v;
    }
    std::mt19937_64 gen(12345);
    std::uniform_real_distribution<double> scale(-7, 6);
    std::uniform_real_distribution<double> unit(-1, 1);
    for (int i = 0; i < 200000; i++) {
        double v = unit(gen) * std::pow(10.0, scale(gen));
        std::string expect = printf_f(v);
        if (expect == "-0.000000") expect = "0.000000";
        ASSERT_EQ(mesh_f(v), expect) << v;
    }
}

// The files whose bytes are printf's (POV-Ray patches) get every value exactly as "%f" writes it,
// the negative zeros too.
TEST(MeshNumbers, PrintfFormIsPrintfsOwnBytes) {
    auto printf_form = [](double v) {
        char b[kMeshNumberRoom];
        int n = format_printf_number(b, v);
        return std::string(b, static_cast<size_t>(n));
    };
    // The whole part's place count changes when the rounding carries into it (9.9999996 -> 10).
    for (double v : {0.0, -0.0, -1e-9, -4.9e-7, -5.1e-7, 0.1234565, -2.5e-6, 999999.9999995, 1e6, -1e-300, 1e300,
                     9.9999996, -9.9999996, 99.9999996, -99.9999996, 999.9999996, 99999.9999996, 99.999999, 100.0})
        EXPECT_EQ(printf_form(v), printf_f(v)) << v;
    std::mt19937_64 gen(54321);
    std::uniform_real_distribution<double> scale(-7, 6);
    std::uniform_real_distribution<double> unit(-1, 1);
    for (int i = 0; i < 200000; i++) {
        double v = unit(gen) * std::pow(10.0, scale(gen));
        ASSERT_EQ(printf_form(v), printf_f(v)) << v;
    }
}

// Exact ties at the sixth decimal (odd multiples of 2^-7, which printf rounds to even), powers of
// two, the edges of the fast range, sub-normal and huge values, and the values that are not finite.
TEST(MeshNumbers, TiesPowersAndExtremesAgreeWithPrintf) {
    std::vector<double> values = {0.0078125, 0.0234375, 0.5078125, 12345.0078125, 999999.9921875, 999999.9999995,
                                  1e6 - 1e-7, 1e6 + 1e-7, 4.9e-324, 2.2250738585072014e-308, 1e15 + 0.5,
                                  9.2233720368547758e18, 1e22, 1.7976931348623157e308, 0.0000005, 0.0000015,
                                  HUGE_VAL, -HUGE_VAL, std::nan("")};
    for (int k = -30; k <= 40; k++) values.push_back(std::ldexp(1.0, k));
    for (int j = 1; j < 2000; j += 2) values.push_back(j * 0.0078125);
    size_t n = values.size();
    for (size_t i = 0; i < n; i++) values.push_back(-values[i]);
    for (double v : values) {
        std::string expect = printf_f(v);
        if (expect == "-0.000000") expect = "0.000000";
        EXPECT_EQ(mesh_f(v), expect) << v;
    }
}

// Every six-decimal fraction, each on either side of its rounding point (a tenth of a unit of the
// last place off) and at the point itself, under whole parts of every width the fast way makes
// (one to seven places, the last reached when 999999.9999996 rounds up), both signs, in the mesh
// form and in printf's own; the text ends in a zero byte, as the callers that print it rely on.
TEST(MeshNumbers, EveryFractionOnEverySideOfItsRoundingAgreesWithPrintf) {
    const double wholes[] = {0, 3, 42, 999, 4096, 65535, 999999};
    char got[kMeshNumberRoom], expect[400];
    long checked = 0;
    for (double whole : wholes) {
        const long stride = whole == 3 ? 1 : 97;  // every fraction under one whole part
        for (long f = 0; f < 1000000; f += stride)
            for (double nudge : {-1e-7, 1e-7, 5e-7})
                for (double sign : {1.0, -1.0}) {
                    const double v = sign * (whole + (static_cast<double>(f) * 1e-6 + nudge));
                    const int n = std::snprintf(expect, sizeof expect, "%f", v);
                    int m = format_printf_number(got, v);
                    ASSERT_EQ(std::string(got, static_cast<size_t>(m)), std::string(expect, static_cast<size_t>(n))) << v;
                    ASSERT_EQ(got[m], 0) << v;
                    m = format_mesh_number(got, v);
                    const bool zero = std::string(expect) == "-0.000000";
                    ASSERT_EQ(std::string(got, static_cast<size_t>(m)), zero ? std::string("0.000000") : std::string(expect)) << v;
                    ASSERT_EQ(got[m], 0) << v;
                    checked++;
                }
    }
    EXPECT_GT(checked, 3000000);
}

// Hard values for the numbers made three at once: the short way's edges at 10 and 100, the place
// count's carries, exact rounding ties and their neighbours by four ulps, negative zero and
// negatives that round to zero, values that take the long way, large and non-finite ones.
std::vector<double> hard_point_values() {
    std::vector<double> kinds = {0.0,          -0.0,          -4.9e-7,     -5.1e-7,    0.0078125,  -0.0234375, 1.5e-6,
                                 9.9999994,    9.9999996,     -9.9999996,  10.0,       99.9999994, 99.9999995, 99.9999996,
                                 -99.9999996,  99.99999949,   99.999999,   100.0,      -123.4567894, 999999.9999996,
                                 1e6,          -1e300,        HUGE_VAL,    std::nan(""), 4.9e-324, 11.899888, -0.020592};
    for (double tie : {0.0078125, 9.9921875, 99.9921875, 0.0000025, 9.9999995, 99.9999995}) {
        kinds.push_back(tie);
        double up = tie, down = -tie;
        for (int k = 0; k < 4; k++) {
            up = std::nextafter(up, HUGE_VAL);
            down = std::nextafter(down, -HUGE_VAL);
        }
        kinds.push_back(up);
        kinds.push_back(down);
    }
    return kinds;
}

// snprintf's "%f" of v; in the mesh form without its negative zero.
std::string printf_number(double v, bool mesh) {
    char b[400];
    std::snprintf(b, sizeof b, "%f", v);
    return (mesh && std::string(b) == "-0.000000") ? std::string("0.000000") : std::string(b);
}

// A point's three numbers made at once: one test decides for the three, so every hard value is
// put beside every other in each place, and a tube's points of either sign, against snprintf's
// "%f %f %f" (in the mesh form without its negative zeros).
TEST(MeshNumbers, ThreeAtOnceAgreeWithPrintfBesideAnyNeighbour) {
    const std::vector<double> kinds = hard_point_values();
    auto expect_of = [](double x, double y, double z, bool mesh) {
        return printf_number(x, mesh) + " " + printf_number(y, mesh) + " " + printf_number(z, mesh);
    };
    auto check = [&](double x, double y, double z) {
        char got[3 * kMeshNumberRoom];
        char* end = put_mesh_numbers(got, x, y, z);
        ASSERT_EQ(std::string(got, end), expect_of(x, y, z, true)) << x << " " << y << " " << z;
        end = put_printf_numbers(got, x, y, z);
        ASSERT_EQ(std::string(got, end), expect_of(x, y, z, false)) << x << " " << y << " " << z;
    };
    for (double x : kinds)
        for (double y : kinds)
            for (double z : kinds) check(x, y, z);
    std::mt19937_64 gen(2468);
    std::uniform_real_distribution<double> coordinate(-120, 120);
    for (int i = 0; i < 100000; i++) check(coordinate(gen), coordinate(gen) * 1e-3, coordinate(gen));
}

// Point numbers from a fraction of an ulp to a million ulps away from a rounding tie: exact ties
// (odd multiples of 2^-7 are whole and a half millionths, even ones whole millionths beside
// them), the doubles nearest to others, and the
// doubles walked out from both by powers of two of ulps, across the band where the three at once
// give up the short way, both signs, in every place of the three, against snprintf.
TEST(MeshNumbers, ThreeAtOnceNearRoundingTiesAgreeWithPrintf) {
    std::vector<double> ties, near;
    for (int j = 1; j < 128 * 100; j += 37) ties.push_back(j * 0.0078125);
    for (long f = 3; f < 100000000; f += 99991) ties.push_back((static_cast<double>(f) + 0.5) / 1e6);
    for (double tie : ties) {
        near.push_back(tie);
        const double ulp = std::nextafter(tie, HUGE_VAL) - tie;
        for (int k = 0; k <= 40; k++) {
            const double ulps = std::ldexp(ulp, k);
            near.push_back(tie + ulps);
            near.push_back(tie - ulps);
        }
    }
    char got[3 * kMeshNumberRoom], expect[3 * 400];
    size_t i = 0;
    for (double v : near)
        for (double sign : {1.0, -1.0}) {
            const double x = sign * v, y = near[i++ % near.size()], z = -near[(i * 7) % near.size()];
            const double placed[3][3] = {{x, y, z}, {y, x, z}, {z, y, x}};
            for (const auto& p : placed) {
                const int n = std::snprintf(expect, sizeof expect, "%f %f %f", p[0], p[1], p[2]);
                char* end = put_printf_numbers(got, p[0], p[1], p[2]);
                ASSERT_EQ(std::string(got, end), std::string(expect, static_cast<size_t>(n))) << p[0] << " " << p[1] << " " << p[2];
            }
        }
}

// Point lines as the writers make them, in every way this build and machine can run them (one
// number at a time, and the vector way where the processor has it) and as put_point_lines picks,
// against snprintf's "%f": every triple of the hard values in every place and a tube's points,
// with each line form of the writers, scaled, in two axis orders. Each way runs on batches of up
// to 64 lines, each into a block of exactly the room the writers hold for it, so a sanitizer
// build sees a store past that room.
TEST(MeshNumbers, PointLinesAgreeWithPrintfInEveryWay) {
    const std::vector<double> kinds = hard_point_values();
    std::vector<Vec3> points;
    for (double x : kinds)
        for (double y : kinds)
            for (double z : kinds) points.push_back(Vec3{x, y, z});
    std::mt19937_64 gen(97531);
    std::uniform_real_distribution<double> coordinate(-15, 15);
    for (int i = 0; i < 5000; i++) points.push_back(Vec3{coordinate(gen), coordinate(gen), coordinate(gen)});
    auto number = [](double v) { return printf_number(v, true); };
    using mesh_text_detail::PointLinesWay;
    std::vector<std::pair<const char*, PointLinesWay>> ways = {{"one by one", mesh_text_detail::point_lines_one_by_one},
                                                               {"chosen", put_point_lines}};
    if (PointLinesWay wide = mesh_text_detail::vector_point_lines()) ways.push_back({"vector", wide});
#if QX_MESH_VECTOR
    if (mesh_text_detail::cpu_has_avx2()) {
        EXPECT_EQ(ways.size(), 3u) << "the vector way is missing on this processor";
    }
#endif
    const struct {
        const char *prefix, *suffix;
        double scale;
        int order[3];
    } forms[] = {{"v ", "\n", 1.0, {0, 1, 2}}, {"", "\n", 2.5, {2, 0, 1}}, {"<p>", "</p>\n", 1.0, {0, 1, 2}}};
    for (const auto& f : forms) {
        const int* order = f.order;
        PointLineForm form;
        ASSERT_TRUE(form.set(f.prefix, std::strlen(f.prefix), f.suffix, std::strlen(f.suffix)));
        form.scale = f.scale;
        std::copy(order, order + 3, form.order);
        std::vector<std::string> expect;
        for (const Vec3& p : points) {
            const double v[3] = {p.x * f.scale, p.y * f.scale, p.z * f.scale};
            expect.push_back(f.prefix + number(v[order[0]]) + " " + number(v[order[1]]) + " " + number(v[order[2]]) +
                             f.suffix);
        }
        for (const auto& way : ways) {
            // Batches of 1 to 64 lines in turn, so the last line of a batch falls in every place.
            for (size_t from = 0, batch = 0; from < points.size(); from += batch) {
                batch = std::min<size_t>(points.size() - from, 1 + (from * 37) % 64);
                std::unique_ptr<char[]> room(new char[batch * kPointLineRoom]);
                const char* end = way.second(room.get(), points.data() + from, static_cast<long>(batch), form);
                const char* at = room.get();
                for (size_t i = from; i < from + batch; i++) {
                    const char* line_end =
                        static_cast<const char*>(std::memchr(at, '\n', static_cast<size_t>(end - at)));
                    ASSERT_NE(line_end, nullptr) << way.first;
                    ASSERT_EQ(std::string(at, line_end + 1), expect[i])
                        << way.first << ": " << points[i].x << " " << points[i].y << " " << points[i].z;
                    at = line_end + 1;
                }
                ASSERT_EQ(at, end) << way.first;
            }
        }
    }
    // A prefix or suffix past 16 bytes is refused, for the caller to write such lines its own way.
    PointLineForm form;
    EXPECT_FALSE(form.set("<point-with-a-long-name>", 24, "\n", 1));
}

// A band's binary STL records in every way this build and machine can make them (one facet after
// another, and with the points in vector registers where the processor has it) are the bytes of
// write_stl_facet, the single facet the drawn view writes, for the band's two facets a face: over
// rings of a tube and rings with coincident points (a zero normal), normals whose squares
// underflow or overflow, a negative zero and a NaN (there the ways against each other), at every
// seam offset, in either ordering.
TEST(StlRecords, BandWaysAreTheSingleFacetsBytes) {
    const int n = 7;
    std::vector<std::vector<Vec3>> rings;
    std::mt19937_64 gen(8642);
    std::uniform_real_distribution<double> coordinate(-3, 3);
    for (int r = 0; r < 4; r++) {
        std::vector<Vec3> ring;
        for (int i = 0; i < n; i++) ring.push_back(Vec3{coordinate(gen), coordinate(gen), coordinate(gen)});
        rings.push_back(ring);
    }
    for (double size : {1e-170, 1e170}) {
        std::vector<Vec3> ring;
        for (int i = 0; i < n; i++) ring.push_back(Vec3{size * std::cos(i), size * std::sin(i), size * i});
        rings.push_back(ring);
    }
    rings.push_back(std::vector<Vec3>(n, Vec3{1, 2, 3}));  // every corner on one point
    std::vector<Vec3> odd = rings[0];
    odd[2] = Vec3{-0.0, 0.0, -0.0};
    odd[4] = Vec3{std::nan(""), 1, 2};
    odd[5] = odd[6];
    rings.push_back(odd);
    std::vector<std::pair<const char*, stl_detail::BinaryBandWay>> ways = {
        {"one by one", stl_detail::binary_band_one_by_one}};
    if (stl_detail::BinaryBandWay wide = stl_detail::vector_binary_band()) ways.push_back({"vector", wide});
#if QX_MESH_VECTOR
    if (mesh_text_detail::cpu_has_avx2()) {
        EXPECT_EQ(ways.size(), 2u) << "the vector way is missing on this processor";
    }
#endif
    auto singles = [](const std::vector<Vec3>& ring) {
        std::vector<float> f;
        for (const Vec3& p : ring)
            for (double c : {p.x, p.y, p.z}) f.push_back(static_cast<float>(c));
        return f;
    };
    for (size_t a = 0; a < rings.size(); a++)
        for (size_t b = 0; b < rings.size(); b++)
            for (int offset = 0; offset < n; offset++)
                for (bool clockwise : {false, true}) {
                    const std::vector<Vec3>& ps = rings[a];
                    const std::vector<Vec3>& cs = rings[b];
                    std::string expect;
                    {
                        MeshText text(&expect);
                        StlFacets f;
                        f.flavour = kStlBinary;
                        f.ordering = clockwise ? kStlClockwise : kStlCounterClockwise;
                        for (int i = 0; i < n; i++) {
                            const int u = (i + offset) % n, j = (i + 1) % n, w = (u + 1) % n;
                            write_stl_facet(text, f, ps[u], cs[i], cs[j], 0x8123);
                            write_stl_facet(text, f, cs[j], ps[w], ps[u], 0x8123);
                        }
                    }
                    const std::vector<float> fp = singles(ps), fc = singles(cs);
                    const bool with_nan = a == rings.size() - 1 || b == rings.size() - 1;
                    if (with_nan) {
                        // A NaN's bits are the operations' own: there the ways against each other.
                        expect.assign(100 * n, '\0');
                        stl_detail::binary_band_one_by_one(reinterpret_cast<unsigned char*>(&expect[0]), ps.data(),
                                                           cs.data(), fp.data(), fc.data(), n, offset, 0, n, clockwise,
                                                           0x8123);
                    }
                    for (const auto& way : ways) {
                        // Made in two calls, split at a face that moves with the offset.
                        std::string got(100 * n, '\0');
                        const int split = (offset * 3) % n;
                        way.second(reinterpret_cast<unsigned char*>(&got[0]), ps.data(), cs.data(), fp.data(), fc.data(), n,
                                   offset, 0, split, clockwise, 0x8123);
                        way.second(reinterpret_cast<unsigned char*>(&got[100 * split]), ps.data(), cs.data(), fp.data(),
                                   fc.data(), n, offset, split, n - split, clockwise, 0x8123);
                        // A NaN's sign and payload follow the order of each operation's operands,
                        // the compiler's choice: beside the NaN point two NaNs stand for each other.
                        for (size_t at = 0; with_nan && at + 50 <= got.size(); at += 50)
                            for (size_t k = 0; k < 48; k += 4) {
                                float x, y;
                                std::memcpy(&x, &got[at + k], 4);
                                std::memcpy(&y, &expect[at + k], 4);
                                if (std::isnan(x) && std::isnan(y)) std::memcpy(&got[at + k], &expect[at + k], 4);
                            }
                        ASSERT_EQ(got, expect) << way.first << ": rings " << a << " and " << b << ", offset " << offset
                                               << (clockwise ? ", clockwise" : "");
                    }
                }
}

// The face indices that count up in place: across every change of width a file can reach (9 to
// 10, 99 to 100, 999 999 to 1 000 000 ...), the same text as "%ld" at each step.
TEST(MeshNumbers, CountersAgreeWithPrintfAcrossEveryWidth) {
    const long starts[] = {0, 1, 7, 95, 990, 9990, 99990, 999990, 9999990, 99999990, 999999990, 2147483640, 123456789};
    for (long start : starts) {
        DecimalCounter c;
        c.set(start);
        for (long v = start; v < start + 20; v++, c.next()) {
            char expect[32], got[64];
            std::snprintf(expect, sizeof expect, "%ld", v);
            char* end = c.put(got);
            ASSERT_EQ(std::string(got, end), expect) << v;
        }
    }
}

// The fixed formatter of the PostScript coordinates, at every decimal count it serves and past
// them (snprintf's own), against printf: exact binary ties (which printf rounds to even on the
// exact value), values a hair beside them, the edges of its fast range, tiny, huge and signed
// values, negative zero and the values that are not finite.
TEST(MeshNumbers, FixedDecimalsAgreeWithPrintf) {
    std::vector<double> values = {0.0, -0.0, 1e-300, -1e-300, 4.9e-324, 0.5, 1.5, 2.5, -0.5, -2.5, 0.125, 0.375, -0.625,
                                  0.0078125, 12345.0078125, 1e12, 1e12 - 1, 999999999999.5, 1e15, 9.2233720368547758e18,
                                  1.7976931348623157e308, HUGE_VAL, -HUGE_VAL, std::nan("")};
    for (int j = 1; j < 512; j += 2) {
        const double tie = j / 1024.0;
        values.push_back(tie);
        values.push_back(std::nextafter(tie, 0.0));
        values.push_back(std::nextafter(tie, 1.0));
        values.push_back(300.0 + tie);
    }
    std::mt19937_64 gen(777);
    std::uniform_real_distribution<double> scale(-9, 13);
    std::uniform_real_distribution<double> unit(-1, 1);
    for (int i = 0; i < 20000; i++) values.push_back(unit(gen) * std::pow(10.0, scale(gen)));
    const size_t n = values.size();
    for (size_t i = 0; i < n; i++) values.push_back(-values[i]);
    char got[kMeshNumberRoom], expect[400];
    for (int decimals = 0; decimals <= 11; decimals++)
        for (double v : values) {
            const int e = std::snprintf(expect, sizeof expect, "%.*f", decimals, v);
            const int m = format_fixed_number(got, v, decimals);
            ASSERT_EQ(std::string(got, static_cast<size_t>(m)), std::string(expect, static_cast<size_t>(e)))
                << v << " with " << decimals << " decimals";
        }
}

TEST(MeshNumbers, IntegersAgreeWithPrintf) {
    const long table[] = {0, 1, -1, 9, 10, 99, 100, 101, 999, 1000, 123456789, -987654321, 2147483647, -2147483648L,
                          LONG_MAX, LONG_MIN};
    for (long v : table) {
        char expect[32], got[32];
        std::snprintf(expect, sizeof expect, "%ld", v);
        int n = format_mesh_integer(got, v);
        EXPECT_EQ(std::string(got, static_cast<size_t>(n)), expect) << v;
    }
}

// Text past the buffer's megabyte, pieces longer than it and numbers at the piece boundaries come
// out whole and in order, the same as the C library's formatting.
TEST(MeshText, LongOutputMatchesPrintfAcrossPieces) {
    std::ostringstream stream;
    std::string expect;
    {
        MeshText out(&stream);
        std::mt19937 gen(7);
        std::uniform_real_distribution<double> coordinate(-50, 50);
        char b[400];
        for (int i = 0; i < 120000; i++) {
            double p[3] = {coordinate(gen), coordinate(gen), coordinate(gen)};
            out.point("v ", p, "\n");
            std::snprintf(b, sizeof b, "v %f %f %f\n", p[0], p[1], p[2]);
            expect += b;
            out.integer(-i);
            out.chr(' ');
            expect += std::to_string(-i) + " ";
            if (i % 40000 == 0) {
                std::string big(1500000, static_cast<char>('a' + i % 26));
                out.text(big.c_str());
                expect += big;
            }
        }
    }
    std::string got = stream.str();
    ASSERT_EQ(got.size(), expect.size());
    EXPECT_TRUE(got == expect);
}

// What the mesher hands its callbacks.
struct MeshCapture {
    int starts = 0, nseg = 0, ncur = 0, quads = 0, corner = 0, first_rings = 0;
    std::vector<Vec3> corners;  // every quad corner in order
    std::vector<Vec3> first_ring;
};
MeshCapture mesh_seen;

void start_cb(int, int nseg, int ncur, double) {
    mesh_seen.starts++;
    mesh_seen.nseg = nseg;
    mesh_seen.ncur = ncur;
}
void begin_cb() { mesh_seen.corner = 0; }
void end_cb() { mesh_seen.quads++; }
void vertex_cb(const double p[3]) { mesh_seen.corners.push_back(Vec3{p[0], p[1], p[2]}); }
void first_ring_cb(const int*, int, const Vec3* ring, int nseg) {
    mesh_seen.first_rings++;
    mesh_seen.first_ring.assign(ring, ring + nseg);
}

class TubeMesherTest : public ::testing::Test {
protected:
    void SetUp() override {
        mesh_seen = MeshCapture();
        set_tube_callbacks(TubeCallbacks{start_cb, begin_cb, nullptr, nullptr, end_cb, vertex_cb, nullptr});
        set_tube_cap_callback(first_ring_cb);
    }
    void TearDown() override {
        set_tube_callbacks(TubeCallbacks{});
        set_tube_cap_callback(nullptr);
    }
    // A (3, 2) torus knot of n beads: not planar, so the seam is turned.
    static TestComponent trefoil(int n, bool closed) {
        TestComponent c{{}, closed};
        for (int k = 0; k < n; k++) {
            double t = 2 * M_PI * k / n;
            double r = 6 + 2 * std::cos(3 * t);
            c.points.push_back(Vec3{r * std::cos(2 * t), r * std::sin(2 * t), 2 * std::sin(3 * t)});
        }
        return c;
    }
    static void resolution(int component, int nseg, int ncur) {
        knot.component_table[component].nseg = nseg;
        knot.component_table[component].ncur = ncur;
    }
};

std::tuple<double, double, double> key(const Vec3& v) { return std::make_tuple(v.x, v.y, v.z); }

// A closed tube of 20 beads: ncur 3 goes up to 4, 80 ring steps of 12 quads, and the last ring's
// points are exactly the first ring's, so the seam closes without a gap.
TEST_F(TubeMesherTest, ClosedTubeClosesOntoItsFirstRingExactly) {
    build_test_knot({trefoil(20, true)});
    resolution(0, 12, 3);
    mesh_component(0);
    EXPECT_EQ(mesh_seen.starts, 1);
    EXPECT_EQ(mesh_seen.nseg, 12);
    EXPECT_EQ(mesh_seen.ncur, 4);
    EXPECT_EQ(mesh_seen.quads, 960);
    ASSERT_EQ(mesh_seen.corners.size(), 4u * 960);
    ASSERT_EQ(mesh_seen.first_ring.size(), 12u);
    std::set<std::tuple<double, double, double>> first, last;
    for (const Vec3& v : mesh_seen.first_ring) first.insert(key(v));
    for (size_t q = 960 - 12; q < 960; q++) last.insert(key(mesh_seen.corners[4 * q + 3]));
    EXPECT_EQ(first, last);
    // Consecutive quads of a ring share an edge: corner 1 of one is corner 0 of the next.
    for (size_t q = 0; q + 1 < 960; q++)
        if ((q + 1) % 12 != 0) {
            EXPECT_EQ(key(mesh_seen.corners[4 * q + 1]), key(mesh_seen.corners[4 * (q + 1)]));
        }
}

TEST_F(TubeMesherTest, ComponentsWithoutATubeCallNothing) {
    build_test_knot({trefoil(12, true), {{{1, 1, 1}}, true}, trefoil(12, false)});
    knot.component_table[0].attributes = kComponentHidden;
    for (int c = 0; c < 3; c++) resolution(c, 8, 2);
    mesh_component(0);
    mesh_component(1);
    mesh_component(7);
    EXPECT_EQ(mesh_seen.starts, 0);
    EXPECT_EQ(mesh_seen.quads, 0);
    mesh_component(2);
    EXPECT_EQ(mesh_seen.starts, 1);
    EXPECT_EQ(mesh_seen.first_rings, 1);
    EXPECT_EQ(mesh_seen.quads % 8, 0);
}

// Entity text: a header, the vertex count, then the points and faces indexed from 0.
TEST_F(TubeMesherTest, EntityFlavourIndexesFromZeroWithinItsVertexCount) {
    TearDown();
    build_test_knot({trefoil(10, false)});
    resolution(0, 6, 2);
    std::ostringstream text;
    write_obj_mesh(text, kEntityFlavour);
    std::istringstream in(text.str());
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "# knot");
    std::getline(in, line);
    EXPECT_EQ(line, "# up direction is z");
    std::getline(in, line);
    long count = std::stol(line);
    ASSERT_GT(count, 0);
    ASSERT_EQ(count % 6, 0);
    for (long i = 0; i < count; i++) std::getline(in, line);
    int quads = 0, caps = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] != 'f') continue;
        std::istringstream f(line.substr(1));
        long v, n = 0;
        while (f >> v) {
            EXPECT_GE(v, 0);
            EXPECT_LT(v, count);
            n++;
        }
        if (n == 4) quads++;
        if (n == 6) caps++;
    }
    EXPECT_EQ(caps, 2);
    EXPECT_EQ(quads, static_cast<int>(count) - 6);
}

TEST(MeshText, SuffixesAndXmlEscapes) {
    const struct {
        const char* text;
        const char* suffix;
        bool ends;
    } suffixes[] = {{"knot.obj", ".obj", true}, {"knot.OBJ", ".obj", true}, {".obj", ".obj", false},
                    {"knot", ".obj", false},    {"knot.objx", ".obj", false}};
    for (const auto& s : suffixes) EXPECT_EQ(ends_with_nocase(s.text, s.suffix), s.ends) << s.text;
    char out[64];
    append_xml_escaped(out, sizeof out, "a&b<c>\"d");
    EXPECT_STREQ(out, "a&amp;b&lt;c&gt;&quot;d");
}

}  // namespace

namespace {

// The spun-surface exports hand in a net they filled themselves: an open surface (no closed flags,
// clamped u knots) whose writers free the buffer when done.
TEST(ControlNet, SurfaceNetWritesClampedKnotsAndIsFreed) {
    Vec3* points = nullptr;
    params.weight = 1.0;
    std::string text = capture_stream([&](FILE* f) {
        ASSERT_EQ(alloc_control_vertices(5, 4, &points, f), 1);
        for (int i = 0; i < 20; i++) points[i] = Vec3{static_cast<double>(i), 0, 0};
        write_sdl_patch_header("P", "S");
        write_sdl_patch_cvs("P");
        ps_file = nullptr;
    });
    EXPECT_EQ(control_net.points, nullptr);
    EXPECT_EQ(text.find("uclosed"), std::string::npos);
    EXPECT_NE(text.find("uknots = ( 2.0, 2.0, 2.0, 3.0, 4.0, 4.0, 4.0 ),"), std::string::npos) << text.substr(0, 400);
    EXPECT_NE(text.find("vknots = ( 0.0, 1.0, 2.0, 3.0, 4.0, 5.0, 6.0,\n                7.0, 8.0 ),"), std::string::npos);
    size_t rows = 0, entries = 0;
    for (size_t at = 0; (at = text.find("          (cv", at)) != std::string::npos; at++) rows++;
    for (size_t at = 0; (at = text.find("cv((", at)) != std::string::npos; at++) entries++;
    EXPECT_EQ(rows, 5u);
    EXPECT_EQ(entries, 5u * 7u);
    // Row 1's entries run along v at u = 1: points 1, 6, 11, 16, then 1, 6, 11 again.
    EXPECT_NE(text.find("cv(( 1.000000, 0.000000, 0.000000), 1.000000),\n           cv(( 6.000000,"),
              std::string::npos);

    text = capture_stream([&](FILE* f) {
        ASSERT_EQ(alloc_control_vertices(3, 2, &points, f), 1);
        write_dxf_polymesh();
        ps_file = nullptr;
    });
    EXPECT_EQ(control_net.points, nullptr);
    EXPECT_EQ(text.rfind("2\n 72\n3\n 73\n2\n 74\n3\n  0\n", 0), 0u);
    size_t vertices = 0;
    for (size_t at = 0; (at = text.find("VERTEX\n", at)) != std::string::npos; at++) vertices++;
    EXPECT_EQ(vertices, 6u);
    EXPECT_NE(text.find("SEQEND\n  8\n0\n  0\nENDSEC\n  0\nEOF\n"), std::string::npos);
}

}  // namespace
