// The colour and mcyl commands: component colours, automatic and fancy colouring, the colour-name
// database queries, and per-component cylinder radii.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/command.h"
#include "core/geometry.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/runtime.h"
#include "core/vec.h"
#include "model/knot_flags.h"
#include "model/knot_arrays.h"
#include "render/colour/colour.h"
#include "model/draw_mode.h"
#include "render/colour/hue_colours.h"


// Turns the words after colour and mcyl into edits of the component table. colour_command handles
// the keyword forms itself and passes all else to component_colour_command, which works out one
// colour and a component range and hands both to set_range. mcyl goes to mcyl_worker, which tests
// the radius before it touches a record. Handlers get argc without the command name: argv[1] is
// the first word, and its numeric values are ints[0] and doubles[0]. The static flag remembers
// that the radii have had their first fill.
static bool mcyl_initialised = false;

// The colour mode of the style being drawn: cylinders when the cylinder bit is set.
static int& colour_mode() { return (knot_drawing_mode & DRAW_CYLINDERS) ? params.ccmode : params.scmode; }

// Overwrites the stored colours whatever the colour mode is, so the callers must decide whether
// hand-set colours may be lost.
static void all_components_automatic() {
    for (int i = 0; i < knot.component_count; i++) {
        ComponentRecord& c = knot.component_table[i];
        component_hue_colour(i, &c.red, &c.green, &c.blue);
    }
}

// from indexes types, which starts at the first word after the command name; the caller must know
// that n words were given from there.
static bool all_integers(const unsigned char* types, int from, int n) {
    for (int i = from; i < from + n; i++)
        if (types[i] != ARG_INT) return false;
    return true;
}

// The upper limit is the table's capacity, not component_count, so a colour can be stored for a
// component that does not exist yet. When first ends up above last, as for all in an empty knot (0
// to -1), no record is written.
static void set_range(int first, int last, double r, double g, double b, const std::string& description) {
    if (last > knot.component_capacity - 1) last = knot.component_capacity - 1;
    if (first < 0) first = 0;
    if (params.verbose >= 2) {
        // The precision of 300 in the formats leaves room for the fixed text and both numbers, so
        // a long description cannot push the newline out of the buffer.
        char msg[400];
        if (first < last)
            std::snprintf(msg, sizeof msg, "setting colour of components #%d to #%d to %.300s\n", first, last,
                          description.c_str());
        else
            std::snprintf(msg, sizeof msg, "setting colour of component #%d to %.300s\n", first, description.c_str());
        print_text(msg);
    }
    for (int i = first; i <= last; i++) {
        ComponentRecord& c = knot.component_table[i];
        c.red = r;
        c.green = g;
        c.blue = b;
    }
    params.dirty = 1;
}

// Three numbers: integers are RGB bytes, otherwise hue (degrees), saturation and value.
static void three_numbers(char argv[][kWordSize], unsigned char* types, int* ints, double* doubles, int at,
                          double* r, double* g, double* b, std::string* description) {
    char msg[200];
    // at counts words as argv does, the value arrays start one lower. For colour 2 255 128 0, at
    // is 2 and ints[1] to ints[3] give 1, 0.502 and 0. One non-integer makes all three HSV: 120 1
    // 0.5 is a half-bright green, while 120 1 1 is read as bytes and gives a dark red.
    if (all_integers(types, at - 1, 3)) {
        *r = ints[at - 1] / 255.0;
        *g = ints[at] / 255.0;
        *b = ints[at + 1] / 255.0;
        std::snprintf(msg, sizeof msg, "RGB of (%d, %d, %d)", ints[at - 1], ints[at], ints[at + 1]);
    } else {
        hsv_to_rgb(r, g, b, doubles[at - 1], doubles[at], doubles[at + 1]);
        std::snprintf(msg, sizeof msg, "HSV of (%f, %f, %f)", doubles[at - 1], doubles[at], doubles[at + 1]);
    }
    (void)argv;
    *description = msg;
}

static void component_colour_command(char argv[][kWordSize], int* ints, double* doubles, unsigned char* types,
                                     int argc) {
    int c1 = std::strcmp(argv[1], "last") == 0 ? knot.component_count - 1 : ints[0];
    // M is a reference, so assigning to it changes the parameter of the style being drawn and
    // leaves the other style's mode alone.
    int& M = colour_mode();
    if (argc <= 1) {
        if (std::strcmp(argv[1], "init") == 0 && argc == 1) {
            all_components_automatic();
            // The stored colours change in every mode, but a redraw is requested only in mode 4.
            if (M == 4) params.dirty = 1;
        } else if (std::strcmp(argv[1], "auto") == 0 && argc == 1) {
            M = 2;
            // Spreads the hues evenly round the circle: three components are 120 degrees apart. A
            // single component would get 360, so it takes 180; with none the old step stays, which
            // avoids dividing by zero.
            if (knot.component_count > 0) params.hincr = knot.component_count == 1 ? 180 : 360.0 / knot.component_count;
            set_component_hue_colours(0);
            params.dirty = 1;
        } else if (std::strcmp(argv[1], "off") == 0 && argc == 1) {
            M = 2;
            if (params.verbose >= 1) print_text("fancy colouring disabled\n");
            params.dirty = 1;
        } else if (std::strcmp(argv[1], "on") == 0 && argc == 1) {
            if (params.verbose >= 1) print_text("fancy colouring enabled\n");
            M = 4;
            params.dirty = 1;
        } else {
            int mode = knot_drawing_mode;
            // A style that is not being drawn counts as automatic. The hue colours are refreshed
            // before listing only if both styles agree, because the two share one set of stored
            // colours and a refresh would destroy those set by hand for the other.
            bool smooth_auto = params.scmode == 2 || !(mode & (1 | 8 | 0x800000));
            bool cyl_auto = !(mode & (2 | 8)) || params.ccmode == 2;
            if (smooth_auto && cyl_auto) all_components_automatic();
            for (int i = 0; i < knot.component_count; i++) {
                if (argc == 1 && i != c1) continue;
                const ComponentRecord& c = knot.component_table[i];
                char line[200];
                std::snprintf(line, sizeof line, "colour %d rgb:%f/%f/%f\n", i, c.red, c.green, c.blue);
                print_text(line);
            }
        }
        return;
    }
    if (argc > 5) {
        report_message("!bad parameters");
        return;
    }
    double r = 0, g = 0, b = 0;
    std::string description;
    // The colour comes last: one word when argc is 2 or 3, three numbers when it is 4 or 5. Even
    // counts therefore leave one word for the component, odd counts two for a range.
    if (argc <= 3) {
        char* spec = argv[argc];
        // Returning here, before the mode or a record is touched, means an unreadable colour
        // changes nothing.
        if (!colour_spec_to_rgb(spec, nullptr, nullptr, nullptr, &r, &g, &b)) return;
        description = std::string("`") + spec + "'";
    } else {
        three_numbers(argv, types, ints, doubles, argc - 2, &r, &g, &b, &description);
    }
    // Mode 2 would let the automatic hues overwrite the colours about to be stored, so the style
    // leaves it first.
    M = 4;
    // One component (or "all") before the colour, or a range of two in either order.
    int first, last;
    if (argc == 2 || argc == 4) {
        bool all = std::strcmp(argv[1], "all") == 0;
        first = all ? 0 : c1;
        last = all ? knot.component_count - 1 : c1;
    } else {
        first = std::min(c1, ints[1]);
        last = std::max(c1, ints[1]);
    }
    set_range(first, last, r, g, b, description);
}

static int colour_command(char argv[][kWordSize], int* ints, double* doubles, unsigned char* types, int argc) {
    std::string w1 = argv[1];
    if (argc == 2 && w1 == "all" && std::strcmp(argv[2], "random") == 0) {
        int n = knot.component_count;
        // Runs one command per component so that the word random is resolved anew each time; the
        // ordinary path for all resolves its colour once and gives it to every component.
        for (int i = 0; i < n; i++) execute_formatted_command("colour %d random", i);
    } else if (argc >= 1 && w1 == "choose") {
        std::string w2 = argv[2];
        print_std_string(randomlyChosenColourName(w2.c_str(), argc) + "\n");
    } else if (argc == 4 && w1 == "match") {
        print_std_string(getBestMatchingColourName(doubles[1], doubles[2], doubles[3]) + "\n");
    } else if (argc == 1 && w1 == "match") {
        for (int i = 0; i < knot.component_count; i++) {
            const ComponentRecord& c = knot.component_table[i];
            print_std_string("colour " + std::to_string(i) + " " + getBestMatchingColourName(c.red, c.green, c.blue) +
                             "\n");
        }
    } else if (argc == 1 && w1 == "comps") {
        for (int i = 0; i < knot.component_count; i++) {
            const ComponentRecord& c = knot.component_table[i];
            print_format("colour %d %f %f %f\n", i, c.red, c.green, c.blue);
        }
    } else if (w1 == "set" && argc >= 2) {
        std::string name = argv[2];
        setColoursDatabase(name.c_str());
    } else if ((w1 == "-lookup" || w1 == "-rgb" || w1 == "-RGB") && argc >= 2) {
        char spec[kWordSize];
        std::snprintf(spec, sizeof spec, "%s", argv[2]);
        std::string original = argv[2];
        int R, G, B;
        double r, g, b;
        // The lookup runs silently and the old setting returns before the result is examined, so a
        // failure is reported once, here, with the name as typed.
        int saved = params.silent;
        params.silent = 1;
        int ok = colour_spec_to_rgb(spec, &R, &G, &B, &r, &g, &b);
        params.silent = saved;
        if (!ok) {
            report_formatted_string("!colour `%s' not found", original.c_str());
        } else if (w1[1] == 'R') {
            print_format("%d %d %d\n", R, G, B);
        } else if (w1[1] == 'r') {
            print_format("%f %f %f\n", r, g, b);
        } else {
            print_format("%f %f %f %d %d %d\n", r, g, b, R, G, B);
        }
    } else if (w1 == "list") {
        listColours();
    } else if (w1 == "show") {
        if (!graphics_enabled) return 1;
        int saved = params.silent;
        // Silence covers the rotation and the commands that showColours composes. It is restored
        // afterwards, whereas vscale keeps its new value.
        params.silent = 1;
        params.vscale = 0.26;
        Vec3 dir;
        random_unit_vector(&dir);
        execute_formatted_command("rotate dir %f %f %f", dir.x, dir.y, dir.z);
        showColours();
        params.silent = saved;
    } else {
        component_colour_command(argv, ints, doubles, types, argc);
    }
    return 1;
}

// count selects the form: mcyl 3 0.2 has count 2 and its radius in d2, mcyl 1 4 0.2 has count 3
// and its radius in d3. The word all takes d2 too.
static void mcyl_worker(const char* word1, int c1, int c2, int count, double d2, double d3) {
    // A radius refused changes nothing, not even the radii of the first use below.
    if (!cylinder_radius_taken(std::strcmp(word1, "all") == 0 || count == 2 ? d2 : count == 3 ? d3 : 0)) return;
    if (!mcyl_initialised) {
        mcyl_initialised = true;
        // The first use gives every record up to the capacity the common radius cfat, so
        // components that are not named keep that width once per-component radii are switched on.
        // Later uses must not repeat this, or they would wipe radii already set.
        for (int i = 0; i < knot.component_capacity && knot.component_table; i++)
            knot.component_table[i].cylinder_radius = params.cfat;
    }
    if (std::strcmp(word1, "last") == 0) c1 = knot.component_count - 1;
    if (std::strcmp(word1, "off") == 0) {
        multi_valued_cylinders = 0;
        print_text("Multi-valued cylinders disabled.\n");
        params.dirty = 1;
        return;
    }
    if (std::strcmp(word1, "on") == 0) {
        multi_valued_cylinders = 1;
        print_text("Multi-valued cylinders enabled.\n");
        params.dirty = 1;
        return;
    }
    int first, last;
    double radius;
    if (std::strcmp(word1, "all") == 0) {
        first = 0;
        last = knot.component_count - 1;
        radius = d2;
    } else if (count == 2) {
        first = last = c1;
        radius = d2;
    } else if (count == 3) {
        first = std::max(0, std::min(c1, c2));
        last = std::min(std::max(c1, c2), knot.component_count - 1);
        radius = d3;
    } else {
        report_message("!Needs another parameter.");
        return;
    }
    // Ranges are already clamped here, so one wholly past the end is empty: with five components,
    // 7 to 9 becomes 7 to 4 and is refused before the switch below is turned on.
    if (radius == 0 || first > last) {
        report_message("!bad value for parameter");
        return;
    }
    multi_valued_cylinders = 1;
    if (params.verbose) {
        char msg[200];
        std::snprintf(msg, sizeof msg, "Setting radius of components #%d to #%d to %f.\n", first, last, radius);
        print_text(msg);
    }
    // The single-component form arrives unclamped, so the loop bounds are what keep its index
    // inside the existing components.
    for (int i = std::max(first, 0); i <= std::min(last, knot.component_count - 1); i++)
        knot.component_table[i].cylinder_radius = radius;
    params.dirty = 1;
    params.locdirty = 1;
}

static int mcyl_command(char argv[][kWordSize], int* ints, double* doubles, unsigned char*, int argc) {
    std::string w1 = argv[1];
    mcyl_worker(w1.c_str(), ints[0], ints[1], argc, doubles[1], doubles[2]);
    return 1;
}

// Both spellings share a handler that does not look at argv[0], so they behave alike.
void register_colour_commands() {
    register_command("colour,color", colour_command, kOpenInClosedWorld);
    register_command("mcyl", mcyl_command, kOpenInClosedWorld);
}
