// The spun surface leaving the program: the SDL patch, the DXF mesh and faces, the patches of the
// older PostScript method and the rendered SDL frame sequence (asmsetup, asmovie).
#pragma once
#include <string>

// For the older PostScript method while the drawing mode is 2048: every active record as a patch
// through ps_emit_patch_fragment, its normal turned towards the viewer.
void emit_spun_surface_postscript();

struct SpunMovieSettings {
    int renderer = 1;  // 0 "renderer", 1 "raytracer"
    std::string shader, patch, scene;  // empty until asmsetup or asmovie gives the defaults
    double renderer_seconds = 600.0;   // a renderer still running after this is stopped
};

void register_spun_export_commands();
