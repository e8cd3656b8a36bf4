// The PostScript writer's pieces that have exact answers: dimensions with units, the square box,
// the bytes of the shaded images, the number-format check, string escaping, the sort's order and
// the crossing markers of a knot whose crossings are known.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <dirent.h>
#include <unistd.h>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "app/register_all.h"
#include "core/command.h"
#include "core/files.h"
#include "core/interrupt_check.h"
#include "core/output.h"
#include "core/parallel.h"
#include "core/parameters.h"
#include "core/runtime.h"
#include "dna/dna_services.h"
#include "export/ps_document.h"
#include "export/ps_text.h"
#include "export/ps_fragments.h"
#include "export/ps_modes.h"
#include "export/ps_options.h"
#include "knot_fixture.h"
#include "invariants/crossings.h"
#include "io/knot_info.h"
#include "model/knot_arrays.h"
#include "model/knot_measures.h"
#include "model/view_matrix.h"
#include "render/colour/colour.h"
#include "render/scene/draw_knot.h"
#include "render/scene/draw_hooks.h"
#include "render/scene/face_hooks.h"
#include "render/scene/frame.h"
#include "render/tubes/smooth_tubes.h"
#include "ui/windows/ui_services.h"
#include "output_capture.h"
#include "writer_test_support.h"

namespace {

class PostScriptPieces : public ::testing::Test {
protected:
    void SetUp() override {
        set_default_parameters();
        capture_output = 1;  // the reports of the bad cases stay off the test's output
    }
    void TearDown() override {
        capture_output = 0;
        captured_output.clear();
    }
};

TEST_F(PostScriptPieces, DimensionsWithUnitsInPoints) {
    struct Case {
        const char* text;
        double points;
        const char* report;  // part of the message for a refused text, or null
    } cases[] = {
        {"612", 612, nullptr},
        {"8.5in", 612, nullptr},
        {"21cm", 595.2755905511812, nullptr},
        {"29.7CM", 841.8897637795276, nullptr},
        {"210mm", 595.2755905511812, nullptr},
        {"1ft", 864, nullptr},
        {"", 0, nullptr},
        {"5m", 0, "Error in parsing dimension"},
        {"5pt", 0, "Unrecognized unit"},
    };
    for (const Case& c : cases) {
        captured_output.clear();
        EXPECT_NEAR(parse_ps_dimension(c.text), c.points, 1e-9) << c.text;
        if (c.report) EXPECT_NE(captured_output.find(c.report), std::string::npos) << c.text << ": " << captured_output;
        else EXPECT_EQ(captured_output, "") << c.text;
    }
}

// half = (min(W, H) - 72) / 2 about the centre, each corner rounded half away from zero.
TEST_F(PostScriptPieces, SquareBoxRounding) {
    struct Case {
        double w, h;
        int box[4];
    } cases[] = {
        {612, 792, {36, 126, 576, 666}},
        {595.2755905511812, 841.8897637795276, {36, 159, 559, 683}},  // a4: 35.99.., 159.3, 559.27, 682.58
        {792, 612, {126, 36, 666, 576}},
        {101, 201, {36, 86, 65, 115}},    // half 14.5: 50.5 - 14.5 = 36, 100.5 - 14.5 = 86
        {73, 73, {36, 36, 37, 37}},       // half 0.5: 36.5 -/+ 0.5
    };
    for (const Case& c : cases) {
        set_ps_page_size(c.w, c.h);
        const int* b = ps_options.square_bbox;
        EXPECT_EQ((std::vector<int>{b[0], b[1], b[2], b[3]}), (std::vector<int>{c.box[0], c.box[1], c.box[2], c.box[3]}))
            << c.w << " x " << c.h;
    }
    // A zero side changes nothing.
    set_ps_page_size(612, 792);
    set_ps_page_size(0, 500);
    EXPECT_EQ(ps_options.page_width, 612);
    EXPECT_EQ(ps_options.square_bbox[3], 666);
    EXPECT_NE(captured_output.find("neither width nor height may be zero"), std::string::npos);
}

static std::vector<int> hex_bytes(const std::string& image) {
    const size_t open = image.find('<'), close = image.find('>');
    std::vector<int> bytes;
    for (size_t i = open + 1; i + 1 < close; i += 2) bytes.push_back(std::stoi(image.substr(i, 2), nullptr, 16));
    return bytes;
}

TEST_F(PostScriptPieces, ShadedImageBytesPerMode) {
    params.psM = 4;
    params.psN = 3;
    struct Case {
        int mode, bytes;
    } cases[] = {{0, 12}, {5, 12}, {10, 36}, {11, 36}, {30, 12}, {1, 0}, {40, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(image_bytes_per_patch(c.mode), c.bytes) << c.mode;
        if (c.mode == 0 || c.mode == 5 || c.mode == 10 || c.mode == 11) {
            EXPECT_EQ(static_cast<int>(hex_bytes(shaded_image_hex(c.mode, 0.5, 0.5, 0.5, 0, 0)).size()), c.bytes)
                << c.mode;
        }
    }
    // Mode 0 samples the plane a + (b - a) u + (c - a) v at the pixel centres, truncated x 253.
    const std::vector<int> plane = hex_bytes(shaded_image_hex(0, 0.1, 0.5, 0.6, 0, 0));
    for (int r = 1; r <= 3; r++)
        for (int col = 1; col <= 4; col++) {
            const double u = (2.0 * col - 1) / 8, v = (2.0 * r - 1) / 6;
            const double value = 0.1 + 0.4 * u + 0.5 * v;
            EXPECT_EQ(plane[static_cast<size_t>((r - 1) * 4 + col - 1)], static_cast<int>(value * 253)) << r << "," << col;
        }
    // Mode 5 halves the grey (the pattern is all zeros); mode 10 with saturation 0 is grey in all
    // three channels.
    EXPECT_EQ(hex_bytes(shaded_image_hex(5, 0.8, 0.8, 0.8, 0, 0))[0], static_cast<int>(0.8 * 0.5 * 253));
    params.saturation = 0;
    const std::vector<int> grey = hex_bytes(shaded_image_hex(10, 0.5, 0.5, 0.5, 2, 0));
    EXPECT_EQ(grey[0], grey[1]);
    EXPECT_EQ(grey[1], grey[2]);
    EXPECT_EQ(grey[0], static_cast<int>(0.5 * 253));
    // Near the far corner the plane passes 1 (b + c - a); the byte stays a byte.
    const std::vector<int> bright = hex_bytes(shaded_image_hex(0, 0.1, 0.99, 0.99, 0, 0));
    EXPECT_EQ(static_cast<int>(bright.size()), 12);
    EXPECT_EQ(bright.back(), 253);
}

// A shaded image as a user would write it: each pixel centre's value on the plane through the
// three shades, held to 0..1; grey (psmode 0) is the value, psmode 5 the value raised by its cell
// of the shading pattern and halved (held to a byte), colour (10, 11) the six-sector HSV
// channels of the hue (sector scale 0.01666666), each held to 0..1; every byte times 253
// truncated, as two lower-case hex digits.
static std::string plain_image(int mode, int rows, int columns, double a, double b, double c, double hue,
                               double saturation, bool zinfo, const std::vector<int>& pattern) {
    const bool colour = mode == 10 || mode == 11;
    std::string text = "{<";
    auto put = [&](double channel) {
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02x", static_cast<int>(std::min(std::max(channel, 0.0), 1.0) * 253));
        text += hex;
    };
    for (int r = 1; r <= rows; r++)
        for (int col = 1; col <= columns; col++) {
            const double u = (2.0 * col - 1) / (2.0 * columns), v = (2.0 * r - 1) / (2.0 * rows);
            const double value = std::min(std::max(a + (b - a) * u + (c - a) * v, 0.0), 1.0);
            if (mode == 5) {
                // The pattern's cell (percent) raises the value, and the grey is halved.
                const size_t cell = static_cast<size_t>((r - 1) * columns + col - 1);
                const int lifted = static_cast<int>((value + 0.01 * (cell < pattern.size() ? pattern[cell] : 0)) * 0.5 * 253);
                char hex[3];
                std::snprintf(hex, sizeof hex, "%02x", std::min(std::max(lifted, 0), 255));
                text += hex;
                continue;
            }
            if (!colour) {
                put(value);
                continue;
            }
            const double s = std::min(saturation, 1.0);
            if (s <= 0) {
                for (int k = 0; k < 3; k++) put(value);
                continue;
            }
            const double x = wrap_hue(hue) * 0.01666666;
            const long long sector = static_cast<long long>(x);
            const double f = x - static_cast<double>(sector);
            const double p = value * (1 - s), q = value * (1 - s * f), t = value * (1 - s * (1 - f));
            const double rgb[6][3] = {{value, t, p}, {q, value, p}, {p, value, t}, {p, q, value}, {t, p, value}, {value, p, q}};
            for (int k = 0; k < 3; k++) put(rgb[sector % 6][k]);
        }
    return text + ">}" + (zinfo ? " " : "\n");
}

// The images of psmodes 0, 5, 10 and 11 are made from one list of pixels, the grey sixteen pixels
// at a time, the colour with the hue's sector found once an image, psmode 5 with and without a
// pattern: every size (a whole sixteen, a
// part of one, one pixel, none, the largest made so and one past it); shades at 0 and 1, past
// them, at and beside the values where a byte steps (k / 253), and planes that leave 0..1 inside
// the triangle; hues in every sector and on their edges, below zero and past twenty turns, and
// saturations of none, some, full and past full give the plain loop's bytes.
TEST_F(PostScriptPieces, ShadedImagesAreThePlainLoopsBytes) {
    const double step = 1.0 / 253;
    const std::vector<double> level = {0.0, -0.0, 1.0, 0.5, 0.25, 0.99999, 0.000001, 17 * step,
                                       std::nextafter(17 * step, 0.0), std::nextafter(17 * step, 1.0), 252 * step,
                                       std::nextafter(252 * step, 1.0), 128 * step, std::nextafter(128 * step, 0.0)};
    struct Size {
        int rows, columns;
    } sizes[] = {{4, 4}, {3, 5}, {1, 1}, {2, 8}, {5, 7}, {0, 4}, {4, 0}, {32, 32}, {33, 32}};
    struct Hue {
        int mode;
        double hue, saturation;
    } hues[] = {{0, 0, 0},      {5, 0, 0},      {10, 0, 1},     {10, 59.99, 0.5}, {10, 60, 1},    {10, 150, 0.3},
                {11, 200, 1},   {11, 299.9, 1}, {11, 330, 0.8},   {10, -30, 1},   {10, 7300, 0.6},
                {11, 0, 0},     {10, 90, 1.7},  {11, 45, -0.2},   {10, 1e16, 1}};
    for (const Size& size : sizes)
        for (const Hue& h : hues) {
            params.psN = size.rows;
            params.psM = size.columns;
            params.saturation = h.saturation;
            // psmode 10 takes its hue from the component, 11 from the patch's angle.
            params.hstart = h.mode == 10 ? h.hue - 2 * 15.5 : 0;
            params.hincr = 15.5;
            const double hue = h.mode == 10 ? params.hstart + 2 * params.hincr : h.hue;
            // psmode 5's pattern where its size is the image's (cells far below and above zero
            // as well), none where it is not.
            std::vector<int> pattern;
            ps_options.pattern = PsShadePattern{};
            if (size.rows == 3 || size.rows == 4 || size.rows == 32) {
                for (int cell = 0; cell < size.rows * size.columns; cell++) pattern.push_back(cell % 7 * 45 - 150);
                ps_options.pattern = PsShadePattern{size.rows, size.columns, pattern};
            }
            for (int zinfo : {0, 1}) {
                params.pszinfo = zinfo;
                auto check = [&](double a, double b, double c) {
                    EXPECT_EQ(shaded_image_hex(h.mode, a, b, c, 2, h.hue),
                              plain_image(h.mode, size.rows, size.columns, a, b, c, hue, h.saturation, zinfo, pattern))
                        << "psmode " << h.mode << " hue " << h.hue << " saturation " << h.saturation << ", "
                        << size.rows << " x " << size.columns << " shades " << a << " " << b << " " << c;
                };
                for (double v : level) check(v, v, v);
                for (size_t i = 0; i < level.size(); i++)
                    check(level[i], level[(i + 3) % level.size()], level[(i + 7) % level.size()]);
                check(0.1, 0.99, 0.99);  // b + c - a past 1
                check(0.9, 0.0, 0.0);    // falling to 0 across
                check(1.0, -0.5, 1.5);   // past both ends
            }
        }
    ps_options.pattern = PsShadePattern{};
}

TEST_F(PostScriptPieces, NumberFormatsMustReadOneDouble) {
    struct Case {
        const char* format;
        bool ok;
    } cases[] = {{"%.2f", true}, {"%8.3e", true}, {"%g", true}, {"%%%f", true}, {"%-+.1f", true},
                 {"%s", false},  {"%d", false},   {"%n", false}, {"%f%f", false}, {"abc", false},
                 {"%", false},   {"%.2", false},  {"%*f", false}};
    for (const Case& c : cases) EXPECT_EQ(is_single_number_format(c.format), c.ok) << c.format;
}

TEST_F(PostScriptPieces, TextsFromOutsideAreEscaped) {
    EXPECT_EQ(ps_string_escape("a) show (b"), "a\\) show \\(b");
    EXPECT_EQ(ps_string_escape("back\\slash"), "back\\\\slash");
    EXPECT_EQ(ps_string_escape("line\nend"), "line\\012end");
    EXPECT_EQ(ps_comment_text("name\r\nshowpage"), "name  showpage");
}

// Equal keys keep their drawing order; the order is ascending (farthest first).
TEST_F(PostScriptPieces, SortIsAscendingAndStable) {
    std::vector<PsFragment> store(6, PsFragment{});
    const double keys[6] = {3, 1, 2, 1, 3, 0};
    for (int i = 0; i < 6; i++) {
        store[static_cast<size_t>(i)].key = keys[i];
        store[static_cast<size_t>(i)].patch_index = i;
    }
    std::stable_sort(store.begin(), store.end(), fragment_key_less);
    std::vector<int> order;
    for (const PsFragment& f : store) order.push_back(f.patch_index);
    EXPECT_EQ(order, (std::vector<int>{5, 1, 3, 2, 0, 4}));
    EXPECT_FALSE(fragment_key_less(store[1], store[2]));  // a strict order: equal keys are not less
}

// The linear sort gives the stable sort's order on keys as the passes make them: many equal keys,
// negative and positive, both zeros (equal under <), and the fixed keys of the markers; the
// largest store is sorted in runs on several threads.
TEST_F(PostScriptPieces, LinearSortIsTheStableSortsOrder) {
    std::mt19937_64 gen(2718);
    for (int size : {0, 1, 2, 21, 1000, 70000, 300000}) {
        std::vector<PsFragment> store(static_cast<size_t>(size), PsFragment{});
        std::uniform_int_distribution<int> level(-40, 40);
        std::uniform_real_distribution<double> depth(-3, 3);
        for (int i = 0; i < size; i++) {
            PsFragment& f = store[static_cast<size_t>(i)];
            const int pick = i % 4;
            f.key = pick == 0   ? 400.0 + 400.0 * level(gen)
                    : pick == 1 ? 100.0 * depth(gen) + 400.0
                    : pick == 2 ? (i % 8 == 2 ? -0.0 : 0.0)
                                : std::round(depth(gen) * 4) / 4;
            f.patch_index = i;
        }
        std::vector<PsFragment> expect = store;
        std::stable_sort(expect.begin(), expect.end(), fragment_key_less);
        sort_fragments_by_key(store);
        ASSERT_EQ(store.size(), expect.size());
        for (size_t i = 0; i < store.size(); i++) ASSERT_EQ(store[i].patch_index, expect[i].patch_index) << size << " " << i;
    }
}

// The bucket sort of the items gives the stable sort's order whatever the keys' spread: a peak of
// depths with the markers far outside it, crowds of equal keys, a lone far outlier, all equal,
// two far clusters, keys that are not finite (taken in the order of their words), sizes from none
// to a list sorted in runs on several threads. Also left in its key groups, with its span given as
// the string pass finds it, and put in order a stretch of whole groups at a time in copies, as the
// string lines' makers do: the same order, whatever the stretches.
TEST_F(PostScriptPieces, KeySortIsTheStableSortsOrderForAnySpread) {
    std::mt19937_64 gen(1618);
    std::normal_distribution<double> peak(0, 1);
    std::uniform_int_distribution<int> few(0, 3);
    struct Spread {
        const char* name;
        double (*key)(std::mt19937_64&, std::normal_distribution<double>&, std::uniform_int_distribution<int>&, size_t);
    };
    const Spread spreads[] = {
        {"peak", [](auto& g, auto& p, auto&, size_t) { return 400 * p(g) + 400; }},
        {"crowds", [](auto& g, auto&, auto& f, size_t) { return 100.0 * f(g); }},
        {"outlier", [](auto& g, auto& p, auto&, size_t i) { return i == 7 ? 1e250 : p(g); }},
        {"equal", [](auto&, auto&, auto&, size_t) { return 2.5; }},
        {"clusters", [](auto& g, auto& p, auto&, size_t i) { return (i % 2 ? 1e6 : -1e6) + 1e-9 * p(g); }},
        {"zeros", [](auto& g, auto&, auto& f, size_t) { return f(g) == 0 ? -0.0 : f(g) == 1 ? 0.0 : 1e-300; }},
        {"not finite", [](auto& g, auto& p, auto& f, size_t) { return f(g) == 0 ? HUGE_VAL : f(g) == 1 ? -HUGE_VAL : p(g); }},
    };
    for (const Spread& spread : spreads)
        for (size_t n : {size_t(0), size_t(1), size_t(2), size_t(17), size_t(5000), size_t(70000)}) {
            std::vector<PsKeyItem> items(n), out(n);
            for (size_t i = 0; i < n; i++) {
                items[i] = PsKeyItem{spread.key(gen, peak, few, i), static_cast<uint32_t>(i), 0};
                if (i % 50 == 3) items[i] = PsKeyItem{400.0 + 400.0 * static_cast<double>(i % 21) - 4000, static_cast<uint32_t>(i), -1};
            }
            std::vector<PsKeyItem> expect = items;
            std::stable_sort(expect.begin(), expect.end(), [](const PsKeyItem& a, const PsKeyItem& b) {
                const bool af = std::isfinite(a.key), bf = std::isfinite(b.key);
                if (af && bf) return a.key < b.key;
                return (std::isnan(a.key) ? 2.0 : a.key) < (std::isnan(b.key) ? 2.0 : b.key);
            });
            long work = 0;
            ASSERT_TRUE(order_key_items(items.data(), n, out.data(), false, &work));
            for (size_t i = 0; i < n; i++) ASSERT_EQ(out[i].at, expect[i].at) << spread.name << " " << n << " " << i;
            PsKeySpan span;
            for (const PsKeyItem& item : items) {
                double& lo = item.tag >= 0 ? span.lo : span.marker_lo;
                double& hi = item.tag >= 0 ? span.hi : span.marker_hi;
                lo = std::min(lo, item.key);
                hi = std::max(hi, item.key);
                span.finite = span.finite && std::isfinite(item.key);
            }
            std::vector<uint32_t> starts;
            std::vector<PsKeyItem> grouped(n);
            ASSERT_TRUE(order_key_items(items.data(), n, grouped.data(), false, &work, &starts, &span));
            if (starts.empty()) {  // handed back in order
                for (size_t i = 0; i < n; i++) ASSERT_EQ(grouped[i].at, expect[i].at) << spread.name << " " << n;
                continue;
            }
            ASSERT_EQ(starts.back(), n);
            std::uniform_int_distribution<size_t> stretch(1, 64);
            for (size_t g = 0, end; g + 1 < starts.size(); g = end) {
                end = std::min(starts.size() - 1, g + stretch(gen));
                std::vector<PsKeyItem> copy(grouped.begin() + starts[g], grouped.begin() + starts[end]);
                if (!copy.empty()) sort_key_groups(copy.data(), starts.data(), g, end);
                for (size_t i = 0; i < copy.size(); i++)
                    ASSERT_EQ(copy[i].at, expect[starts[g] + i].at) << spread.name << " grouped " << n << " " << g;
            }
        }
}

// The pair formats the user may choose: the plain "%.Nf" forms take the fast formatter and give
// printf's bytes (ties at the last place, carries into the whole part, negative values that round
// to zero, huge and non-finite values); any other form is printf's own.
TEST_F(PostScriptPieces, PairFormatsAreThoseOfPrintf) {
    const std::string saved = ps_options.number_format;
    struct Row {
        const char* format;
        int decimals;
    };
    const Row rows[] = {{"%.2f", 2}, {"%.0f", 0}, {"%.f", 0}, {"%f", 6}, {"%.9f", 9}, {"%.3f", 3},
                        {"%8.3f", -1}, {"%g", -1}, {"%.10f", -1}, {"%e", -1}, {"x%.2f", -1}};
    std::mt19937_64 gen(31415);
    std::uniform_real_distribution<double> scale(-4, 7), unit(-1, 1);
    std::vector<double> values = {0.0, -0.0, 0.125, -0.125, 0.005, 2.5, 3.5, -0.004, 9.995, 99.9999999, 1e12, 1e300,
                                  HUGE_VAL, -HUGE_VAL, std::nan(""), 0.045, 1.005, 0.0078125, 93.455, 399.445,
                                  -0.005, 9999.995, 12345.675, 9999999.994, 9999999.996, -9999999.995, 1e7, 2.0e9};
    for (int i = 0; i < 40000; i++) values.push_back(unit(gen) * std::pow(10.0, scale(gen)));
    for (int j = 1; j < 400; j += 2) values.push_back(j * 0.0078125);
    for (const Row& row : rows) {
        ps_options.number_format = std::string(row.format) + " " + row.format + " ";
        const PsPairFormat format = ps_pair_format();
        EXPECT_EQ(format.decimals, row.decimals) << row.format;
        for (size_t i = 0; i + 1 < values.size(); i++) {
            char expect[kPsPairRoom], got[kPsPairRoom];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
            std::snprintf(expect, sizeof expect, ps_options.number_format.c_str(), values[i], values[i + 1]);
#pragma GCC diagnostic pop
            const int n = put_ps_pair(format, got, values[i], values[i + 1]);
            ASSERT_EQ(std::string(got, static_cast<size_t>(n)), expect) << row.format << " " << values[i];
            const int line = put_ps_line_pair(format, got, values[i], values[i + 1]);
            ASSERT_EQ(std::string(got, static_cast<size_t>(line)), expect) << "data line " << row.format << " " << values[i];
        }
    }
    // A string line's numbers, made all at once for the page's magnitudes (below 1000), and
    // number by number once any of them is not: lines of page values of either sign, with exact
    // ties at the last place, values a hair off a tie, negatives that round to zero, the edge of
    // the fast form (999.99, 999.995, 1000) and lines where one number is huge or not finite.
    std::uniform_real_distribution<double> page(-1000, 1000), small(-0.006, 0.006);
    std::vector<double> line_values;
    for (int i = 0; i < 60000; i++) line_values.push_back(i % 7 == 3 ? small(gen) : page(gen));
    for (int j = 0; j < 4000; j++) line_values.push_back((j % 2 ? 1 : -1) * (j * 0.125 + 0.005));  // near ties
    for (int j = 0; j < 4000; j++) line_values.push_back((j % 3 ? 1 : -1) * j * 0.015625);  // exact ties
    for (int j = 0; j < 400; j++) line_values.push_back(std::nextafter(j * 0.005 + 0.0025, j % 2 ? 1.0 : -1.0));
    // A few units of the last place either side of a tie at the second decimal: the product by
    // 100 rounds to the tie or past it, and only the exact value tells which way printf goes.
    for (int j = 0; j < 3000; j++) {
        double v = (j % 1000 + 0.5) / 100 * (j % 3 ? 1 : -1);
        for (int d = 0; d < j % 9 - 4; d++) v = std::nextafter(v, HUGE_VAL);
        for (int d = 0; d < 4 - j % 9; d++) v = std::nextafter(v, -HUGE_VAL);
        line_values.push_back(v);
    }
    const double edges[] = {999.99, 999.994, 999.995, 999.996, 1000, -999.99, -0.0, 0.0, -0.004, 0.004999, 9.995,
                            99.995, 1e300, std::nan(""), HUGE_VAL, 123456.785, 5e-324};
    for (int j = 0; j < 400; j++) line_values.push_back(edges[j % (sizeof edges / sizeof edges[0])]);
    for (int j = 0; j < 4000; j++) line_values.push_back(page(gen));
    std::shuffle(line_values.end() - 4400, line_values.end(), gen);
    // Whole lines of the page's usual numbers, positive and of two or three whole digits (the
    // lines' common case, which random signs seldom make): ties at the last place and their
    // neighbours a unit in the last place either side, the edges of two and three digits
    // (9.995, 10, 99.995, 100, 999.995), and one line in eight with a number below 10.
    std::vector<double> positive;
    std::uniform_real_distribution<double> usual(10, 999.99);
    for (int j = 0; j < 24000; j++) {
        const double tie = (2000 + 2 * (j * 37 % 99000) + 1) * 0.005;  // 10.005 ... 999.995, 0.01 apart
        const double pick[] = {usual(gen), tie, std::nextafter(tie, 0.0), std::nextafter(tie, 2000.0),
                               9.995 + (j % 3) * 0.005, 99.995 - (j % 3) * 0.005, 100, 999.99};
        positive.push_back(j % 64 == 5 ? 9.99 - (j % 7) : pick[j % 8]);
    }
    std::shuffle(positive.begin(), positive.end(), gen);
    for (const char* form : {"%.2f", "%.3f", "%8.2f"}) {
        ps_options.number_format = std::string(form) + " " + form + " ";
        const PsPairFormat format = ps_pair_format();
        for (int count : {8, 6}) {
            for (const std::vector<double>* lines : {&line_values, &positive}) {
                const std::vector<double>& values = *lines;
                for (size_t i = 0; i + static_cast<size_t>(count) <= values.size(); i += static_cast<size_t>(count)) {
                    std::string expect;
                    for (int k = 0; k < count; k++) {
                        char one[kPsPairRoom];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
                        std::snprintf(one, sizeof one, form, values[i + static_cast<size_t>(k)]);
#pragma GCC diagnostic pop
                        expect += std::string(one) + " ";
                    }
                    for (bool lanes : {true, false}) {
                        char got[4 * kPsPairRoom + 8];
                        const int n = put_ps_line_numbers(format, got, &values[i], count, lanes);
                        ASSERT_EQ(std::string(got, static_cast<size_t>(n)), expect)
                            << form << (lanes ? " lanes" : " one by one") << " line from " << values[i];
                    }
                }
            }
        }
    }
    ps_options.number_format = saved;
}

// The crossings of a (2, q) torus knot seen from above: q crossings of one sign whose sum is the
// writhe the crossing finder gives for the same projection; the mirror image turns every sign.
TEST_F(PostScriptPieces, CrossingMarkersOfTorusKnots) {
    for (int q : {3, 5}) {
        int mirrored_writhe = 0;
        for (double mirror : {1.0, -1.0}) {
            relax_test::TestComponent c;
            const int n = 60 * q;
            for (int k = 0; k < n; k++) {
                const double t = 2 * M_PI * (k + 0.3) / n;  // no crossing falls on a bead
                const double r = 6 + 2 * std::cos(q * t);
                c.beads.push_back(Vec3{r * std::cos(2 * t), r * std::sin(2 * t), mirror * 2 * std::sin(q * t)});
            }
            relax_test::build_test_knot({c});
            Matrix4 identity = kIdentityMatrix4;
            set_view_matrix(&identity);
            ps_projection.X = Vec3{1, 0, 0};
            ps_projection.Y = Vec3{0, 1, 0};
            ps_projection.D = Vec3{0, 0, 1};
            ps_projection.capacity = 0;
            ps_projection.count = 0;
            ASSERT_EQ(add_crossing_markers(false), q);
            ps_projection.store.assign(static_cast<size_t>(q), PsFragment{});
            ps_projection.capacity = static_cast<size_t>(q);
            ps_projection.collecting = true;
            EXPECT_EQ(add_crossing_markers(true), q);
            ps_projection.collecting = false;
            int writhe = 0;
            for (int i = 0; i < q; i++) {
                const PsFragment& f = ps_projection.store[static_cast<size_t>(i)];
                EXPECT_EQ(f.component, kPsCrossingMarker);
                EXPECT_EQ(f.points[5], i);  // numbered in finding order
                writhe += static_cast<int>(f.points[4]);
            }
            EXPECT_EQ(std::abs(writhe), q);
            set_xing_projection_index(kXingZ);
            ASSERT_EQ(find_crossings(), q);
            EXPECT_EQ(writhe, crossing_list_writhe()) << "q " << q << " mirror " << mirror;
            free_crossing_list();
            if (mirror < 0) {
                EXPECT_EQ(writhe, -mirrored_writhe) << q;
            }
            mirrored_writhe = writhe;
        }
    }
}

}  // namespace

namespace {

// One patch through the end-of-patch hook, with every corner at depth z and all normals n.
void emit_patch(double z, const Vec3& n) {
    for (int c = 0; c < 4; c++) {
        face_vertices[c] = Vec3{static_cast<double>(c & 1), static_cast<double>(c >> 1), z};
        face_normals[c] = n;
    }
    ps_emit_patch_fragment();
    params.par_Npoly++;
}

// The store's patch lines as write_patch_data makes them.
std::string patch_data_text() {
    FILE* out = std::tmpfile();
    write_patch_data(out);
    std::rewind(out);
    std::string text;
    char buffer[1 << 16];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, out)) > 0;) text.append(buffer, n);
    std::fclose(out);
    return text;
}

TEST_F(PostScriptPieces, PatchFragmentsKeysShadesAnglesAndBackFaces) {
    relax_test::build_test_knot({relax_test::ring(10, 5)});
    params.nsegments = 4;
    params.ncurve = 3;
    params.psmode = 11;
    params.psbackface = 1;
    PsProjection& q = ps_projection;
    q.X = Vec3{1, 0, 0};
    q.Y = Vec3{0, 1, 0};
    q.D = Vec3{0, 0, 1};
    q.s = 2;
    q.xs = q.ys = 0;
    q.xt = 100;
    q.yt = 200;
    q.store.assign(16, PsFragment{});
    q.capacity = 16;
    q.count = 0;
    q.patch_counter = 0;
    q.current_angle = 0;
    q.collecting = true;
    drawing_component = 0;
    params.par_Npoly = 0;
    const Vec3 towards{0, 0, 1}, away{0, 0, -1}, slanted{0.6, 0, 0.8};
    emit_patch(0.5, towards);  // ring 0
    emit_patch(-1, away);      // a back face: dropped, not counted
    emit_patch(0.25, slanted);
    emit_patch(0, towards);
    emit_patch(2, towards);    // par-Npoly 4: ring 1
    emit_patch(2, towards);
    q.collecting = false;
    ASSERT_EQ(q.count, 5u);
    EXPECT_EQ(q.patch_counter, 5);
    const PsFragment* f = q.store.data();
    EXPECT_DOUBLE_EQ(f[0].key, 100 * 4 * 0.5 + 400);  // 400 x mean depth + 400
    EXPECT_DOUBLE_EQ(f[1].key, 100 * 4 * 0.25 + 400);
    EXPECT_DOUBLE_EQ(f[0].shades[0], 0.99999);        // N.D = 1 clamped below 1
    EXPECT_DOUBLE_EQ(f[1].shades[2], 0.8);
    EXPECT_DOUBLE_EQ(f[0].points[0], 100);            // corner 0 at (0, 0): the target centre
    EXPECT_DOUBLE_EQ(f[0].points[7], 202);            // corner 3 at y 1: 2 x 1 + 200
    EXPECT_EQ(f[2].patch_index, 3);
    // Ring 0 is at angle 0; ring 1 at 360 / (ncurve x beads) = 12 degrees.
    EXPECT_FLOAT_EQ(f[0].angle, 0);
    EXPECT_FLOAT_EQ(f[2].angle, 0);
    EXPECT_FLOAT_EQ(f[3].angle, 12);
    EXPECT_FLOAT_EQ(f[4].angle, 12);
    // psshade raises the shades; psbackface 0 keeps back faces.
    params.psshade = 2;
    params.psbackface = 0;
    q.collecting = true;
    emit_patch(1, slanted);
    emit_patch(1, away);
    q.collecting = false;
    EXPECT_EQ(q.count, 7u);
    EXPECT_NEAR(q.store[5].shades[0], 0.64, 1e-12);
    EXPECT_DOUBLE_EQ(q.store[6].shades[0], std::pow(0.000001, 2));
    // Beyond the store nothing is written, but the count goes on (the writer then abandons).
    q.capacity = 7;
    q.collecting = true;
    captured_output.clear();
    emit_patch(1, towards);
    q.collecting = false;
    EXPECT_EQ(q.count, 8u);
    q.store.clear();
    q.capacity = q.count = 0;
}

// A shaded patch's data line (psmodes 0, 5, 10 and 11), made in one piece from the store's
// fragment, is the line of its parts: corner 2 and the image from its apex, corner 0 and the image
// from its own, corners 1 and 3, the call with the component; the points taken from view units
// to the page, the hue from the component (10) or the patch's angle (11), with and without the
// depth comment.
TEST_F(PostScriptPieces, ShadedPatchLinesAreTheirParts) {
    params.psN = 3;
    params.psM = 5;
    PsProjection& q = ps_projection;
    q.view_units = true;
    q.s = 3.5;
    q.xs = 1.25;
    q.ys = -2;
    q.xt = 306;
    q.yt = 396;
    q.marker_count = 0;
    q.store.clear();
    q.items.clear();
    q.sorted.clear();
    std::mt19937_64 gen(31);
    std::uniform_real_distribution<double> at(-40, 40), shade(0, 1);
    for (int i = 0; i < 300; i++) {
        PsFragment f{};
        f.key = 400 + i;
        for (double& p : f.points) p = at(gen);
        for (double& s : f.shades) s = i % 5 == 0 ? 0.99999 : shade(gen);
        f.component = i % 3;
        f.angle = static_cast<float>(i * 7.25);
        q.store.push_back(f);
    }
    params.saturation = 0.8;
    params.hstart = 40;
    params.hincr = 75;
    const PsPairFormat pairs = ps_pair_format();
    for (int mode : {0, 5, 10, 11})
    for (int zinfo : {0, 1}) {
        params.psmode = mode;
        params.pszinfo = zinfo;
        std::string expected;
        for (const PsFragment& f : q.store) {
            auto pair = [&](int corner) {
                char text[kPsPairRoom];
                const double x = q.s * (f.points[2 * corner] - q.xs) + q.xt;
                const double y = q.s * (f.points[2 * corner + 1] - q.ys) + q.yt;
                return std::string(text, static_cast<size_t>(put_ps_line_pair(pairs, text, x, y)));
            };
            const double* s = f.shades;
            expected += pair(2) + shaded_image_hex(mode, s[2], s[1], s[3], f.component, f.angle) + pair(0) +
                        shaded_image_hex(mode, s[0], s[1], s[3], f.component, f.angle) + pair(1) + pair(3) + "S" +
                        std::to_string(f.component);
            expected += zinfo ? " % Zpos " + std::to_string(f.key) + "\n" : "\n";
        }
        FILE* out = std::tmpfile();
        write_patch_data(out);
        std::rewind(out);
        std::string text;
        char buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, out)) > 0;) text.append(buffer, n);
        std::fclose(out);
        EXPECT_EQ(text, expected) << "psmode " << mode << " pszinfo " << zinfo;
    }
    release_fragment_store();
}

// The items of a pass that took tube rings whole lie in stretches with room between them (each
// block of bands writes from its own place). Sorted in parts on the threads, each piece of the
// lines putting its own groups in order, the lines come in the stable sort's order: crowds of
// equal keys and a crowd of distinct keys in a narrow range in drawing order, keys spread wide,
// the markers' fixed keys inside and outside the fragments' range; on 1, 2, 3 and all threads.
// Lines of large images come in pieces shorter than a group: the groups are put in order first.
TEST_F(PostScriptPieces, StretchedItemsAreLinedInTheStableSortsOrder) {
    PsProjection& q = ps_projection;
    params.pszinfo = 1;
    std::mt19937_64 gen(577);
    std::uniform_real_distribution<double> at(-40, 40), unit(0, 1), wide(-2000, 2000);
    std::uniform_int_distribution<size_t> run_length(1, 3000), gap(0, 500);
    PsFragmentStore drawn;
    for (int j = -10; j <= 10; j++) {
        PsFragment marker{};
        marker.key = 400.0 + 400.0 * j;
        marker.points[0] = j;
        marker.component = kPsDepthMarker;
        drawn.push_back(marker);
    }
    for (int i = 0; i < 200000; i++) {
        PsFragment f{};
        f.key = i % 3 == 0 ? 400.0 + i % 7 : i % 3 == 1 ? 400.0 + 1e-6 * (i % 5000) : wide(gen);
        for (double& p : f.points) p = at(gen);
        for (double& shade : f.shades) shade = unit(gen);
        f.component = i % 2;
        f.patch_index = i;
        drawn.push_back(f);
    }
    struct Lines {
        int mode, pixels_across;
    };
    for (const Lines lines : {Lines{1, 0}, Lines{0, 12}}) {
        SCOPED_TRACE("psmode " + std::to_string(lines.mode));
        params.psmode = lines.mode;
        params.psM = params.psN = lines.pixels_across;
        // The store in the stable sort's order, lined as it stands.
        auto lined = [&]() { return patch_data_text(); };
        auto reset = [&]() {
            release_fragment_store();
            q.view_units = true;
            q.s = 1;
            q.xs = q.ys = q.xt = q.yt = 0;
        };
        reset();
        q.store.assign(drawn.begin(), drawn.end());
        std::stable_sort(q.store.begin(), q.store.end(), [](const PsFragment& a, const PsFragment& b) { return a.key < b.key; });
        q.marker_count = -1;  // every fragment's tag its component: the markers' negative
        const std::string expected = lined();
        ASSERT_GT(expected.size(), 1000000u);
        for (int threads : {1, 2, 3, 0}) {
            SCOPED_TRACE("threads " + std::to_string(threads));
            set_parallel_threads(threads);
            reset();
            q.store.assign(drawn.begin(), drawn.end());
            q.marker_count = 21;
            q.ring_faces = true;
            q.run_finite = true;
            q.run_lo = HUGE_VAL;
            q.run_hi = -HUGE_VAL;
            for (size_t i = 0; i < q.store.size();) {
                const size_t count = i == 0 ? 21 : std::min(run_length(gen), q.store.size() - i);
                q.items.resize(q.items.size() + gap(gen));
                q.item_runs.push_back(PsItemRun{q.items.size(), count});
                for (size_t k = i; k < i + count; k++) {
                    q.items.push_back(PsKeyItem{q.store[k].key, static_cast<uint32_t>(k), k < 21 ? kPsDepthMarker : 0});
                    if (k < 21) continue;
                    q.run_lo = std::min(q.run_lo, q.store[k].key);
                    q.run_hi = std::max(q.run_hi, q.store[k].key);
                }
                q.run_items += count;
                i += count;
            }
            order_fragments_by_key();
            ASSERT_FALSE(q.stopped);
            EXPECT_TRUE(lined() == expected);
        }
    }
    set_parallel_threads(0);
    release_fragment_store();
}

// The patch lines of the knot drawn through the draw hooks alone (no window, no looping spheres
// an earlier test showed), seen along d with X and Y the other two axes: the tube's rings taken
// whole or its faces one by one; with the running angle the pass leaves and whether it took the
// rings.
std::tuple<std::string, float, bool> patch_lines_drawn(bool rings, const Vec3& x, const Vec3& y, const Vec3& d) {
    const int spheres = sphere_display_flags, graphics = graphics_enabled, drawing = params.Drawing;
    sphere_display_flags = 0;
    graphics_enabled = 0;
    params.Drawing = 1;
    PsProjection& q = ps_projection;
    release_fragment_store();
    q.X = x;
    q.Y = y;
    q.D = d;
    q.view_units = true;
    q.collecting = true;
    q.current_angle = 0;
    q.marker_count = 0;
    stash_draw_method(0);
    EXPECT_EQ(set_draw_method("postscript"), 1);
    ps_take_tube_rings(rings);
    draw_view_window();
    ps_take_tube_rings(false);
    stash_draw_method(1);
    q.collecting = false;
    q.count = q.capacity = ps_fragment_count();
    const float left = q.current_angle;
    const bool took = q.ring_faces;
    q.s = 1;
    q.xs = q.ys = q.xt = q.yt = 0;
    order_fragments_by_key();
    const std::string text = patch_data_text();
    release_fragment_store();
    sphere_display_flags = spheres;
    graphics_enabled = graphics;
    params.Drawing = drawing;
    return std::make_tuple(text, left, took);
}

// psmode 11's hue is the patch's place along its component, started at each ring of patches:
// the pass that takes the tube rings whole gives each face the angle the faces drawn one by one
// give it (an open component's cap before its rings, a second component after the first, every
// face kept: the back faces' rings start angles too), and leaves the running angle as they do.
TEST_F(PostScriptPieces, RingFacesTakeTheAnglesOfTheFacesOneByOne) {
    if (!command_exists("torus")) register_all_commands();
    for (const char* line : {"allocate beads 1000", "allocate components 4", "torus 4 2 90", "open 1", "smart = 0",
                             "nsegments = 5", "ncurve = 2", "psmode = 11", "psbackface = 0"})
        relax_test::run_and_capture(line);
    capture_output = 1;
    const Vec3 x{1, 0, 0}, y{0, 1, 0}, d{0, 0, 1};
    const auto one_by_one = patch_lines_drawn(false, x, y, d), whole = patch_lines_drawn(true, x, y, d);
    EXPECT_FALSE(std::get<2>(one_by_one));
    EXPECT_TRUE(std::get<2>(whole));
    ASSERT_GT(std::get<0>(one_by_one).size(), 10000u);
    EXPECT_TRUE(std::get<0>(whole) == std::get<0>(one_by_one));
    EXPECT_EQ(std::get<1>(whole), std::get<1>(one_by_one));
    EXPECT_GT(std::get<1>(one_by_one), 300.0f);  // the last ring of the second component
}

// The rings taken whole keep the back faces the faces one by one keep: their corners' summed
// facings decide, and the faces whose sum is within its rounding of zero (a flat knot seen edge
// on: the tube's rim faces) go to the one-by-one test of the normals' sum. The edge-on view along
// (0.8, -0.6, 0) has rim faces whose summed facing has the other sign than the normals' sum: a
// pass that took the sign alone would keep or drop them wrongly.
TEST_F(PostScriptPieces, RingFacesKeepTheFacesOneByOneKeeps) {
    if (!command_exists("torus")) register_all_commands();
    struct Case {
        const char* knot;
        const char* flatten;
        int nsegments;
        Vec3 x, y, d;
    };
    const Case cases[] = {
        {"torus 3 2 120", "", 12, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {"torus 3 2 120", "", 7, {0.6, 0.8, 0}, {0, 0, 1}, {0.8, -0.6, 0}},
        {"torus 3 2 120", "scale 1 1 0", 8, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {"torus 3 2 120", "scale 1 1 0", 6, {1, 0, 0}, {0, 0, 1}, {0, -1, 0}},
        {"torus 3 2 120", "scale 1 1 0", 6, {0.6, 0.8, 0}, {0, 0, 1}, {0.8, -0.6, 0}},
        {"torus 2 4 160", "scale 1 1 0", 4, {0, 1, 0}, {1, 0, 0}, {0, 0, -1}},
    };
    for (const Case& k : cases) {
        for (const char* line : {"allocate beads 1000", "allocate components 4", k.knot, k.flatten, "smart = 0",
                                 "ncurve = 2", "psmode = 0", "psbackface = 1"})
            if (*line) relax_test::run_and_capture(line);
        relax_test::run_and_capture(("nsegments = " + std::to_string(k.nsegments)).c_str());
        capture_output = 1;
        const auto one_by_one = patch_lines_drawn(false, k.x, k.y, k.d), whole = patch_lines_drawn(true, k.x, k.y, k.d);
        SCOPED_TRACE(std::string(k.knot) + " " + k.flatten + " nsegments " + std::to_string(k.nsegments));
        ASSERT_FALSE(std::get<2>(one_by_one));
        ASSERT_TRUE(std::get<2>(whole));
        ASSERT_GT(std::get<0>(one_by_one).size(), 10000u);
        EXPECT_TRUE(std::get<0>(whole) == std::get<0>(one_by_one));
    }
    relax_test::run_and_capture("psbackface = 1");
}

}  // namespace

namespace {

std::vector<PsHolderDisc> three_holders() { return {{1, 0, 0}, {2, 5, 0}, {0.5, -5, 1}}; }

std::string written_by(void (*writer)(FILE*)) {
    FILE* f = std::tmpfile();
    writer(f);
    std::rewind(f);
    std::string text;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, f)) text += buffer;
    std::fclose(f);
    return text;
}

// Holder j takes entry j modulo each list's length; a fill whose red is above 1.1 is no fill.
TEST_F(PostScriptPieces, HolderListsAreUsedCyclically) {

    relax_test::run_and_capture("psop tholders init");
    relax_test::run_and_capture("psop tholders colour rgb:1/0/0 rgb:0/0/1");
    relax_test::run_and_capture("psop tholders scale 2");
    relax_test::run_and_capture("psop tholders fillcolour rgb:0/1/0 nosuchcolour");
    ps_holder_discs_hook = three_holders;
    const std::string outlines = written_by(write_holder_outlines);
    const std::string fills = written_by(write_holder_fills);
    ps_holder_discs_hook = nullptr;
    EXPECT_NE(outlines.find("2.000000  0.000000 0.000000  1.000000 0.000000 0.000000  0.220000 0.000000 tholder\n"),
              std::string::npos) << outlines;
    EXPECT_NE(outlines.find("4.000000  5.000000 0.000000  0.000000 0.000000 1.000000  0.220000 0.000000 tholder\n"),
              std::string::npos) << outlines;
    EXPECT_NE(outlines.find("1.000000  -5.000000 1.000000  1.000000 0.000000 0.000000  0.220000 0.000000 tholder\n"),
              std::string::npos) << outlines;
    // The green fills holders 0 and 2; holder 1's colour did not parse and has no fill.
    EXPECT_NE(fills.find("2.000000  0.000000 0.000000  0.000000 1.000000 0.000000 tholderFill\n"), std::string::npos) << fills;
    EXPECT_NE(fills.find("1.000000  -5.000000 1.000000  0.000000 1.000000 0.000000 tholderFill\n"), std::string::npos) << fills;
    EXPECT_EQ(fills.find("5.000000 0.000000  "), std::string::npos) << fills;
    // Without holders nothing is written.
    EXPECT_EQ(written_by(write_holder_outlines), "");
    relax_test::run_and_capture("psop tholders init");
}



// psout through its command on 1, 2, 3 and all threads: the data lines are made on the worker
// threads and written by whichever finds the next piece made, while the command's thread writes
// the header (string family). Every thread count must give the same file and the same text, the
// header whole before the data, one line a bead (closed components) and the depth keys, which
// pszinfo writes on each line, never decreasing down the file.
class PsoutThreads : public ::testing::Test {
protected:
    void SetUp() override {
        dir = prepare_writer_test("psout", 25000, "psout-threads");
        ASSERT_FALSE(dir.empty());
        saved_resource = resource_dir;
        resource_dir = QX_SOURCE_HOME "/resource";  // the string procedures the header copies
    }
    void TearDown() override {
        resource_dir = saved_resource;
        set_parallel_threads(0);
        capture_output = 0;
        captured_output.clear();
        remove_scratch_folder(dir);
    }
    std::string run(const std::string& line) { return run_captured(line.c_str()); }
    // The file without its date line.
    std::string eps() {
        std::ifstream in(dir + "/t.eps", std::ios::binary);
        std::string s((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const size_t at = s.find("%%CreationDate:");
        if (at != std::string::npos) s.erase(at, s.find('\n', at) - at);
        return s;
    }
    std::string dir, saved_resource;
};

// A knot of 70 000 beads is sorted in runs on the threads before the lines, its header written
// meanwhile on a thread of its own; on one thread the sort runs in the lines' job and the header
// after it: the same file. A large tube's patches are sorted with their header written beside
// the sort on every thread count.
TEST_F(PsoutThreads, EveryThreadCountWritesTheSameOrderedLines) {
    struct Case {
        const char* setup;
        const char* knot;
        int mode;
        const char* call;  // the procedure that ends each data line
        const char* after = "";  // run after the knot is made
    };
    // The large knots' beads are left in their key groups for the line makers; seen flat from
    // above their keys fall into one crowded group, put in order before the lines.
    const Case cases[] = {{"", "torus 3 2 20000", 40, " P"},
                          {"", "torus 2 4 3000", 42, " P"},
                          {"", "torus 3 5 1500", 1, " Patch"},
                          {"", "torus 3 2 20000", 13, " Patch"},
                          {"allocate 80000", "torus 3 2 70000", 44, " P"},
                          {"allocate 80000", "torus 3 2 70000", 40, " P", "scale 1 1 0"}};
    run("smart = 0");
    run("pszinfo = 1");
    for (const Case& c : cases) {
        if (c.setup[0]) run(c.setup);
        run(c.knot);
        if (c.after[0]) run(c.after);
        run("psmode = " + std::to_string(c.mode));
        const int beads = knot.bead_count;
        ASSERT_GT(beads, 0) << c.knot;
        std::string first, first_text;
        for (int threads : {1, 2, 3, 0}) {
            set_parallel_threads(threads);
            const std::string said = run("psout " + dir + "/t");
            const std::string file = eps();
            SCOPED_TRACE(std::string(c.knot) + " threads " + std::to_string(threads));
            ASSERT_NE(said.find("PostScript written"), std::string::npos) << said;
            const size_t data = file.find("% Begin data");
            ASSERT_NE(data, std::string::npos);
            EXPECT_LT(file.find("% End definitions"), data);
            EXPECT_LT(file.find("%%BoundingBox:"), data);
            long lines = 0;
            double last = -HUGE_VAL;
            bool ordered = true;
            for (size_t at = data; (at = file.find(" % Zpos ", at)) != std::string::npos; at++) {
                const double key = std::strtod(file.c_str() + at + 8, nullptr);
                ordered = ordered && key >= last;
                last = key;
                lines++;
            }
            EXPECT_TRUE(ordered);
            if (c.mode >= 40) EXPECT_EQ(lines, beads);
            else EXPECT_GT(lines, beads);
            EXPECT_NE(file.find(c.call), std::string::npos);
            EXPECT_NE(file.rfind("showpage"), std::string::npos);
            if (c.mode >= 40) {
                EXPECT_LT(file.find("% Line drawing of a knot"), data);  // the copied procedures
            }
            if (threads == 1) {
                first = file;
                first_text = said;
            } else {
                EXPECT_TRUE(file == first);
                EXPECT_EQ(said, first_text);
            }
        }
    }
}

// A large knot's summary is found apart from the pass's runs of beads (its box and mean in a block
// of the pass, its radius about that mean by the head written beside the sort; on one thread in
// order): the one bead that lies farthest out, in the middle of the list or at its very end,
// sets the radius the file gives whatever the thread count, as the whole knot's scan finds it.
TEST_F(PsoutThreads, LargeKnotsRadiusIsTheWholeKnotsOnEveryThreadCount) {
    run("smart = 0");
    run("allocate 80000");
    run("psmode = 40");
    for (int far : {35001, 69999}) {
        run("torus 3 2 70000");
        knot.bead_positions[far] = Vec3{31.25, -2.5, 1.75};
        char wanted[64];
        std::snprintf(wanted, sizeof wanted, "/QX_linkrad %f def", knot_radius_about_centre());
        std::string first;
        for (int threads : {1, 2, 3, 0}) {
            set_parallel_threads(threads);
            SCOPED_TRACE("bead " + std::to_string(far) + " threads " + std::to_string(threads));
            ASSERT_NE(run("psout " + dir + "/t").find("PostScript written"), std::string::npos);
            const std::string file = eps();
            EXPECT_NE(file.find(wanted), std::string::npos) << wanted;
            if (threads == 1) first = file;
            else EXPECT_TRUE(file == first);
        }
    }
}

// The percentages a string psout shows as its lines are written: one every ten lines, each the
// nearest whole percent of the lines up to it, the same text whatever the stretches it is shown
// in, and right for each file of a run whose line counts differ (a patch psout between, whose
// percentages come every 102 lines).
TEST_F(PsoutThreads, PercentagesFollowEachFilesLines) {
    auto shown = [&](const std::string& said) {
        const size_t from = said.find("writing PostScript ");
        const size_t to = said.find("- Done.", from);
        return from == std::string::npos || to == std::string::npos ? std::string("?") : said.substr(from + 19, to - from - 19);
    };
    auto expected = [](int lines) {
        std::string text;
        for (int d = 0; d < lines; d += 10)
            text += "- " + std::to_string(static_cast<long>(std::nearbyint(100.0 * (d + 1) / lines))) + "% \t";
        return text;
    };
    run("smart = 0");
    const struct {
        int beads, threads, mode;
    } cases[] = {{45, 0, 40}, {33, 0, 40}, {45, 1, 40}, {3000, 0, 1}, {20000, 0, 40}, {20000, 2, 42}, {2999, 0, 40}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.beads) + " beads, psmode " + std::to_string(c.mode));
        set_parallel_threads(c.threads);
        run("torus 3 2 " + std::to_string(c.beads));
        run("psmode = " + std::to_string(c.mode));
        const std::string text = shown(run("psout " + dir + "/t"));
        if (c.mode >= 40) EXPECT_EQ(text, expected(c.beads));
        else EXPECT_EQ(text.rfind("- 0% \t", 0), 0u) << text.substr(0, 40);
    }
}

// The string psmodes check the knot and open the file beside their pass: a knot holding a
// number that is not finite, or a file that cannot be opened, still ends the output with its own
// message, before anything else is said, and no file, nor a stopped pass a file or a word after
// the interrupt's; the next psout, by either method, writes as before.
TEST_F(PsoutThreads, RefusedKnotAndUnopenedFileLeaveNoFile) {
    run("smart = 0");
    run("torus 3 2 20000");
    const std::string target = dir + "/t.eps";
    // The old method's file, from a pass that follows a refused or unopened one: as from a fresh one.
    auto old_method = [&] {
        run("psold = 1");
        run("psout " + dir + "/t");
        run("psold = 0");
        std::string s = eps();
        std::remove(target.c_str());
        return s;
    };
    auto folder_names = [&] {  // a refused output leaves nothing there, no temporary either
        std::vector<std::string> names;
        if (DIR* d = opendir(dir.c_str())) {
            while (dirent* e = readdir(d))
                if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.push_back(e->d_name);
            closedir(d);
        }
        return names;
    };
    for (int mode : {40, 42}) {
        run("psmode = " + std::to_string(mode));
        const std::string fresh = old_method();
        ASSERT_NE(fresh.rfind("showpage"), std::string::npos);
        for (int threads : {1, 0}) {
            set_parallel_threads(threads);
            SCOPED_TRACE("psmode " + std::to_string(mode) + " threads " + std::to_string(threads));
            const Vec3 kept = knot.bead_positions[777];
            knot.bead_positions[777].y = std::nan("");
            std::string said = run("psout " + dir + "/t");
            knot.bead_positions[777] = kept;
            EXPECT_NE(said.find("out of range (nan or inf): nothing written"), std::string::npos) << said;
            EXPECT_EQ(said.find("finding scale factors"), std::string::npos) << said;
            EXPECT_EQ(folder_names(), std::vector<std::string>{});
            EXPECT_EQ(old_method(), fresh);
            said = run("psout " + dir + "/no-such-folder/t");
            EXPECT_NE(said.find("can't open file"), std::string::npos) << said;
            EXPECT_EQ(said.find("finding scale factors"), std::string::npos) << said;
            EXPECT_EQ(folder_names(), std::vector<std::string>{});
            EXPECT_EQ(old_method(), fresh);
            // Stopped before its first block (one thread asks before each, and a check just
            // installed is asked at the next poll): the refusal, if any, and nothing after the
            // interrupt's message.
            for (bool refused : {false, true}) {
                if (threads != 1) continue;
                if (refused) knot.bead_positions[777].y = std::nan("");
                install_interrupt_check([] { return 1; });
                said = run("psout " + dir + "/t");
                knot.bead_positions[777] = kept;
                const size_t stop = said.find("psout interrupted");
                EXPECT_NE(stop, std::string::npos) << said;
                EXPECT_EQ(said.find("finding scale factors", stop), std::string::npos) << said;
                EXPECT_EQ(said.find("nothing written") != std::string::npos, refused) << said;
                EXPECT_EQ(folder_names(), std::vector<std::string>{});
            }
            install_interrupt_check(check_user_interrupt);
            EXPECT_EQ(old_method(), fresh);
            said = run("psout " + dir + "/t");
            EXPECT_NE(said.find("finding scale factors -- done  "), std::string::npos) << said;
            EXPECT_NE(said.find("PostScript written"), std::string::npos) << said;
            EXPECT_NE(eps().rfind("showpage"), std::string::npos);
            std::remove(target.c_str());
        }
    }
}

// A large knot's beads are checked by the pass's runs, which do not read an open component's last
// two: a number out of range anywhere, in a run or past the runs, refuses the knot before the
// file is opened, on one thread and on all.
TEST_F(PsoutThreads, LargeKnotOutOfRangeAnywhereIsRefused) {
    run("smart = 0");
    run("allocate 80000");
    run("torus 3 2 70000");
    run("psmode = 40");
    const int last = knot.component_table[0].last_bead;
    struct Case {
        int bead;
        bool open;  // the component taken as open: its last two beads are in no run
        double value;
    };
    const Case cases[] = {{777, false, std::nan("")}, {last - 1, true, std::nan("")}, {last, true, HUGE_VAL},
                          {last, false, -HUGE_VAL}, {0, true, std::nan("")}};
    for (int threads : {1, 0}) {
        set_parallel_threads(threads);
        for (const Case& c : cases) {
            SCOPED_TRACE("bead " + std::to_string(c.bead) + (c.open ? " open" : " closed") + " threads " +
                         std::to_string(threads));
            const Vec3 kept = knot.bead_positions[c.bead];
            knot.component_table[0].closed = !c.open;
            knot.bead_positions[c.bead].z = c.value;
            const std::string said = run("psout " + dir + "/t");
            knot.bead_positions[c.bead] = kept;
            EXPECT_NE(said.find("out of range (nan or inf): nothing written"), std::string::npos) << said;
            EXPECT_EQ(said.find("finding scale factors"), std::string::npos) << said;
            std::ifstream written(dir + "/t.eps");
            EXPECT_FALSE(written.good());
            // The same knot with its numbers back is written, open or closed.
            const std::string again = run("psout " + dir + "/t");
            knot.component_table[0].closed = 1;
            EXPECT_NE(again.find("finding scale factors -- done  "), std::string::npos) << again;
            EXPECT_NE(eps().rfind("showpage"), std::string::npos);
            std::remove((dir + "/t.eps").c_str());
        }
    }
}

// The summary's box and centre come from the pass (the box folded from its runs and the beads no
// run reads, the centre's sum in bead order): the header says what knot_extents says, the first of
// equal extremes kept (a side of zeros that begins with -0 stays -0), an extreme on an open
// component's last bead (read by no run) taken in, small knots and large, on one thread and all.
TEST_F(PsoutThreads, SummaryIsTheKnotsOwnExtents) {
    run("smart = 0");
    run("psmode = 40");
    auto summary_lines = [](const std::string& text) {
        std::string lines;
        for (const char* what : {"% Link extent", "% Centre of mass"}) {
            const size_t at = text.find(what);
            if (at != std::string::npos) lines += text.substr(at, text.find('\n', at) + 1 - at);
        }
        return lines;
    };
    for (const char* knot_line : {"torus 3 2 20000", "torus 3 2 70000"}) {
        run("allocate 80000");
        run(knot_line);
        run("scale 1 1 0");
        const int last = knot.component_table[0].last_bead;
        for (int i = 0; i <= last; i++) knot.bead_positions[i].z = i < 100 ? -0.0 : 0.0;
        knot.bead_positions[last].x = 1000;
        for (bool open : {false, true}) {
            knot.component_table[0].closed = !open;
            char* text = nullptr;
            size_t size = 0;
            FILE* memory = open_memstream(&text, &size);
            ASSERT_NE(memory, nullptr);
            knot_summary("long", memory, "%");
            std::fclose(memory);
            const std::string expected = summary_lines(text);
            std::free(text);
            ASSERT_NE(expected.find("z (-0, -0)"), std::string::npos) << expected;
            ASSERT_NE(expected.find("1000)"), std::string::npos) << expected;
            for (int threads : {1, 0}) {
                set_parallel_threads(threads);
                SCOPED_TRACE(std::string(knot_line) + (open ? " open" : " closed") + " threads " + std::to_string(threads));
                const std::string said = run("psout " + dir + "/t");
                ASSERT_NE(said.find("PostScript written"), std::string::npos) << said;
                EXPECT_EQ(summary_lines(eps()), expected);
            }
        }
        knot.component_table[0].closed = 1;
    }
}

}  // namespace
