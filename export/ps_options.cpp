// Owns the PostScript settings (PsOptions) and the psoption and pspattern commands. Nothing here
// writes a file; every change takes effect at the next PostScript output.
#include "export/ps_options.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/files.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/switches.h"
#include "export/mesh_text.h"
#include "model/knot_arrays.h"
#include "model/knot_measures.h"
#include "model/world.h"
#include "render/colour/colour.h"
#include "core/module_state.h"

// Keeps all PostScript settings in one global record that the export code reads when it writes a
// page. psoption_command picks a handler from the first word, and the handler parses the rest into
// ps_options; init_psout_options sends most defaults through that same path as psop command lines,
// so typed and default values get the same checks. Words and numbers arrive in parallel arrays one
// step apart: doubles[k] and types[k] belong to argv[k + 1]. ps_pair_format and put_ps_pair turn
// the stored number format into the text of coordinate pairs, and run_pspattern keeps the shading
// cells in step with psN and psM.
PsOptions ps_options;

// Tells the first call of init_psout_options from later resets. The page size table is read on the
// first call only, since each reading appends to page_sizes and a second one would double the
// list.
static bool options_initialised = false;
static int fancy_note_count = 0;  // the experimental note is printed three times per run

// ---- page sizes ----

// The unit factors are points per unit: 72 points to the inch.
double parse_ps_dimension(const char* text) {
    // A missing or empty text gives 0, the same value as a failed parse; set_ps_page_size refuses
    // 0, so neither can become a page size.
    if (!text || !text[0]) return 0;
    const size_t n = std::strlen(text);
    // Without a letter at the end the number is already in points: "612" gives 612.
    if (!std::isalpha(static_cast<unsigned char>(text[n - 1]))) return std::atof(text);
    // A unit takes two letters and needs something before it. The test also keeps text[n - 2]
    // below inside the string when the text is a single letter.
    if (n < 3) {
        report_message("!Error in parsing dimension.");
        return 0;
    }
    // Both letters are folded to lower case, so "8.5IN" and "8.5in" read alike.
    const char u0 = static_cast<char>(std::tolower(static_cast<unsigned char>(text[n - 2])));
    const char u1 = static_cast<char>(std::tolower(static_cast<unsigned char>(text[n - 1])));
    double factor = 0;
    if (u0 == 'm' && u1 == 'm') factor = 72.0 / 25.4;
    else if (u0 == 'i' && u1 == 'n') factor = 72.0;
    else if (u0 == 'c' && u1 == 'm') factor = 72.0 / 2.54;
    else if (u0 == 'f' && u1 == 't') factor = 864.0;
    else {
        report_message("!Unrecognized unit, choose from (mm in cm ft).");
        return 0;
    }
    // What stands before the unit is the number: "8.5in" gives 8.5 x 72 = 612 points.
    const std::string number(text, n - 2);
    return std::atof(number.c_str()) * factor;
}

// The square box leaves 36 points on the shorter side: half = (min(W, H) - 72) / 2 about the
// page centre.
void set_ps_page_size(double width, double height) {
    // Refused before anything is stored, so the old page and its square box stay together.
    if (width == 0 || height == 0) {
        report_message("!neither width nor height may be zero");
        return;
    }
    PsOptions& o = ps_options;
    o.page_width = width;
    o.page_height = height;
    // For a 612 x 792 page half is (612 - 72) / 2 = 270, and about the centre (306, 396) the box
    // becomes 36 126 576 666.
    const double half = (std::min(width, height) - 72.0) / 2.0;
    o.square_bbox[0] = round_to_int(width / 2 - half);
    o.square_bbox[1] = round_to_int(height / 2 - half);
    o.square_bbox[2] = round_to_int(width / 2 + half);
    o.square_bbox[3] = round_to_int(height / 2 + half);
    if (params.Debug)
        std::printf("PostScript pagesize %.1f x %.1f,\nsquare bbox set to %d %d %d %d\n", width, height,
                    o.square_bbox[0], o.square_bbox[1], o.square_bbox[2], o.square_bbox[3]);
}

// Appends one page to the table. The dimensions are kept both as written and in points, so
// messages can show the user's own units. The order of the entries matters: the first one is the
// default page and the first one to match a name wins.
static void add_ps_page_size(const char* name, const char* width_text, const char* height_text) {
    PsPageSize p;
    p.name = name;
    p.width_text = width_text;
    p.height_text = height_text;
    p.width = parse_ps_dimension(width_text);
    p.height = parse_ps_dimension(height_text);
    ps_options.page_sizes.push_back(p);
    if (params.Debug)
        std::printf("Adding pagesize `%s' of dimensions %s x %s (%.1f PSpt x %.1f PSpt).\n", name, width_text,
                    height_text, p.width, p.height);
}

static void read_page_size_table() {
    const std::string path = resource_dir + "/psout_pagesizes.txt";
    FILE* f = std::fopen(path.c_str(), "r");
    // A table that cannot be opened is no error: page_sizes stays empty and init_psout_options
    // falls back to a built-in page.
    if (!f) {
        if (params.Debug) std::fprintf(stderr, "can't open file `%s'\n", path.c_str());
        return;
    }
    // Holds 100 characters, the newline and the terminator. The three word buffers below are as
    // large as this one, so no word of a line can overrun them.
    char line[102];
    while (std::fgets(line, sizeof line, f)) {
        // fgets stores the newline if the line fitted. The last line of the file may lack one,
        // which the end-of-file test allows for.
        const bool whole = std::strchr(line, '\n') != nullptr || std::feof(f);
        if (!whole) {  // a line too long for the table: skip the rest of it
            int c;
            // Without this the tail of a long line would come back from the next fgets and be
            // parsed as an entry of its own.
            while ((c = std::fgetc(f)) != EOF && c != '\n') {
            }
            continue;
        }
        if (line[0] == '%') continue;
        char name[102], w[102], h[102];
        // Blank lines and lines with fewer than three words are passed over; words after the third
        // are ignored.
        if (std::sscanf(line, "%101s %101s %101s", name, w, h) != 3) continue;
        add_ps_page_size(name, w, h);
    }
    std::fclose(f);
}

static void print_page_size() {
    const PsOptions& o = ps_options;
    print_std_string(format_to_string(
        "PostScript pagesize %s %.1f x %.1f PostScript points, square bbox set to %d %d %d %d.\n", o.page_name.c_str(),
        o.page_width, o.page_height, o.square_bbox[0], o.square_bbox[1], o.square_bbox[2], o.square_bbox[3]));
}

// argc counts the words after the command, "pagesize" included: 1 prints the current page, 2 looks
// up a name in the table, 3 takes a width and a height with optional units.
static void pagesize_option(char argv[][kWordSize], int argc) {
    PsOptions& o = ps_options;
    if (argc == 1) {
        print_page_size();
    } else if (argc == 2) {
        // The first entry that the word abbreviates is taken, upper or lower case, so an ambiguous
        // abbreviation goes to the earlier line of the table.
        for (const PsPageSize& p : o.page_sizes) {
            if (!match_abbrev_nocase(argv[2], p.name.c_str())) continue;
            print_std_string(format_to_string("PostScript pagesize set to `%s' (%s X %s, %.1f X %.1f PostScript points).\n",
                                              p.name.c_str(), p.width_text.c_str(), p.height_text.c_str(), p.width,
                                              p.height));
            set_ps_page_size(p.width, p.height);
            o.page_name = p.name;
            return;
        }
        std::string names;
        for (size_t i = 0; i < o.page_sizes.size(); i++) names += (i ? " " : "") + o.page_sizes[i].name;
        report_message(format_to_string("!unknown option `%s', choose from (%s).", argv[2], names.c_str()).c_str());
    } else if (argc == 3) {
        const double w = parse_ps_dimension(argv[2]);
        const double h = parse_ps_dimension(argv[3]);
        set_ps_page_size(w, h);
        o.page_name = "custom";
    } else {
        report_message("!wrong number of parameters");
    }
}

// ---- outlines ----

static void clear_outline(int index) {
    PsOutlineRecord& r = ps_options.outlines[index];
    r = PsOutlineRecord();
}

// Clears the record first, so that points, colours and widths of an earlier path do not linger
// behind the circle.
static void set_outline_circle(const Vec3& centre, int index, double radius) {
    clear_outline(index);
    PsOutlineRecord& r = ps_options.outlines[index];
    r.type = 3;
    r.centre = centre;
    r.radius = static_cast<float>(radius);  // the record keeps single precision
}

// Paths from the components of the current knot (frame: with their colours and radii).
static void set_outline_path(int index) {
    clear_outline(index);
    PsOutlineRecord& r = ps_options.outlines[index];
    r.type = 2;
    r.path_count = knot.component_count;
    // The beads of all components are copied into one run, and path_points holds the lengths that
    // cut it up again. Being a copy, the outline does not follow later changes of the knot.
    r.points.assign(knot.bead_positions, knot.bead_positions + knot.bead_count);
    for (int k = 0; k < knot.component_count; k++) {
        const ComponentRecord& c = knot.component_table[k];
        // Both bead indices are inclusive: a component from bead 5 to bead 9 has 9 - 5 + 1 = 5
        // points.
        r.path_points.push_back(c.last_bead - c.first_bead + 1);
        if (index == kPsFrame) {
            r.colours.push_back(Vec3{c.red, c.green, c.blue});
            r.widths.push_back(c.cylinder_radius);
        }
    }
}

static void outline_option(char argv[][kWordSize], double* doubles, int argc) {
    // The caller lets only clip, eoclip and frame through, so what is neither of the first two is
    // the frame.
    const int index = match_abbrev(argv[1], "clip") ? kPsClip : match_abbrev(argv[1], "eoclip") ? kPsEoClip : kPsFrame;
    const char* shape = argument_word(argv, 2, argc);
    PsOutlineRecord& frame = ps_options.outlines[kPsFrame];
    if (match_abbrev(shape, "circle") || match_abbrev(shape, "sphere")) {
        double radius = 0;
        Vec3 centre{0, 0, 0};
        // A circle is centred on the origin with the knot's radial extent as its radius; a sphere
        // takes the centre and radius of the utility sphere.
        if (match_abbrev(shape, "circle")) {
            radial_extent(&radius, nullptr);
        } else {
            radius = utility_sphere_radius;
            centre = utility_sphere_centre;
        }
        // The factor comes before the addend, so the order of the two numbers matters: a radius of
        // 5 with "1.1 0.5" becomes 5 x 1.1 + 0.5 = 6.
        if (argc >= 3) radius *= doubles[2];
        if (argc >= 4) radius += doubles[3];
        set_outline_circle(centre, index, radius);
    } else if (match_abbrev(shape, "path") || match_abbrev(shape, "plpath")) {
        if (knot.component_count < 1 || knot.bead_count < 3) {
            report_message("!current knot not suitable");
            return;
        }
        set_outline_path(index);
    } else if (match_abbrev(shape, "off")) {
        // Only the type changes; the points, colours and widths stay in the record until it is
        // next cleared.
        ps_options.outlines[index].type = 0;
    } else if (match_abbrev(shape, "linewidth")) {
        // Line width and colour go to the frame record whichever of the three keywords was given.
        // They overwrite entries that exist already, so a frame path has to be set first; after a
        // circle or a clear the lists are empty and nothing changes.
        for (double& w : frame.widths) w = doubles[2];
    } else if (match_abbrev(shape, "colour") || match_abbrev(shape, "color")) {
        double rgb[3];
        // Three words mean a colour name, five an RGB triple. The frame keeps its colours when the
        // name does not parse.
        if (argc == 3) {
            if (!colour_spec_to_rgb_array(argv[3], rgb)) return;
        } else if (argc == 5) {
            rgb[0] = doubles[2];
            rgb[1] = doubles[3];
            rgb[2] = doubles[4];
        } else {
            report_message("!badly formed colour, use either a colour name or a RGB triple");
            return;
        }
        for (Vec3& c : frame.colours) c = Vec3{rgb[0], rgb[1], rgb[2]};
    } else {
        report_formatted_string("!unknown option `%s', use one of: circle path plpath sphere colour linewidth", shape);
    }
}

// ---- fancy background ----

static void fancy_option(char argv[][kWordSize], double* doubles, int argc) {
    PsFancySettings& f = ps_options.fancy;
    const char* what = argument_word(argv, 2, argc);
    // Points at the setting that the keyword selects and stays null for a word that is not a
    // colour target, so that one piece of code below can parse the colour for all five.
    double* colour = nullptr;
    if (match_abbrev(what, "fill")) colour = f.fill;
    else if (match_abbrev(what, "eofill")) colour = f.eofill;
    else if (match_abbrev(what, "circle")) colour = f.disc;
    else if (match_abbrev(what, "bbox")) colour = f.box_fill;
    else if (match_abbrev(what, "obbox")) colour = f.box_outline;
    // "circle size A B" sets the disc radius instead of its colour. The word must be spelled out,
    // as anything else in that place is read as a colour; A is argv[4] and therefore doubles[3].
    if (colour == f.disc && argc >= 3 && std::strcmp(argv[3], "size") == 0) {
        f.disc_multiplier = doubles[3];
        f.disc_addend = doubles[4];
        print_std_string(format_to_string("circle radius = %f * link_radius + %f\n", f.disc_multiplier, f.disc_addend));
    } else if (colour) {
        // The colour is parsed into a local copy, so a bad name leaves the stored one untouched.
        double rgb[3];
        bool ok = true;
        if (argc >= 5) {
            rgb[0] = doubles[2];
            rgb[1] = doubles[3];
            rgb[2] = doubles[4];
        } else {
            ok = argc >= 3 && colour_spec_to_rgb_array(argv[3], rgb);
        }
        if (ok) {
            std::copy(rgb, rgb + 3, colour);
            if (params.verbose)
                print_std_string(format_to_string("%s colour set to (%f, %f, %f)\n", what, rgb[0], rgb[1], rgb[2]));
        }
    } else if (match_abbrev(what, "draw")) {
        // The number is a sum of bits: 25 = 16 + 8 + 1 draws the bounding box, the circle and the
        // knot. The words printed below let the user check the sum.
        f.draw_flags = round_to_int(doubles[2]);
        std::string text = "drawing: ";
        if (f.draw_flags & 16) text += "bbox ";
        if (f.draw_flags & 8) text += "circle ";
        if (f.draw_flags & 2) text += "fill ";
        if (f.draw_flags & 4) text += "eofill ";
        if (f.draw_flags & 1) text += "knot ";
        print_std_string(text + "\n");
    }
    if (fancy_note_count++ < 3) print_text("  *** Note: this psoption is experimental, usage may change without notice\n");
}

// ---- tangle holders ----

static void print_holder_output() {
    print_text("tholder output is ... ");
    print_text(ps_options.holders.output ? "on\n" : "off\n");
}

static void print_list_size(const char* what, int n) {
    print_std_string(format_to_string("using %d %s%s\n", n, what, n >= 2 ? "s" : ""));
}

// Colours parsed with the console silenced; a colour that does not parse becomes the fallback.
static std::vector<Vec3> parse_colour_list(char argv[][kWordSize], int argc, const Vec3& fallback, bool* any_parsed) {
    std::vector<Vec3> list;
    const int silent = params.silent;
    params.silent = 1;
    // Each word from argv[3] on yields exactly one entry, readable or not, so the list keeps the
    // length and the positions the user typed.
    for (int k = 3; k <= argc; k++) {
        double rgb[3];
        if (colour_spec_to_rgb_array(argv[k], rgb)) {
            list.push_back(Vec3{rgb[0], rgb[1], rgb[2]});
            if (any_parsed) *any_parsed = true;
        } else {
            list.push_back(fallback);
        }
    }
    // The caller's own setting is put back, not simply 0, since the console may have been silent
    // already.
    params.silent = silent;
    return list;
}

static void holder_option(char argv[][kWordSize], double* doubles, int argc) {
    PsHolderStyle& h = ps_options.holders;
    // Number of values after the keyword. The list options below ask for at least one, so a bare
    // "colour" ends in the message with the choices instead of emptying the list.
    const int n = argc - 2;
    const char* what = argument_word(argv, 2, argc);
    if (argc < 2) {
        print_holder_output();
    } else if (std::strcmp(what, "init") == 0) {
        // The whole style is replaced first, then each list gets a single entry.
        h = PsHolderStyle();
        h.widths = {0.22};
        h.colours = {Vec3{0, 0, 0}};
        h.dashes = {0};
        h.scales = {1.0};
        h.fills = {Vec3{2, 0, 0}};
    } else if (match_abbrev(what, "none") || match_abbrev(what, "no") || match_abbrev(what, "off")) {
        h.output = false;
        print_holder_output();
    } else if (match_abbrev(what, "yes") || match_abbrev(what, "on")) {
        h.output = true;
        print_holder_output();
    } else if (n >= 1 && (match_abbrev(what, "colour") || match_abbrev(what, "color"))) {
        h.colours = parse_colour_list(argv, argc, Vec3{0, 0, 0}, nullptr);
        print_list_size("colour", n);
    } else if (n >= 1 && (match_abbrev(what, "fillcolour") || match_abbrev(what, "fillcolor"))) {
        bool parsed = false;
        h.fills = parse_colour_list(argv, argc, Vec3{2, 0, 0}, &parsed);
        // Filling is switched on as soon as one colour could be read. If none could, the switch
        // keeps its state, although the list itself has been replaced.
        if (parsed) h.fill = true;
        print_list_size("colour", n);
    } else if (n >= 1 && (match_abbrev(what, "linewidth") || match_abbrev(what, "width") || match_abbrev(what, "scale") ||
                          match_abbrev(what, "linedash") || match_abbrev(what, "dash"))) {
        // doubles[2] belongs to argv[3], the first value after the keyword.
        std::vector<double> values(doubles + 2, doubles + 2 + n);
        if (match_abbrev(what, "linewidth") || match_abbrev(what, "width")) {
            h.widths = values;
            print_list_size("line width", n);
        } else if (match_abbrev(what, "scale")) {
            h.scales = values;
            print_list_size("scale", n);
        } else {
            h.dashes = values;
            print_list_size("line dash", n);
        }
    } else {
        report_formatted_string(
            "!unknown option `%s', choose from:\n     init|on|off\n     colour COLOUR1 COLOUR2 ...\n"
            "     linewidth|width LINEWIDTH1 LINEWIDTH2 ...\n     linedash|dash LINEDASH1 LINEDASH2 ...\n"
            "     scale SCALE1 SCALE2 ...\n     fillcolour COLOUR1 COLOUR2 ...",
            what);
    }
}

// ---- phantom extent ----

// A word the executor took as a truth value ("no", "yes") is still a word here.
static bool is_number_word(const char* word, unsigned char type) {
    return (type & (ARG_INT | ARG_REAL)) != 0 && !std::isalpha(static_cast<unsigned char>(word[0]));
}

static void phantom_option(char argv[][kWordSize], double* doubles, unsigned char* types, int argc) {
    PsOptions& o = ps_options;
    const int numbers = argc - 1;
    // Any word is stored as it stands, and "none" removes the extent. The older PostScript method
    // uses the text only if four numbers can be read from it, and otherwise measures the drawing
    // itself.
    if (argc >= 2 && !is_number_word(argv[2], types[1])) {
        set_string_unless_none(&o.phantom, argv[2]);
    } else if (numbers >= 4) {
        // The order is xmin, ymin, xmax, ymax, as the older method reads them back.
        set_string(&o.phantom,
                   format_to_string("%f %f %f %f", doubles[1], doubles[2], doubles[3], doubles[4]).c_str());
    } else {
        Vec3 hi{0, 0, 0}, lo{0, 0, 0};
        // With fewer than four numbers the extent is the bounding box of the current knot, fixed
        // now as text, so later changes of the knot do not move it.
        bounding_box(&hi, &lo);
        double mx = 0, my = 0;
        // One number widens both directions, two widen x and y separately. With a margin of 1 an x
        // range of -2 to 3 is stored as -3 to 4.
        if (numbers == 1) mx = my = doubles[1];
        else if (numbers == 2) {
            mx = doubles[1];
            my = doubles[2];
        }
        set_string(&o.phantom,
                   format_to_string("%f %f %f %f", lo.x - mx, lo.y - my, hi.x + mx, hi.y + my).c_str());
    }
    if (o.phantom) print_formatted_string("phantom knot enabled with extent: %s\n", o.phantom);
    else print_text("phantom knot disabled\n");
}

// ---- number format ----

// One conversion %[flags][width][.precision]{f,F,e,E,g,G,a,A}; "%%" is allowed anywhere. Any other
// conversion would make printf read an argument that is not there or not a double.
bool is_single_number_format(const char* format) {
    int conversions = 0;
    for (const char* p = format; *p; p++) {
        if (*p != '%') continue;
        // Both characters are passed at once, or the second would be taken for the start of a
        // conversion.
        if (p[1] == '%') {
            p++;
            continue;
        }
        p++;
        while (*p && std::strchr("-+ #0", *p)) p++;
        while (std::isdigit(static_cast<unsigned char>(*p))) p++;
        if (*p == '.') {
            p++;
            while (std::isdigit(static_cast<unsigned char>(*p))) p++;
        }
        // The end of the string has to be tested first, because strchr also finds the terminator
        // and would accept a format that stops after its "%". Length letters and "*" fail here
        // too: "%lf" and "%*f" are refused.
        if (!*p || !std::strchr("fFeEgGaA", *p)) return false;
        conversions++;
    }
    // Exactly one, since format_option doubles the text to make a pair: none would drop the
    // coordinates, and two would ask for four numbers where put_ps_pair passes two.
    return conversions == 1;
}

// Recognises the plain fixed formats, for which put_ps_pair can avoid snprintf, by undoing the
// doubling of format_option. For any other format the text is returned without a number of
// decimals.
PsPairFormat ps_pair_format() {
    PsPairFormat out;
    out.format = ps_options.number_format;
    // The pair is the user's format twice, each copy followed by a blank.
    const std::string& f = out.format;
    // For "%.2f %.2f " the size is 10 and half is 5; both halves agree and end in a blank, one
    // becomes "%.2f" and decimals 2.
    const size_t half = f.size() / 2;
    if (f.size() % 2 != 0 || f.compare(0, half, f, half, half) != 0 || f[half - 1] != ' ') return out;
    const std::string one = f.substr(0, half - 1);
    // "%f" means six decimals by the rules of printf. Apart from this and "%.f" only a single
    // precision digit is recognised, so "%.10f" or a format with a width goes through snprintf.
    if (one == "%f") out.decimals = 6;
    else if (one == "%.f") out.decimals = 0;
    else if (one.size() == 4 && one.compare(0, 2, "%.") == 0 && std::isdigit(static_cast<unsigned char>(one[2])) &&
             one[3] == 'f')
        out.decimals = one[2] - '0';
    return out;
}

// Writes "x y " with the trailing blank and returns its length. put_ps_line_pair is a separate
// fast form of the same bytes, so a change of the output here has to be made there as well.
int put_ps_pair(const PsPairFormat& format, char* out, double x, double y) {
    if (format.decimals >= 0) {
        int n = format_fixed_number(out, x, format.decimals);
        out[n++] = ' ';
        n += format_fixed_number(out + n, y, format.decimals);
        out[n++] = ' ';
        return n;
    }
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    // The format is not a literal, hence the silenced warning. is_single_number_format has checked
    // each half, so the two doubles match the two conversions.
    const int n = std::snprintf(out, kPsPairRoom, format.format.c_str(), x, y);
#pragma GCC diagnostic pop
    // snprintf returns the length it wanted, not what it stored. An error counts as nothing
    // written, and a pair cut short counts as the kPsPairRoom - 1 characters that are really in
    // the buffer.
    return n < 0 ? 0 : n < kPsPairRoom ? n : kPsPairRoom - 1;
}

static void format_option(const char* value) {
    if (std::strlen(value) > 8) {
        report_message("!String too long.");
        return;
    }
    if (!is_single_number_format(value)) {
        report_formatted_string("!format `%s' must hold one number conversion, such as %%.2f", value);
        return;
    }
    // Stored as a pair, each copy with its blank: "%.2f" becomes "%.2f %.2f ". ps_pair_format
    // relies on exactly this shape.
    ps_options.number_format = std::string(value) + " " + value + " ";
}

// ---- listing and the command ----

static const char* const kBboxModeNames[3] = {"square", "fullpage", "smallest"};

static void list_options() {
    const PsOptions& o = ps_options;
    std::string t = " bbox: ";
    // bbox_mode is an index into the names, so their order fixes the meaning of the stored number.
    t += kBboxModeNames[o.bbox_mode];
    t += "  (options: square, fullpage, smallest)";
    t += "\n extension: " + o.extension;
    t += "\n arrows: " + std::string(o.arrows ? o.arrows : "<< none >>");
    t += " xxx: " + o.xxx;
    t += "\n font: " + o.font;
    t += "\n format: " + o.number_format;
    t += " phantom: " + std::string(o.phantom ? o.phantom : "<< none >>");
    t += " texture: " + o.texture + "\n";
    print_std_string(t);
}

// Dispatches on the first word and returns 1 in every case, also after an error message. Keywords
// may be abbreviated and are tried from top to bottom, so a short word that fits several goes to
// the first; a new keyword must be placed with that in mind.
int psoption_command(char argv[][kWordSize], int*, double* doubles, unsigned char* types, int argc) {
    PsOptions& o = ps_options;
    if (argc < 1) {
        list_options();
        return 1;
    }
    const char* key = argv[1];
    const char* value = argument_word(argv, 2, argc);
    if (match_abbrev(key, "pagesize")) {
        pagesize_option(argv, argc);
    } else if (match_abbrev(key, "name")) {
        // Each call flips the flag and takes no value, which is why the reset sets it directly and
        // not by a command line.
        o.name_flag = !o.name_flag;
        print_text(o.name_flag ? "yes\n" : "no\n");
    } else if (match_abbrev(key, "clip") || match_abbrev(key, "eoclip") || match_abbrev(key, "frame")) {
        outline_option(argv, doubles, argc);
    } else if (match_abbrev(key, "fancy")) {
        fancy_option(argv, doubles, argc);
    } else if (match_abbrev(key, "format")) {
        format_option(value);
    } else if (match_abbrev(key, "font")) {
        o.font = value;
    } else if (match_abbrev(key, "extension")) {
        o.extension = value;
    } else if (match_abbrev(key, "arrows")) {
        set_string_unless_none(&o.arrows, value);
    } else if (match_abbrev(key, "xxx")) {
        o.xxx = value;
    } else if (match_abbrev(key, "texture")) {
        o.texture = value;
    } else if (match_abbrev(key, "phantom")) {
        phantom_option(argv, doubles, types, argc);
    } else if (match_abbrev(key, "bbox")) {
        // Stays -1 if no name fits, which leaves the old mode in force. An empty value is kept
        // from matching by the test of its first character.
        int mode = -1;
        for (int m = 0; m < 3; m++)
            if (value[0] && match_abbrev(value, kBboxModeNames[m])) {
                mode = m;
                break;
            }
        if (mode < 0)
            report_formatted_string("!unrecognized option `%s', use one of: square fullpage smallest", key);
        else
            o.bbox_mode = mode;
    } else if (match_abbrev(key, "patchname")) {
        // Without a value the current name is only shown.
        if (argc >= 2) o.patch_name = value;
        print_formatted_string("PostScript patchname set to `%s'\n", o.patch_name.c_str());
    } else if (match_abbrev(key, "specials")) {
    } else if (match_abbrev(key, "tholders")) {
        holder_option(argv, doubles, argc);
    } else if (match_abbrev(key, "scenery")) {
    } else {
        report_formatted_string("!unknown option `%s', use one of:\n     phantom bbox pagesize name clip frame fancy format\n"
                                "     font extension arrows patchname texture tholders",
                                key);
    }
    return 1;
}

// ---- shading pattern ----

void run_pspattern(const char* word, int argc) {
    if (argc < 1) {
        report_message("!Needs an argument.");
        return;
    }
    PsShadePattern& p = ps_options.pattern;
    const int rows = params.psN, columns = params.psM;
    // The cells belong to one size of patch, so a change of psN or psM since the last call
    // rebuilds them just as "set" does.
    if (match_abbrev(word, "set") || p.rows != rows || p.columns != columns) {
        p.rows = rows;
        p.columns = columns;
        // Negative sizes are raised to 0 before they meet the unsigned product, where they would
        // turn into a huge count.
        p.cells.assign(static_cast<size_t>(std::max(rows, 0)) * std::max(columns, 0), 0);
        print_std_string(format_to_string("Input pattern %d by %d:\n", rows, columns));
        report_message("!Not implemented yet, filling with zeros.");
    }
    // "pass" brings the pattern to the current size and leaves out the listing.
    if (match_abbrev(word, "pass")) return;
    print_text("\nPatch Pattern:  \n");
    for (int r = 0; r < p.rows; r++) {
        std::string line = format_to_string("     row %d: ", r + 1);
        // The cells lie row by row: with 4 columns the last cell of the second row is 1 x 4 + 3 =
        // 7.
        for (int c = 0; c < p.columns; c++) line += format_to_string("%4d", p.cells[static_cast<size_t>(r) * p.columns + c]);
        print_std_string(line + "\n");
    }
}

int pspattern_command(char argv[][kWordSize], int*, double*, unsigned char*, int argc) {
    run_pspattern(argument_word(argv, 1, argc), argc);
    return 1;
}

// ---- defaults ----

static void apply_option(const char* keyword, const char* value) {
    // The quotes keep a value with blanks, such as "c fc bd", together as one word.
    execute_command_line(format_to_string("psop %s \"%s\"", keyword, value).c_str());
}

// Serves both the first start and every later reset. The patch name and the page size table are
// set up the first time and survive resets; the shading pattern is not touched at all.
void init_psout_options() {
    PsOptions& o = ps_options;
    if (!options_initialised) {
        options_initialised = true;
        o.patch_name = "Patch";
        read_page_size_table();
    } else {
        // Needed only on a reset, to drop an extent the user has set since.
        apply_option("phantom", "none");
    }
    o.name_flag = 0;
    apply_option("arrows", "none");
    apply_option("format", "%.2f");
    apply_option("font", "/Helvetica");
    apply_option("exten", ".eps");
    apply_option("xxx", "c fc bd");
    apply_option("bbox", "square");
    apply_option("texture", "psout.pgm");
    apply_option("specials", "none");
    apply_option("tholders", "init");
    // The first line of the table is the default page, so reordering the file changes it.
    if (!o.page_sizes.empty()) {
        set_ps_page_size(o.page_sizes[0].width, o.page_sizes[0].height);
        o.page_name = o.page_sizes[0].name;
    } else {
        // Letter paper in points, 8.5 x 11 inches, for when the table is missing or has no usable
        // line.
        set_ps_page_size(612, 792);
        o.page_name = "letter";
    }
    // The fancy settings and the three outline records are reset directly, as none of the command
    // lines above covers them.
    o.fancy = PsFancySettings();
    for (int k = 0; k < 3; k++) clear_outline(k);
}

namespace {
// Set through psop lines: the reset alone puts them back.
const bool psout_registered =
    register_module_state("PostScript options", nullptr, nullptr, RESET_STEP_15, init_psout_options);
}  // namespace
