// GL render modes of the view window and the colour-converter modes, with their commands (mode,
// cmode, blendfunction, zfunction, zbuffer, backface). Without graphics nothing here touches GL;
// only `mode` and `cmode` change their state then.
#include "render/scene/render_modes.h"

#include <GL/gl.h>
#include <cctype>
#include <cstring>
#include <string>

#include "core/command.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/random.h"
#include "core/runtime.h"
#include "core/view_requests.h"
#include "model/knot_arrays.h"
#include "model/draw_mode.h"
#include "render/scene/frame.h"
#include "render/colour/hue_colours.h"
#include "render/colour/materials.h"

// The last factor pair given to GL here, kept with blending_on so that a repeated request can be
// recognised without asking GL. Other code that changes the blend state has to restore it, as the
// silhouette pass does with its attribute push, or these two go stale.
static unsigned int blend_pair[2] = {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
static int blending_on = 0;
static int flat_shading = 0;

// ---- Blending ----

// Factor words compared exactly; `sc`/`msc` only as destination, `dc`/`mdc` and the saturate
// only as source (the combinations GL 1.1 allows).
static const struct {
    const char* word;
    unsigned int factor;
    bool as_source, as_destination;
} blend_words[] = {
    {"zero", GL_ZERO, true, true},
    {"one", GL_ONE, true, true},
    {"sc", GL_SRC_COLOR, false, true},
    {"msc", GL_ONE_MINUS_SRC_COLOR, false, true},
    {"dc", GL_DST_COLOR, true, false},
    {"mdc", GL_ONE_MINUS_DST_COLOR, true, false},
    {"sa", GL_SRC_ALPHA, true, true},
    {"msa", GL_ONE_MINUS_SRC_ALPHA, true, true},
    {"da", GL_DST_ALPHA, true, true},
    {"mda", GL_ONE_MINUS_DST_ALPHA, true, true},
    {"min-sa-mda", GL_SRC_ALPHA_SATURATE, true, false},
    {"min_sa_mda", GL_SRC_ALPHA_SATURATE, true, false},
};

// Returns the index into blend_words rather than the factor, because the caller also needs the two
// placement flags; GL_ZERO is 0, so a factor could not signal failure by being zero.
static int blend_word(const char* word) {
    for (int i = 0; i < static_cast<int>(sizeof blend_words / sizeof blend_words[0]); i++)
        if (std::strcmp(word, blend_words[i].word) == 0) return i;
    return -1;
}

// Unknown words are tested before placement, so an unknown source with "dc" as destination gives
// 0, while "sa" with "dc" gives -1 because "dc" is source only. The two outputs are written only
// when the result is 1.
int blend_factors(const char* source, const char* destination, unsigned int* sfactor, unsigned int* dfactor) {
    int s = blend_word(source), d = blend_word(destination);
    if (s < 0 || d < 0) return 0;
    if (!blend_words[s].as_source || !blend_words[d].as_destination) return -1;
    *sfactor = blend_words[s].factor;
    *dfactor = blend_words[d].factor;
    return 1;
}

static void disable_blending() {
    glDisable(GL_BLEND);
    blending_on = 0;
}

void set_blending_functions(const char* source, const char* destination, int count) {
    if (!graphics_enabled) return;
    make_view_window_current();
    // Tested before the count, since "off" legitimately comes alone; the one-word overload passes
    // count 1 and an empty destination and relies on this branch.
    if (match_abbrev(source, "off")) {
        // Read before disable_blending clears the flag, so that a redraw is asked for only if
        // blending was really on.
        bool was_on = blending_on != 0;
        disable_blending();
        blend_pair[0] = GL_SRC_ALPHA;
        blend_pair[1] = GL_ONE_MINUS_SRC_ALPHA;
        glBlendFunc(blend_pair[0], blend_pair[1]);
        if (was_on) params.dirty = 1;
        return;
    }
    if (count != 2) {
        report_message("!needs two parameters");
        return;
    }
    unsigned int s = 0, d = 0;
    int legal = blend_factors(source, destination, &s, &d);
    if (legal == 0) {
        report_message("!unknown blending functions");
        return;
    }
    if (legal < 0) {
        report_message("!illegal blending function");
        // The flag is cleared but blend_pair stays, so asking again for the earlier legal pair
        // gets past the unchanged test below and enables blending again.
        disable_blending();
        return;
    }
    // The pair alone is not enough: after "off" the recorded pair is "sa" "msa" with blending
    // disabled, and a request for exactly that pair must still reach glEnable.
    if (s == blend_pair[0] && d == blend_pair[1] && blending_on) return;
    glBlendFunc(s, d);
    blend_pair[0] = s;
    blend_pair[1] = d;
    glEnable(GL_BLEND);
    blending_on = 1;
    params.dirty = 1;
    if (params.verbose > 1) print_format("blending functions set to %d, %d\n", static_cast<int>(s), static_cast<int>(d));
}

// The one-word form the start-up and the reset use ("off").
void set_blending_functions(const char* word) { set_blending_functions(word, "", 1); }

// ---- Depth, shading, culling, silhouette ----

unsigned int zfunction_of(const char* word, int count) {
    // The count is tested first, so word is not read when no parameter was given.
    if (count < 1 || word[0] == '\0') return GL_LESS;
    static const struct {
        const char* word;
        unsigned int function;
    } words[] = {{"less", GL_LESS},         {"lequal", GL_LEQUAL}, {"equal", GL_EQUAL},  {"greater", GL_GREATER},
                 {"notequal", GL_NOTEQUAL}, {"gequal", GL_GEQUAL}, {"never", GL_NEVER}, {"always", GL_ALWAYS}};
    // The first match wins, so table order settles short prefixes: "l" and "le" give less and
    // "leq" gives lequal; "g" gives greater and "ge" gives gequal. GL_NEVER is not zero, which
    // leaves 0 free to mean no match.
    for (const auto& w : words)
        if (match_abbrev(word, w.word)) return w.function;
    return 0;
}

// A result of 0 also comes back silently when graphics are off; in both cases the depth function
// stays as it was.
unsigned int set_zfunction(const char* word, int count) {
    if (!graphics_enabled) return 0;
    unsigned int f = zfunction_of(word, count);
    if (f == 0) {
        report_formatted_string("unknown option `%s'", word);
        return 0;
    }
    make_view_window_current();
    glDepthFunc(f);
    params.dirty = 1;
    return f;
}

void set_shademodel(const char* word, int count) {
    if (!graphics_enabled) return;
    make_view_window_current();
    // flat_shading starts at 0, matching GL's initial smooth model, so the smooth branch can skip
    // the GL call unless flat was set here earlier. A word that matches neither branch changes
    // nothing.
    if (count >= 1 && match_abbrev(word, "flat")) {
        glShadeModel(GL_FLAT);
        if (!flat_shading) params.dirty = 1;
        flat_shading = 1;
    } else if (count < 1 || word[0] == '\0' || match_abbrev(word, "gouraud") || match_abbrev(word, "smooth")) {
        if (flat_shading) {
            glShadeModel(GL_SMOOTH);
            params.dirty = 1;
        }
        flat_shading = 0;
    }
}

// Only the enable is switched; which faces are culled is left to glCullFace. The silhouette pass
// changes both, but inside an attribute push that restores them.
void set_backface_culling(int flag) {
    if (!graphics_enabled) return;
    make_view_window_current();
    if (flag) glEnable(GL_CULL_FACE);
    else glDisable(GL_CULL_FACE);
    request_view_redisplay();
}

void set_depth_test(int flag) {
    if (!graphics_enabled) return;
    make_view_window_current();
    // With the test disabled GL also stops writing depth, so surfaces then cover each other in
    // drawing order.
    if (flag) glEnable(GL_DEPTH_TEST);
    else glDisable(GL_DEPTH_TEST);
    params.dirty = 1;
    request_view_redisplay();
}

// The start-up's form: the depth test on.
void set_depth_test() { set_depth_test(1); }

// Only the flag is set here; the silhouette pass reads it the next time the scene's passes are
// walked.
void set_silhouette(int flag) {
    if (!graphics_enabled) return;
    silhouette_on = flag != 0;
    request_view_redisplay();
}

// ---- Colour-converter modes ----

int set_colour_mode(int which, int count, const double values[3]) {
    params.dirty = 1;
    if (which == 0) {
        colour_converter = hsv_to_rgb;
        return 1;
    }
    if (which >= 1 && which <= 3) {
        colour_converter = RGB_Colour_2;
        // The order follows the mode numbers 1, 2, 3. The entries point at the shared wave arrays,
        // so writing through t changes the converter's own parameters.
        static double* const triples[3] = {wave_phases, wave_frequencies, wave_amplitudes};
        static const char* const labels[3] = {"phases", "frequencies", "amplitudes"};
        double* t = triples[which - 1];
        // Values not given keep their old setting: mode 1 with count 1 and value 90 changes only
        // the first phase.
        for (int k = 0; k < count && k < 3; k++) t[k] = values[k];
        if (params.verbose != 0)
            print_format("%s = (%.3f, %.3f, %.3f).\n", labels[which - 1], t[0], t[1], t[2]);
        return 1;
    }
    if (which == -1) {
        colour_converter = RGB_Colour_2;
        for (int k = 0; k < 3; k++) {
            wave_phases[k] = 360 * rand_uniform();
            wave_amplitudes[k] = rand_uniform();
            // The cast drops the fraction, so frequencies are whole numbers: a draw of 0.6 gives 2
            // + 2.4 = 4.4, stored as 4.
            wave_frequencies[k] = static_cast<int>(2 + 4 * rand_uniform());
        }
        return 1;
    }
    // Only the order within each triple changes, since every step is a swap; picking the same
    // index twice leaves it alone. The converter in use is not switched.
    if (which == 102) {
        // Each triple is shuffled among red, green and blue by 22 random transpositions.
        double* triples[3] = {wave_phases, wave_amplitudes, wave_frequencies};
        for (double* t : triples)
            for (int n = 0; n < 22; n++) {
                int a = rand_integer(0, 3), b = rand_integer(0, 3);
                double x = t[a];
                t[a] = t[b];
                t[b] = x;
            }
        return 1;
    }
    report_message("!Unknown option.");
    return 0;
}

// The three lines mirror modes 1 to 3 of set_colour_mode, each of which selects the wave converter
// as well as filling its triple, so replaying them restores both.
void print_colour_mode() {
    if (colour_converter == hsv_to_rgb) {
        print_text("cmode 0\n");
        return;
    }
    print_format("cmode 1 %f %f %f\ncmode 2 %f %f %f\ncmode 3 %f %f %f\n", wave_phases[0], wave_phases[1], wave_phases[2],
                 wave_frequencies[0], wave_frequencies[1], wave_frequencies[2], wave_amplitudes[0], wave_amplitudes[1],
                 wave_amplitudes[2]);
}

// ---- Commands ----

static int cmode_command(char[][kWordSize], int* ints, double* doubles, unsigned char* types, int argc) {
    if (argc >= 1 && types[0] == ARG_TEXT) {
        print_colour_mode();
        params.dirty = 1;
        return 1;
    }
    // Index 0 of ints and doubles belongs to the mode number, so the triple starts at 1. For
    // "cmode 2 3 4 5" argc is 4, which passes mode 2, count 3 and the values 3, 4, 5.
    double values[3] = {doubles[1], doubles[2], doubles[3]};
    set_colour_mode(argc >= 1 ? ints[0] : 0, argc - 1, values);
    return 1;
}

// Style letters of components first..last: the per-component display draws them.
static void set_component_style_letters(const char* letters, int first, int last) {
    print_format("%d %d\n", first, last);
    for (int i = first; i <= last; i++) {
        char* dest = knot.component_table[i].drawing_letters;
        // strncpy adds no terminator when seven or more letters are given, hence the explicit
        // zero: "abcdefghi" is stored as "abcdefg".
        std::strncpy(dest, letters, 7);
        dest[7] = '\0';
    }
    display_mode = 3;
    reset_default_display_func();
    params.dirty = 1;
}

// The parameter count picks the meaning: two or three set style letters for a range of components,
// none or "?" prints the current mode, and one changes knot_drawing_mode.
static int mode_command(char argv[][kWordSize], int* ints, double*, unsigned char* types, int argc) {
    if (argc == 2 || argc == 3) {
        int first, last;
        if (match_abbrev(argv[2], "all")) {
            first = 0;
            last = knot.component_count - 1;
        } else {
            first = ints[1];
            last = argc == 3 ? ints[2] : first;
            // The range may be given backwards: 5 2 becomes 2 5. After this first <= last, so the
            // check below needs only the upper bound on last.
            if (last < first) {
                int t = first;
                first = last;
                last = t;
            }
        }
        // Components count from 0, so with six of them 5 is the highest accepted. "all" on a knot
        // without components gives last = -1 and is refused here too.
        if (first < 0 || last < 0 || last >= knot.component_count) {
            report_message("!Improper component numbers!");
            return 1;
        }
        set_component_style_letters(argv[1], first, last);
        return 1;
    }
    if (argc > 3) {
        report_message("!Improper usage of command!");
        return 1;
    }
    if (argc == 0 || std::strcmp(argv[1], "?") == 0) {
        print_std_string("mode " + mode_letters_of(knot_drawing_mode) + "\n");
        return 1;
    }
    const char* what = argv[1];
    if (params.Debug) {
        print_format("---> value = %d, what = %s, type = %d, npar = %d\n", ints[0], what, types[0], argc);
        print_format("strlen (what) = %d.\n", static_cast<int>(std::strlen(what)));
    }
    bool word = std::isalpha(static_cast<unsigned char>(what[0])) || types[0] == ARG_TEXT;
    if (!word) {
        // An integer replaces the whole mode, whereas letters are applied to the current one. A
        // number that is not an integer leaves the mode as it was.
        if (types[0] == ARG_INT) knot_drawing_mode = ints[0];
    } else {
        knot_drawing_mode = apply_mode_letters(knot_drawing_mode, what);
    }
    if (params.Debug) print_format("knot_drawing_mode set to %d\n", knot_drawing_mode);
    params.dirty = 1;
    return 1;
}

static int blend_command(char argv[][kWordSize], int*, double*, unsigned char*, int argc) {
    // argv[2] is passed on even for a single word; the callee looks at it only once the count is
    // known to be 2.
    set_blending_functions(argv[1], argv[2], argc);
    return 1;
}

static int zfunction_command(char argv[][kWordSize], int*, double*, unsigned char*, int argc) {
    set_zfunction(argv[1], argc);
    return 1;
}

static int zbuffer_command(char[][kWordSize], int* ints, double*, unsigned char*, int argc) {
    // Without a parameter the depth test goes off, as it does for 0.
    set_depth_test(argc >= 1 && ints[0] != 0);
    return 1;
}

static int backface_command(char[][kWordSize], int* ints, double*, unsigned char*, int argc) {
    set_backface_culling(argc >= 1 && ints[0] != 0);
    return 1;
}

// The handlers return 1 even after reporting a bad parameter, so their result does not tell
// whether the setting changed.
void register_render_mode_commands() {
    register_command("cmode", cmode_command, kOpenInClosedWorld);
    register_command("mode", mode_command, kOpenInClosedWorld);
    register_question_form("mode"); // prints the letters, so a written `mode' line reads back
    register_command("blendfunction,blend", blend_command, kOpenInClosedWorld);
    register_command("zfunction,zfunc", zfunction_command, kOpenInClosedWorld);
    register_command("zbuffer,zbuff", zbuffer_command, kOpenInClosedWorld);
    register_command("backface", backface_command, kOpenInClosedWorld);
}
