// GL depth fog and its command, and `ar`, which opens the program's own page through `www`. The
// fog's settings live in GL; this module keeps the colour, the mode and whether the defaults are set.
#include "render/lighting/fog.h"

#include <GL/gl.h>
#include <cstring>
#include <string>

#include "core/command.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/runtime.h"
#include "core/view_requests.h"

// Controls GL depth fog from the command line and opens a web page through another command. A fog
// command makes the view window current, installs the defaults if they are not yet set, changes
// one setting in GL and asks for a redisplay. Colour and mode are mirrored here for the printout,
// while density and range are read back from GL. The page command builds an argument record by
// hand and calls `www` with it.
static float fog_colour[4] = {0, 0, 0, 1};
static int fog_mode = GL_LINEAR;
static bool fog_defaults_set = false;

static void set_fog_colour(const float rgba[4]) {
    // The size is taken from the array; rgba is a pointer here, so its own sizeof would be wrong.
    // Callers must pass four floats.
    std::memcpy(fog_colour, rgba, sizeof fog_colour);
    glFogfv(GL_FOG_COLOR, fog_colour);
}

static void clear_colour_now(float rgba[4]) { glGetFloatv(GL_COLOR_CLEAR_VALUE, rgba); }

// Linear from 7 to 10 in the clear colour, density 0.2 for the exponential modes; fog stays off.
static void fog_defaults() {
    // Runs once until the settings are forgotten; otherwise each fog command would wipe out the
    // user's earlier changes.
    if (fog_defaults_set) return;
    fog_defaults_set = true;
    float c[4];
    clear_colour_now(c);
    set_fog_colour(c);
    fog_mode = GL_LINEAR;
    glFogi(GL_FOG_MODE, fog_mode);
    glFogf(GL_FOG_START, 7.0f);
    glFogf(GL_FOG_END, 10.0f);
    glFogf(GL_FOG_DENSITY, 0.2f);
}

// Touches no GL state, so it needs no current window, and fog that is enabled stays enabled.
void forget_fog_settings() { fog_defaults_set = false; }

static void print_fog() {
    float density = 0, start = 0, end = 0;
    glGetFloatv(GL_FOG_DENSITY, &density);
    glGetFloatv(GL_FOG_START, &start);
    glGetFloatv(GL_FOG_END, &end);
    print_format("density = %f, start = %f, end = %f\ncolour = (%f, %f, %f, %f), mode = ", density, start, end,
                 fog_colour[0], fog_colour[1], fog_colour[2], fog_colour[3]);
    print_text(fog_mode == GL_EXP ? "exp\n" : fog_mode == GL_EXP2 ? "exp2\n" : "linear\n");
    print_text("fog is currently ");
    print_text(glIsEnabled(GL_FOG) ? "enabled\n" : "disabled\n");
}

static int fog_command(char argv[][kWordSize], int*, double* d, unsigned char*, int argc) {
    if (!graphics_enabled) return 1;
    make_view_window_current();
    fog_defaults();
    if (argc == 0) {
        print_fog();
        return 1;
    }
    // The numbers are indexed one behind the words: `fog range 3 8` has "range" in argv[1], 3 in
    // d[1] and 8 in d[2]. Options are tried in order, so a shortened word that fits several takes
    // the first.
    const char* w = argv[1];
    if (match_abbrev(w, "on")) {
        glEnable(GL_FOG);
    } else if (match_abbrev(w, "off")) {
        if (glIsEnabled(GL_FOG)) glDisable(GL_FOG);
    } else if (match_abbrev(w, "mode")) {
        const char* m = argv[2];
        if (match_abbrev(m, "linear")) fog_mode = GL_LINEAR;
        else if (match_abbrev(m, "exp")) fog_mode = GL_EXP;
        else if (match_abbrev(m, "exp2")) fog_mode = GL_EXP2;
        else report_formatted_string("!unknown option `%s', choose from (linear, exp, exp2)", m);
        glFogi(GL_FOG_MODE, fog_mode);
    } else if (match_abbrev(w, "range")) {
        glFogf(GL_FOG_START, static_cast<float>(d[1]));
        glFogf(GL_FOG_END, static_cast<float>(d[2]));
    } else if (match_abbrev(w, "density")) {
        glFogf(GL_FOG_DENSITY, static_cast<float>(d[1]));
    } else if (match_abbrev(w, "start")) {
        glFogf(GL_FOG_START, static_cast<float>(d[1]));
    } else if (match_abbrev(w, "end")) {
        glFogf(GL_FOG_END, static_cast<float>(d[1]));
    } else if (match_abbrev(w, "colour") || match_abbrev(w, "color")) {
        float c[4];
        // Without numbers the fog takes the present clear colour, so distant geometry fades into
        // the background. It is a copy: a later change of the clear colour does not follow.
        if (argc < 2) {
            clear_colour_now(c);
        } else {
            for (int k = 0; k < 4; k++) c[k] = static_cast<float>(d[k + 1]);
        }
        set_fog_colour(c);
    } else {
        report_formatted_string("!unknown option `%s'", w);
        // Nothing changed, so no redisplay is requested.
        return 1;
    }
    request_view_redisplay();
    return 1;
}

// ---- The program's own page ----

static std::string ar_address;

// The default is put together at each call, so it follows home_dir; setting an empty address
// brings it back.
std::string ar_web_address() { return ar_address.empty() ? "file://" + home_dir + "/doc/index.html" : ar_address; }

void set_ar_web_address(const std::string& address) { ar_address = address; }

// The address goes to `www` as one word of its own argument record, not through the executor's
// line splitting, so no character of it (a blank, a ';') can start another command.
static int ar_command(char[][kWordSize], int*, double*, unsigned char*, int) {
    std::string address = ar_web_address();
    // The longest address accepted has kWordSize - 2 characters, which fits the word together with
    // its terminator, so the strcpy below cannot overrun.
    if (address.size() >= static_cast<size_t>(kWordSize - 1)) {
        report_message("!web address too long");
        return 1;
    }
    static char words[kMaxWords][kWordSize];
    static int ints[kMaxWords];
    static double doubles[kMaxWords];
    static unsigned char types[kMaxWords];
    // The arrays are static and keep the last call's contents, so they are cleared each time.
    std::memset(words, 0, sizeof words);
    std::memset(ints, 0, sizeof ints);
    std::memset(doubles, 0, sizeof doubles);
    std::memset(types, 0, sizeof types);
    std::strcpy(words[0], "www");
    std::strcpy(words[1], address.c_str());
    // Types are indexed one behind the words too: types[0] describes words[1], the address. The
    // count of 1 passed below leaves out the command name.
    types[0] = ARG_TEXT;
    if (!lookup_and_call_command("www", words, ints, doubles, types, 1)) report_message("!no web opener");
    return 1;
}

void register_fog_commands() {
    register_command("fog", fog_command, kOpenInClosedWorld);
    register_command("ar,AR", ar_command);
}
