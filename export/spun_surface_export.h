// The spun surface leaving the program: the SDL patch, the DXF mesh and faces, the patches of the
// older PostScript method and the rendered SDL frame sequence (asmsetup, asmovie).
#pragma once
#include <string>

int write_spun_surface_sdl(const char* name, const char* patch, const char* shader, int mode);
void write_spun_surface_dxf(const char* name, int nooption, int count);
void write_spun_faces_dxf(const char* name, int count);
// For the older PostScript method while the drawing mode is 2048: every active record as a patch
// through ps_emit_patch_fragment, its normal turned towards the viewer.
void emit_spun_surface_postscript();

struct SpunMovieSettings {
    int renderer = 1;  // 0 "renderer", 1 "raytracer"
    std::string shader, patch, scene;  // empty until asmsetup or asmovie gives the defaults
    double renderer_seconds = 600.0;   // a renderer still running after this is stopped
};
extern SpunMovieSettings spun_movie;
void spun_movie_setup(const char* option, const char* value);
// An empty text reports "!Must specify a string." and keeps the slot; 26 or more characters are
// cut to 24.
void set_name_string(std::string* slot, const char* text);
int make_spun_movie(int n, double d0, double d1, double d2);
int split_sdl_scene();
int render_spun_movie_frame();

void register_spun_export_commands();
