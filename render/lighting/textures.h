// The knot's 2-D texture: the pending image and the GL texture object, the environment and
// coordinate-generation modes, the per-component repeats, and the texture and teximage commands.
#pragma once
#include <string>
#include <vector>

extern unsigned char* texture_image;  // pending image (std::malloc), null once uploaded
extern int texture_width, texture_height;
extern unsigned char texture_has_alpha;
extern unsigned texture_object;
extern float texture_env_mode;
extern int texture_gen_mode;  // 2 normal, 4 object, 8 eye, 16 environment
extern int texture_repeat_u;

// The paintable image of teximage: RGB rows of `width` pixels.
struct TexImage {
    std::vector<unsigned char> pixels;
    int width = 0, height = 0;
    std::string name = "not set";
    bool modified = false;
};

// A new mipmapped GL_TEXTURE_2D from unsigned-byte pixels of the given GL format (internal
// format GL_RGBA, clamped, linear); returns its name. The second fixes the format to GL_RGB.
unsigned make_mipmapped_texture(const unsigned char* pixels, int width, int height, unsigned format);
unsigned make_mipmapped_rgb_texture(const unsigned char* pixels, int width, int height);
int make_checkerboard(char argv[][260], int* ints, int count);
void set_uv_inc(int u, int v);
int set_texture_apply_mode(const char* word);
int set_texture_mode(const char* word);
void free_texture_image();

void register_texture_commands();
