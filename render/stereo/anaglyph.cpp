// Owns the anaglyph command's settings; the mode flag and the eye masks belong to stereo.
#include "render/stereo/anaglyph.h"

#include <cstring>

#include "core/command.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/view_requests.h"
#include "render/colour/materials.h"
#include "render/stereo/stereo.h"
#include "render/scene/three_d_options.h"

#include <GL/freeglut.h>

// Carries out the anaglyph command, which shows both eyes' views in one window separated by
// colour. The registered handler passes the first word and up to three numbers to one dispatcher,
// which compares the word with the options in turn and acts on the first match. The mode flag,
// colour masks and eye geometry are shared with the stereo code, while the scene's saturation is
// borrowed: turning the mode on saves and zeroes it, and turning it off puts it back.
static void anaglyph(const char* word1, double a, double b, double c, int count);

static double anaglyph_factors[2] = {1.0, 1.0};
// Holds the scene's own saturation while the mode is on; the value has no meaning at other times.
static double saved_saturation = 0;
static double anaglyph_z_settings[3] = {4, 10, 15};
static double anaglyph_eye_spacing = 3.0;

static void print_notice() {
    print_text("\n\n *** Anaglyph stereo mode. Use ");
    // Masks are indexed by channel, then eye: rows 0, 1, 2 are red, green, blue and columns 0, 1
    // are left, right. One cell per eye decides the wording.
    print_text(eye_colour_masks[0][0] ? "red " : "blue (or cyan) ");
    print_text("filter over left eye, ");
    print_text(eye_colour_masks[2][1] ? "blue (or cyan) " : "red ");
    print_text("over right eye.\n");
    print_text("     To exit anaglyph mode, enter the command `anag off' or\n");
    print_text("     click on the `disable anaglyph stereo' button on the `Disp' panel.\n");
}

// r, g, b (either case) set a channel of the current eye, starting with the left; each "." moves
// to the right eye; other characters are ignored.
static void set_masks_from_word(const char* word) {
    // Both eyes are emptied first, so a word replaces the whole choice: "r.gb" gives red to the
    // left eye and green and blue to the right.
    for (auto& m : eye_colour_masks) m[0] = m[1] = 0;
    int eye = 0;
    for (const char* p = word; *p; p++) {
        switch (*p) {
            case 'r': case 'R': eye_colour_masks[0][eye] = 1; break;
            case 'g': case 'G': eye_colour_masks[1][eye] = 1; break;
            case 'b': case 'B': eye_colour_masks[2][eye] = 1; break;
            case '.': eye = 1; break;
            default: break;
        }
    }
}

static void view_size(int* w, int* h) {
    *w = glutGet(GLUT_WINDOW_WIDTH);
    *h = glutGet(GLUT_WINDOW_HEIGHT);
}

// The count includes the option word, so a count of 2 means one number was given; a, b and c mean
// something only up to that count.
static void anaglyph(const char* word1, double a, double b, double c, int count) {
    // Done ahead of the dispatch because several options use GL or measure the current window.
    make_view_window_current();
    params.dirty = 1;
    const char* w = word1;
    if (match_abbrev(w, "init") || match_abbrev(w, "on")) {
        request_view_redisplay();
        // Needs exactly two numbers after the word; otherwise the earlier factors stay.
        if (count == 3) anaglyph_factors[0] = a, anaglyph_factors[1] = b;
        // Saved only when turning on from off: a second "on" would save the 0 it set itself.
        if (!anaglyph_mode) {
            saved_saturation = params.saturation;
            params.saturation = 0;
        }
        anaglyph_mode = 1;
        set_surfaces();
        init_3d_options(1);
        print_notice();
    } else if (match_abbrev(w, "z")) {
        const double v[3] = {a, b, c};
        // Value i exists only when the count exceeds i + 1, and zero or negative values are
        // skipped: "z 5 0 20" sets znear to 5 and zfar to 20 and leaves zscreen alone.
        for (int i = 0; i < 3; i++)
            if (count > i + 1 && v[i] > 0) anaglyph_z_settings[i] = v[i];
        print_format("Z settings: znear = %.2f, zscreen = %.2f, zfar = %.2f\n", anaglyph_z_settings[0],
                     anaglyph_z_settings[1], anaglyph_z_settings[2]);
    } else if (match_abbrev(w, "eye")) {
        // Without a number this only reports the spacing.
        if (count < 2) {
            print_format("eye spacing = %.2f\n", anaglyph_eye_spacing);
            return;
        }
        anaglyph_eye_spacing = a;
        print_format("eye spacing = %.2f\n", anaglyph_eye_spacing);
        stereo_set_eye_spacing(a);
        request_view_redisplay();
    } else if (match_abbrev(w, "left") || match_abbrev(w, "right")) {
        request_view_redisplay();
        if (view_window_is_live()) stereo_set_frustum(match_abbrev(w, "left") ? 0 : 1);
    } else if (match_abbrev(w, "new")) {
        stereo_method = 1;
        print_text("new\n");
        // Without a live window the size is recorded as 0 by 0.
        int width = 0, height = 0;
        if (view_window_is_live()) view_size(&width, &height);
        set_eye_geometry(width, height);
        request_window_redisplay(0);
    } else if (match_abbrev(w, "old")) {
        stereo_method = 0;
        print_text("old\n");
        request_window_redisplay(0);
    } else if (match_abbrev(w, "stayon")) {
        report_message("!Option `stayon' is now obsolete.");
    } else if (match_abbrev(w, "off")) {
        // Restored only when turning off: off while off has no saved value to give back.
        bool was_on = anaglyph_mode != 0;
        if (was_on) params.saturation = saved_saturation;
        // Cleared before the test below, which would otherwise still count this mode as on and
        // skip restoring the camera.
        anaglyph_mode = 0;
        // The eyes' frustum and look-at are still loaded; the plain frame needs its own camera.
        if (was_on && !stereo_or_anaglyph_on() && view_window_is_live() && stereo_eye_hooks.restore_camera)
            stereo_eye_hooks.restore_camera();
        // Runs after the saturation and the flag have their new values, the same order as when
        // turning on.
        set_surfaces();
        init_3d_options(0);
    } else if (match_abbrev(w, "sat")) {
        if (count >= 2) {
            anaglyph_saturation = a;
            print_format("Anaglyph saturation value set to %f.\n", anaglyph_saturation);
        }
    } else if (std::strchr(w, '.')) {
        // Reached only when no option name matched, so a mask word is recognised by its dot; "rgb"
        // alone is rejected.
        request_view_redisplay();
        set_masks_from_word(w);
    } else {
        report_message("!unrecognized option");
    }
}

static int anaglyph_command(char argv[][kWordSize], int*, double* doubles, unsigned char*, int argc) {
    // The numbers are passed on whether or not they were typed, and the dispatcher relies on argc
    // to tell.
    anaglyph(argv[1], doubles[1], doubles[2], doubles[3], argc);
    return 1;
}

void register_anaglyph_commands() { register_command("anaglyph,anag", anaglyph_command, kOpenInClosedWorld); }
