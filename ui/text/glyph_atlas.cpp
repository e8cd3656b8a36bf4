// Owns the glyph atlases of the bitmap fonts (one texture per window and font, drawn once through
// an offscreen framebuffer) and the batched drawing of window texts from them.
#define GL_GLEXT_PROTOTYPES 1
#include "ui/text/glyph_atlas.h"

#include <GL/freeglut.h>
#include <GL/glext.h>
#include <cmath>
#include <vector>

namespace {

// A glyph sits in a cell of kCell pixels with its raster origin kPad pixels in from the cell's
// lower-left corner, room for the fonts' negative origins, descenders and widest letters.
constexpr int kCell = 40, kPad = 10, kPerRow = 16, kAtlas = kCell * kPerRow;

struct Atlas {
    int window;
    void* font;
    GLuint texture;  // 0: the atlas could not be made
    int advance[256];
};
std::vector<Atlas> atlases;

// Renders every glyph white on clear into a texture: the bitmap is exactly what glBitmap draws,
// origin offsets included.
GLuint render_atlas(void* font) {
    GLuint texture = 0, framebuffer = 0;
    GLint previous_texture = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous_texture);
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kAtlas, kAtlas, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous_texture));
    GLint previous_framebuffer = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous_framebuffer);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (complete) {
        glPushAttrib(GL_ALL_ATTRIB_BITS);
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glLoadIdentity();
        glOrtho(0, kAtlas, 0, kAtlas, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLoadIdentity();
        glViewport(0, 0, kAtlas, kAtlas);
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_LIGHTING);
        glDisable(GL_FOG);
        glDisable(GL_BLEND);
        glDisable(GL_TEXTURE_2D);
        for (int k = 0; k < 6; k++) glDisable(GL_CLIP_PLANE0 + k);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        glColor4f(1, 1, 1, 1);
        for (int c = 1; c < 256; c++) {
            glRasterPos2i((c % kPerRow) * kCell + kPad, (c / kPerRow) * kCell + kPad);
            glutBitmapCharacter(font, c);
        }
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
        glPopMatrix();
        glPopAttrib();
    }
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous_framebuffer));
    glDeleteFramebuffers(1, &framebuffer);
    if (!complete) {
        glDeleteTextures(1, &texture);
        return 0;
    }
    return texture;
}

const Atlas& atlas_for(void* font) {
    const int window = glutGetWindow();
    for (const Atlas& a : atlases)
        if (a.window == window && a.font == font) return a;
    Atlas a;
    a.window = window;
    a.font = font;
    for (int c = 0; c < 256; c++) a.advance[c] = c ? glutBitmapWidth(font, c) : 0;
    a.texture = render_atlas(font);
    atlases.push_back(a);
    return atlases.back();
}

void draw_through_bitmaps(void* font, int count, const WindowText* texts) {
    for (int i = 0; i < count; i++) {
        glWindowPos3d(texts[i].x, texts[i].y, texts[i].depth);
        for (const char* p = texts[i].text; *p; p++) glutBitmapCharacter(font, static_cast<unsigned char>(*p));
    }
}

GLint saved_program_stack[4];
int saved_program_depth = 0;

}  // namespace

// A knot texture leaves coordinate generation (sphere, eye or object) switched on and a shader
// may still be bound: texts must be drawn with neither, or their glyphs take the knot's texture,
// lose their coordinates or are discarded by the shader.
void begin_plain_text_state() {
    glPushAttrib(GL_ENABLE_BIT | GL_TEXTURE_BIT);
    for (GLenum gen : {GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_TEXTURE_GEN_R, GL_TEXTURE_GEN_Q}) glDisable(gen);
    for (GLenum target : {GL_TEXTURE_1D, GL_TEXTURE_2D, GL_TEXTURE_3D, GL_TEXTURE_CUBE_MAP}) glDisable(target);
    GLint program = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    if (saved_program_depth < 4) saved_program_stack[saved_program_depth] = program;
    saved_program_depth++;
    if (program) glUseProgram(0);
}

void end_plain_text_state() {
    if (saved_program_depth > 0 && --saved_program_depth < 4 && saved_program_stack[saved_program_depth])
        glUseProgram(static_cast<GLuint>(saved_program_stack[saved_program_depth]));
    glPopAttrib();
}

// The quads are drawn under a window-sized orthographic projection whose eye z is minus the
// depth, so they land at the depth their raster positions have; clip planes are off (the caller
// has already dropped texts the GL would clip) and the alpha test keeps only the glyphs' pixels.
void draw_window_texts(void* font, int count, const WindowText* texts) {
    if (count <= 0) return;
    const Atlas& a = atlas_for(font);
    begin_plain_text_state();
    if (!a.texture) {
        draw_through_bitmaps(font, count, texts);
        end_plain_text_state();
        return;
    }
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    glPushAttrib(GL_ENABLE_BIT | GL_TEXTURE_BIT | GL_COLOR_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(viewport[0], viewport[0] + viewport[2], viewport[1], viewport[1] + viewport[3], 0, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    for (int k = 0; k < 6; k++) glDisable(GL_CLIP_PLANE0 + k);
    glDisable(GL_LIGHTING);
    glDisable(GL_FOG);
    glDisable(GL_CULL_FACE);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, a.texture);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GREATER, 0.5f);
    const double unit = 1.0 / kAtlas;
    glBegin(GL_QUADS);
    for (int i = 0; i < count; i++) {
        // glBitmap places its pixels from the raster position's whole pixel.
        double x = std::floor(texts[i].x), y = std::floor(texts[i].y), z = -texts[i].depth;
        for (const char* p = texts[i].text; *p; p++) {
            const int c = static_cast<unsigned char>(*p);
            const double u = (c % kPerRow) * kCell * unit, v = (c / kPerRow) * kCell * unit, du = kCell * unit;
            const double x0 = x - kPad, y0 = y - kPad;
            glTexCoord2d(u, v), glVertex3d(x0, y0, z);
            glTexCoord2d(u + du, v), glVertex3d(x0 + kCell, y0, z);
            glTexCoord2d(u + du, v + du), glVertex3d(x0 + kCell, y0 + kCell, z);
            glTexCoord2d(u, v + du), glVertex3d(x0, y0 + kCell, z);
            x += a.advance[c];
        }
    }
    glEnd();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glPopAttrib();
    end_plain_text_state();
}
