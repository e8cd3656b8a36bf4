// The material commands: material, matrgb, mathsv, alpha, smat and lmcolour. They edit the
// material table through its own functions; without graphics only smat (a listing) does anything.
#include <GL/gl.h>
#include <cstdio>

#include "core/command.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/runtime.h"
#include "render/colour/colour.h"
#include "render/colour/materials.h"
#include "render/scene/render_modes.h"

static void material_usage() {
    static const char* const lines[] = {"Usage: material WHICH COLOUR [MATCOMP]\n",
                                        "       where WHICH is one of: s b c a S C 4 q\n",
                                        "       and the optional MATCOMP is one of: d s a e\n",
                                        "Examples:\n",
                                        "       material b green\n",
                                        "       material c rgb:1.0/0.4/0.7\n"};
    for (const char* l : lines) print_text(l);
}

// material WHICH COLOUR [MATCOMP]: two words set the diffuse colour (ambient 0.2 of it), a third
// names the one component to set.
static int material_command(char argv[][kWordSize], int*, double*, unsigned char*, int argc) {
    if (argc != 2 && argc != 3) {
        material_usage();
        return 1;
    }
    double r, g, b;
    if (!colour_spec_to_rgb(argv[2], nullptr, nullptr, nullptr, &r, &g, &b)) return 1;
    if (argc == 2) set_material_colour(argv[1], nullptr, 3, r, g, b);
    else set_material_colour(argv[1], argv[3], 5, r, g, b);
    return 1;
}

static int matrgb_command(char argv[][kWordSize], int*, double* doubles, unsigned char*, int argc) {
    set_material_colour(argv[1], argc >= 5 ? argv[5] : nullptr, argc, doubles[1], doubles[2], doubles[3]);
    return 1;
}

static int mathsv_command(char argv[][kWordSize], int*, double* doubles, unsigned char*, int argc) {
    new_set_material_hsv(argv[1], argc >= 5 ? argv[5] : nullptr, argc, doubles[1], doubles[2], doubles[3]);
    return 1;
}

// Blending goes on first, so a refused value still leaves it on.
static int alpha_command(char argv[][kWordSize], int*, double* doubles, unsigned char*, int) {
    set_blending_functions("sa", "msa", 2);
    set_material_alpha(argv[1], doubles[1]);
    return 1;
}

static int smat_command(char argv[][kWordSize], int*, double*, unsigned char*, int argc) {
    print_material(argc >= 1 ? argv[1] : "s");
    return 1;
}

static int lmcolour_command(char[][kWordSize], int*, double*, unsigned char*, int) {
    report_message("!Not implemented yet.");
    return 1;
}

void register_material_commands() {
    register_command("material", material_command, kOpenInClosedWorld);
    register_command("matrgb", matrgb_command, kOpenInClosedWorld);
    register_command("mathsv", mathsv_command, kOpenInClosedWorld);
    register_command("alpha", alpha_command, kOpenInClosedWorld);
    register_command("smat", smat_command, kOpenInClosedWorld);
    register_command("lmcolour,lmcolor", lmcolour_command, kOpenInClosedWorld);
}
