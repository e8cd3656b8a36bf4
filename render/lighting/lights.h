// The fixed-function lights and the GL options: the light table (one record per GL light, sized
// by GL_MAX_LIGHTS at the first start), the two-sided lighting preference and their commands.
#pragma once
#include <string>

struct LightRecord {
    float ambient[4];   // 0 0 0 1
    float diffuse[4];   // the light's colour, 1 1 1 1
    float specular[4];  // 1 1 1 1
    float position[4];  // 0 0 1 0: directional, along +z
    int on;
};

extern int current_light;       // what ambient, colour, specular, hcolour, position and a bare on/off address

int light_count();                       // 0 until the first init_lights with graphics
const LightRecord* light_record(int i);  // null outside the table
// Creates the table once, puts every light to its defaults (off), enables lighting, reads the
// preferences file on the first call only, sets two-sided lighting from it and turns light 0 on.
void init_lights();
// resource_dir + "/" + the preferences file's name; 1 when it holds a non-zero integer.
std::string twosided_preference_path();
int read_twosided_preference(const std::string& path);
void forget_lighting_preferences();      // the next init_lights reads the file again
// Both faces filled and smooth shading (`glop reset` and the reset's GL-options step).
void install_light_reset_steps();
void register_light_commands();
