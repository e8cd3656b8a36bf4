// Text coordinate formats: the plain and VECT readers on small files, every writer layout with its
// exact text, round trips, NEWSUD, and the checks of user-set printf patterns.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "core/output.h"
#include "core/parameters.h"
#include "io/printf_patterns.h"
#include "io/text_formats.h"
#include "knot_test_support.h"
#include "model/knot_arrays.h"

namespace {

// The reader's return value together with a copy of what it reported, so a later capture can
// overwrite the shared buffer without changing an earlier result.
struct ReadResult {
    int status;
    std::string messages;
};

// Resets the parameters and empties the shared knot before reading, so what the knot holds
// afterwards comes from this text alone. The beads stay in the global knot, where components() and
// the value checks look at them after the call.
ReadResult read_text(const std::string& text) {
    set_default_parameters();
    build_test_knot({});
    FILE* f = stream_over(text);
    // The buffer is shared by the tests and must be emptied first, otherwise text from an earlier
    // capture would end up in messages.
    captured_output.clear();
    capture_output = 1;
    int status = read_text_knot_file(f);
    capture_output = 0;
    std::fclose(f);
    return {status, captured_output};
}

// Writes the current knot in one layout and returns the text. The layout goes through the global
// params.sformat, which is put back to 0 afterwards. The captured messages are left in place, so a
// caller can check captured_output right after the call.
std::string write_text(int sformat) {
    params.sformat = sformat;
    captured_output.clear();
    capture_output = 1;
    std::string out = capture_stream([](FILE* f) { write_text_knot_file(f); });
    capture_output = 0;
    params.sformat = 0;
    return out;
}

// Bead count and "c" (closed) or "o" (open) per component.
std::string components() {
    // Each entry ends with a space, so expected shapes do too: beads 0 to 3 of a closed component
    // give "4c ".
    std::string s;
    for (int c = 0; c < knot.component_count; c++) {
        const ComponentRecord& r = knot.component_table[c];
        // last_bead is the index of the last bead itself, not one past it, hence the + 1.
        s += std::to_string(r.last_bead - r.first_bead + 1) + (r.closed ? "c " : "o ");
    }
    return s;
}

}  // namespace

// Each row is one complete file, read into an emptied knot. Rows with status 1 may still expect a
// warning, such as the count of 10 followed by 8 beads, while the file without beads is refused
// without a word.
TEST(TextReader, PlainFiles) {
    struct Case {
        const char* what;
        std::string text;
        int status;
        const char* shape;    // bead count and closed/open per component
        const char* message;  // expected in the output, "" for none
    } cases[] = {
        {"count line and bracketed coordinates", "4\n(0,0,0)\n(1,0,0)\n(1,1,0)\n(0,1,0)\n", 1, "4c ", ""},
        {"two groups", "0 0 0\n1 0 0\n1 1 0\n\n5 5 5\n6 5 5\n", 1, "3c 2c ", ""},
        {"% open makes both open", "% open\n0 0 0\n1 0 0\n1 1 0\n\n5 5 5\n6 5 5\n", 1, "3o 2o ", ""},
        {"% closed before the second", "% open\n0 0 0\n1 0 0\n% closed\n5 5 5\n6 5 5\n7 5 5\n", 1, "2o 3c ", ""},
        {"Comp lines say open or closed", "Component 0 of 2 open\n0 0 0\n1 0 0\nComponent 1 of 2 closed\n2 0 0\n3 0 0\n4 1 0\n", 1,
         "2o 3c ", "Component 0 of 2 open\nComponent 1 of 2 closed\n"},
        {"braces, tabs and comments", "# a comment\n{0,\t0, 0}\n[1 0 0]\n<1,1,0>\n", 1, "3c ", ""},
        {"count of 10 with 8 beads", "10\n0 0 0\n1 0 0\n2 0 0\n3 0 0\n4 0 0\n5 0 0\n6 0 0\n7 0 0\n", 1, "8c ",
         "warning: read 8 beads, expected 10"},
        {"the count limits the beads read", "2\n0 0 0\n1 0 0\n2 0 0\n", 1, "2c ", ""},
        {"two numbers on a line", "0 0 0\n1 0\n", 0, "", "file has deeply inappropriate data on line #2, expecting three numbers"},
        {"count of 1", "1\n0 0 0\n", 0, "", "bad value (1) for number of vertices in file"},
        {"no beads", "% nothing here\n\n", 0, "", ""},
        {"negative numbers and exponents", "-1.5e1 .5 -0\n1 2 3\n", 1, "2c ", ""},
    };
    for (const Case& c : cases) {
        // The whole result is kept because its messages are also printed when a check fails, which
        // shows why the reader refused or accepted the row.
        ReadResult r = read_text(c.text);
        EXPECT_EQ(r.status, c.status) << c.what << ": " << r.messages;
        // The shape is compared just for accepted files; rows that expect a refusal leave it
        // empty.
        if (c.status) {
            EXPECT_EQ(components(), c.shape) << c.what;
        }
        // The empty message needs its own branch: find("") succeeds in any string, so a search
        // would let unexpected output pass. Rows without a message therefore demand total silence,
        // and the others accept further text around the expected part.
        if (*c.message) {
            EXPECT_NE(r.messages.find(c.message), std::string::npos) << c.what << ": " << r.messages;
        } else {
            EXPECT_EQ(r.messages, "") << c.what;
        }
    }
    // The table compares bead counts, not coordinates, so this row is read again to check how the
    // numbers were parsed.
    ReadResult r = read_text("-1.5e1 .5 -0\n1 2 3\n");
    // Exact comparison is right here, since -15 and 0.5 have exact binary representations.
    EXPECT_EQ(knot.bead_positions[0].x, -15.0);
    EXPECT_EQ(knot.bead_positions[0].y, 0.5);
    // A % line can carry a parameter as well as open or closed. The value is still set after the
    // reading, because read_text() restores the defaults before it and not afterwards.
    r = read_text("% cyl-rad 0.25\n0 0 0\n1 1 1\n");
    EXPECT_EQ(params.cyl_rad, 0.25);
}

// Appending to a nearly full knot stops at the arrays' end with the message.
TEST(TextReader, TooManyBeadsIsRefusedNotOverrun) {
    // The setup is written out instead of calling read_text(), which would empty the knot and with
    // it the nearly full state this test depends on.
    set_default_parameters();
    build_test_knot({});
    // Two free places remain, so the third of the 20 beads in the file is the first that no longer
    // fits.
    std::vector<Vec3> many(static_cast<size_t>(knot.bead_capacity - 2), Vec3{0, 0, 0});
    build_test_knot({{many, false}});
    std::string text;
    for (int i = 0; i < 20; i++) text += std::to_string(i) + " 0 0\n";
    FILE* f = stream_over(text);
    captured_output.clear();
    capture_output = 1;
    EXPECT_EQ(read_text_knot_file(f), 0);
    capture_output = 0;
    std::fclose(f);
    // The number in the message is the capacity of the arrays, not the number of beads that the
    // file holds.
    EXPECT_NE(captured_output.find("too many beads (" + std::to_string(knot.bead_capacity) + ") in file"),
              std::string::npos)
        << captured_output;
    // The count is back at its value before the reading: the two beads that would have fitted are
    // not kept either.
    EXPECT_EQ(knot.bead_count, knot.bead_capacity - 2);
}

// The second line gives polylines, vertices and colours; the third gives vertices per polyline,
// negative for a closed one. So "2 7 0" followed by "-4 3" is a closed component of 4 beads and an
// open one of 3, together the 7 announced. The refusal rows break one of these numbers, or cut the
// data short, and expect the message for that spot.
TEST(TextReader, VectFiles) {
    struct Case {
        const char* what;
        std::string text;
        int status;
        const char* shape;
        const char* message;
    } cases[] = {
        {"closed 4 and open 3", "VECT\n2 7 0\n-4 3\n0 0\n0 0 0\n1 0 0\n1 1 0\n0 1 0\n5 0 0\n6 0 0\n7 0 0\n", 1, "4c 3o ",
         ""},
        {"colours", "VECT\n2 7 1\n-4 3\n1 0\n0 0 0\n1 0 0\n1 1 0\n0 1 0\n5 0 0\n6 0 0\n7 0 0\n0.5 0.2 0.2 1\n", 1,
         "4c 3o ", ""},
        {"colour outside the range", "VECT\n1 3 1\n3\n1\n0 0 0\n1 0 0\n2 0 0\n1.5 0.2 0.2 1\n", 1, "3o ",
         "warning: colour value outside of acceptible range of [0, 1]"},
        {"wrong counts line", "VECT\n2 7\n", 0, "", "wrong number of items on line #2 of file, expecting three integers"},
        {"no polylines", "VECT\n0 7 0\n", 0, "", "detestable value of 0 for number of components"},
        {"no vertices", "VECT\n1 0 0\n", 0, "", "ridiculous value of 0 for number of vertices"},
        {"more colours than vertices", "VECT\n1 2 3\n", 0, "", "appalling value of 3 for number of colours"},
        {"a polyline of 0", "VECT\n2 3 0\n0 3\n", 0, "", "can't have 0 beads in component"},
        {"polylines beyond the vertices", "VECT\n2 4 0\n-3 -300000\n0 0\n", 0, "",
         "polyline vertex counts exceed the number of vertices (4)"},
        {"vertex count beyond the arrays", "VECT\n1 99999999 0\n", 0, "", "ridiculous value of 99999999 for number of vertices"},
        {"short coordinate line", "VECT\n1 2 0\n2\n0\n0 0 0\n1 1\n", 0, "", "error reading coordinate line, expecting three numbers"},
        {"missing colour", "VECT\n1 2 1\n2\n1\n0 0 0\n1 1 1\n", 0, "", "error reading colour line, possible end of file"},
        {"two colours", "VECT\n1 3 3\n3\n2\n", 0, "", "hideous value of 2 seen for number of colours"},
    };
    // Same scheme as for plain files. Status and message are checked independently, because the
    // colour of 1.5 is reported as a warning while the file is still accepted.
    for (const Case& c : cases) {
        ReadResult r = read_text(c.text);
        EXPECT_EQ(r.status, c.status) << c.what << ": " << r.messages;
        if (c.status) {
            EXPECT_EQ(components(), c.shape) << c.what;
        }
        if (*c.message) {
            EXPECT_NE(r.messages.find(c.message), std::string::npos) << c.what << ": " << r.messages;
        } else {
            EXPECT_EQ(r.messages, "") << c.what;
        }
    }
    // The loop ended on a refused file, so the row with colours is read again to look at the state
    // it leaves. The index ties this to the row's position: a row inserted before it would change
    // what is read here.
    ReadResult r = read_text(cases[1].text);
    EXPECT_TRUE(colours_from_file);
    EXPECT_EQ(knot.component_table[0].red, 0.5);
    EXPECT_EQ(knot.component_table[1].red, 0.5);  // a count of 0 takes the colour before
    // Reading a file without colours directly after one with colours shows that the flag is
    // cleared again and does not stick from the previous file.
    r = read_text(cases[0].text);
    EXPECT_FALSE(colours_from_file);
}

// One knot serves all rows: a closed triangle followed by an open pair, so separators, component
// numbers and open or closed marks all show up in the text. The y of 0.5 tells apart the layouts
// that keep fractions from those that print whole numbers, where it comes out as 0.
TEST(TextWriter, EveryLayout) {
    set_default_parameters();
    build_test_knot({{{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, true}, {{{2, 0.5, 0}, {3, 0, 0}}, false}});
    knot.component_table[0].red = 0.5;
    knot.component_table[0].green = 0.75;  // set here: a record keeps the colour an earlier test gave it
    knot.component_table[0].blue = 0.125;
    knot.component_table[1].green = 0.25;
    struct Case {
        int sformat;
        // The complete expected text, final newline included. Layout 10 announces 6 lines for 5
        // beads because the closed triangle repeats its first bead at the end; its leading 0 marks
        // the start of a component and 1 a continuation, giving 0 1 1 1 and then 0 1. Layout 20
        // numbers the beads through both components and lists them after "l" for the closed and
        // "s" for the open one.
        std::string text;
    } cases[] = {
        {3, "0 0 0\n1 0 0\n1 1 0\n\n2 0.5 0\n3 0 0\n"},
        {6, "0 0 0\n1 0 0\n1 1 0\n\n2 0 0\n3 0 0\n"},
        {15, "0 0 0\n1 0 0\n1 1 0\n\n2 0 0\n3 0 0\n"},
        {12, "<html><head></head><body><pre>\n0.000000 0.000000 0.000000\n1.000000 0.000000 0.000000\n1.000000 "
             "1.000000 0.000000\n\n2.000000 0.500000 0.000000\n3.000000 0.000000 0.000000\n</pre></body></html>\n"},
        {13, "0 & 0 & 0\\\\\n1 & 0 & 0\\\\\n1 & 1 & 0\\\\\n\n2 & 0 & 0\\\\\n3 & 0 & 0\\\\\n"},
        {16, "Component 0 of 2 closed\n0 0 0\n1 0 0\n1 1 0\nComponent 1 of 2 open\n2 0.5 0\n3 0 0\n"},
        {19, "VECT\n2 5 2\n-3 2\n1 1\n0 0 0\n1 0 0\n1 1 0\n2 0.5 0\n3 0 0\n"},
        {20, "# a knot\n5\n0 0 0\n1 0 0\n1 1 0\n2 0.5 0\n3 0 0\nl 0 1 2\ns 3 4\n"},
        {100, "3\n5\n0 0 0\n1 0 0\n1 1 0\n2 0.5 0\n3 0 0\n"},
        {10, "6\n0 0.000000 0.000000 0.000000\n1 1.000000 0.000000 0.000000\n1 1.000000 1.000000 0.000000\n1 "
             "0.000000 0.000000 0.000000\n0 2.000000 0.500000 0.000000\n1 3.000000 0.000000 0.000000\n"},
        {22, "a 0 0.000000 0.000000 0.000000\na 0 1.000000 0.000000 0.000000\na 0 1.000000 1.000000 0.000000\na 1 "
             "2.000000 0.500000 0.000000\na 1 3.000000 0.000000 0.000000\n"},
    };
    for (const Case& c : cases) {
        std::string got = write_text(c.sformat);
        // The table row for VECT stops before the colours, so it is compared as a beginning and
        // not as the whole text.
        if (c.sformat == 19) {
            // The VECT trailer holds each component's colour.
            std::string want = c.text + "0.500000 " + std::to_string(knot.component_table[0].green).substr(0, 8) +
                               " " + std::to_string(knot.component_table[0].blue).substr(0, 8) + " 1\n";
            // The table text is checked alone first, so a failure here points at the header or
            // coordinates, and a failure in the next check alone points at the colour line. That
            // line is "0.500000 0.750000 0.125000 1" for the first component.
            EXPECT_EQ(got.substr(0, c.text.size()), c.text);
            EXPECT_EQ(got.substr(0, want.size()), want);
        } else {
            EXPECT_EQ(got, c.text) << "sformat " << c.sformat;
        }
    }
    // One-component layouts refuse a link and write nothing.
    for (int f : {5, 17}) {
        // The knot still has two components at this point. The message check has to follow this
        // call directly, because each write_text() clears the captured output.
        EXPECT_EQ(write_text(f), "") << f;
        EXPECT_NE(captured_output.find("must be a one component knot"), std::string::npos);
    }
    // The same two layouts accept a single component. Layout 5 puts the bead count in braces and
    // each bead on its own line, while layout 17 puts the count and all beads on one line, with
    // two spaces after each group.
    build_test_knot({{{{0, 0, 0}, {1, 0, 0}}, false}});
    EXPECT_EQ(write_text(5), "{2}\n0,\t 0,\t 0\n1,\t 0,\t 0\n");
    EXPECT_EQ(write_text(17), "2  0 0 0  1 0 0  \n");
}

// The pattern is handed to printf with one double, so it needs exactly one floating conversion.
// "%s", "%n" and "%d" expect another type, "%f %f" and "%*f" would take a second argument, and
// "plain" takes none. "%%" prints a percent sign without using an argument, so "%%%.2f" counts as
// one conversion.
TEST(TextWriter, CoordinateFormatIsCheckedAndUsed) {
    set_default_parameters();
    struct Case {
        const char* pattern;
        bool accepted;
    } cases[] = {
        {"%.3f", true},   {"%g", true},       {"%12.4e", true},  {"x=%lf", true},   {"%%%.2f", true},
        {"%s", false},    {"%n", false},      {"%d", false},     {"%f %f", false},  {"%*f", false},
        {"plain", false}, {"%.3f%", false},   {"%9999f", false}, {"%.123456f", false}, {"%.15g and more", false},
    };
    for (const Case& c : cases) {
        // Starting each row from the same pattern makes the second check meaningful: after a
        // refusal the old pattern must still be there, not one left over from an earlier row.
        std::strcpy(coordinate_format, "%.15g");
        EXPECT_EQ(set_coordinate_format(c.pattern), c.accepted) << c.pattern;
        EXPECT_STREQ(coordinate_format, c.accepted ? c.pattern : "%.15g") << c.pattern;
    }
    // One third has no short decimal form, so "0.333" shows that the new pattern reaches the
    // writer.
    build_test_knot({{{{0.5, 1.0 / 3, 2}, {1, 1, 1}}, false}});
    ASSERT_TRUE(set_coordinate_format("%.3f"));
    EXPECT_EQ(write_text(3), "0.500 0.333 2.000\n1.000 1.000 1.000\n");
    // The pattern is global and outlives this test; the exact texts and the fifteen digits
    // expected elsewhere need the usual one back.
    std::strcpy(coordinate_format, "%.15g");
}

// Here the single conversion has to fit an int: flags and widths as in "%03d" and "%-5i" are fine,
// but "%ld" expects a long. A name without a conversion is refused as well, and so is a lone
// percent sign.
TEST(PrintfPatterns, IntegerPatterns) {
    struct Case {
        const char* pattern;
        bool ok;
    } cases[] = {{"%d.k", true},  {"run%03d.k", true}, {"%x", true},   {"a%%b%d", true}, {"%s.k", false},
                 {"%d%d.k", false}, {"%n", false},      {"%ld", false}, {"%f", false},    {"none.k", false},
                 {"%", false},     {"%-5i", true}};
    for (const Case& c : cases) EXPECT_EQ(printf_pattern_is_safe(c.pattern, PatternKind::Integer), c.ok) << c.pattern;
}

TEST(TextFormats, RoundTripThroughPlainText) {
    set_default_parameters();
    std::vector<Vec3> a, b;
    // The coordinates differ widely in size, x up to 1000, y below 1/7 and z at most 2.4e-8, so
    // the text holds large, fractional and very small numbers.
    for (int i = 0; i < 25; i++) a.push_back({std::cos(i * 0.3) * 1e3, std::sin(i * 0.7) / 7, i * 1e-9});
    for (int i = 0; i < 5; i++) b.push_back({-1.0 * i, 1.0 / (i + 1), 3.0});
    for (int f : {3, 16}) {
        // Rebuilt for each layout, because the reading further down replaces the knot with what it
        // found in the text.
        build_test_knot({{a, true}, {b, false}});
        std::string text = write_text(f);
        ReadResult r = read_text(text);
        // These checks stop the test on failure, since the lines below index components and beads
        // that a failed reading would not have supplied.
        ASSERT_EQ(r.status, 1) << f;
        ASSERT_EQ(knot.bead_count, 30);
        ASSERT_EQ(knot.component_count, 2);
        EXPECT_EQ(knot.component_table[1].closed, f == 16 ? 0 : 1);  // plain text has no open/closed
        // The first component starts at bead 0, so the index into a is also the index into the
        // knot.
        for (int i = 0; i < 25; i++) {
            // Fifteen significant digits.
            EXPECT_NEAR(knot.bead_positions[i].x, a[i].x, 1e-14 * std::fabs(a[i].x));
            // An absolute bound works for y because its size stays below 1/7: the fifteenth digit
            // is then worth at most 1e-15, and rounding is off by half of that.
            EXPECT_NEAR(knot.bead_positions[i].y, a[i].y, 1e-15);
        }
    }
    // VECT keeps open and closed.
    build_test_knot({{a, true}, {b, false}});
    // The knot has to be built again before writing, as the loop left the one read from text.
    std::string text = write_text(19);
    ReadResult r = read_text(text);
    ASSERT_EQ(r.status, 1);
    EXPECT_EQ(components(), "25c 5o ");
}

// A unit step along x gives E or W, along y N or S, and along z U or D, the first of each pair for
// the positive direction.
TEST(Newsud, LettersOfLatticeWalks) {
    set_default_parameters();
    bool ok = false;
    build_test_knot({{{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, true}});
    // Four letters for four beads: the last one, S, is the closing step from (0,1,0) back to
    // (0,0,0).
    EXPECT_EQ(newsud_string(&ok), "ENWS");
    EXPECT_TRUE(ok);
    // The move between components in lower case: from the first bead of a closed component.
    build_test_knot({{{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, true}, {{{2, -1, 1}, {2, -1, 2}}, false}});
    // After ENWS the walk is back at (0,0,0). Getting to (2,-1,1) takes two steps east, one south
    // and one up, written "eesu", and the open second component adds its single step U.
    EXPECT_EQ(newsud_string(&ok), "ENWSeesuU");
    // A diagonal step changes two coordinates at once and has no letter, so the result is empty
    // and ok turns false.
    build_test_knot({{{{0, 0, 0}, {1, 1, 0}}, false}});
    captured_output.clear();
    // Capturing stays on across both refusals without clearing in between, so the two messages are
    // looked up in one text afterwards.
    capture_output = 1;
    EXPECT_EQ(newsud_string(&ok), "");
    EXPECT_FALSE(ok);
    // A step of 0.2 lies along an axis but is shorter than a lattice unit, and it is refused too.
    build_test_knot({{{{0, 0, 0}, {0, 0, 0.2}}, false}});
    EXPECT_EQ(newsud_string(&ok), "");
    capture_output = 0;
    EXPECT_NE(captured_output.find("knot not suitable for this output format"), std::string::npos);
    EXPECT_NE(captured_output.find("found an increment of zero"), std::string::npos);
    // Both writers put the letters and a newline.
    build_test_knot({{{{0, 0, 0}, {0, 0, 1}, {0, -1, 1}}, false}});
    EXPECT_EQ(capture_stream([](FILE* f) { write_newsud_file(f); }), "US\n");
    EXPECT_EQ(capture_stream([](FILE* f) { write_newsud_line(f); }), "US\n");
    // The other method must produce the same text for this walk.
    newsud_new_method = false;
    capture_output = 1;
    EXPECT_EQ(capture_stream([](FILE* f) { write_newsud_file(f); }), "US\n");
    capture_output = 0;
    // The switch is global, so it is set back for tests that run later.
    newsud_new_method = true;
}
