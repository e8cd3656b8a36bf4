// Owns the markup fonts and the script state of the text with sub- and superscripts; a script's
// shift is in window pixels, so it goes through the camera's projection.
#include "ui/text/marked_up_text.h"

#include <GL/freeglut.h>

#include "core/runtime.h"
#include "core/vec.h"
#include "ui/camera/camera.h"

// Draws a string one character at a time with GLUT bitmap fonts, letting each glyph advance the GL
// raster position. A script marker pushes the current GL state, switches to the small font and
// shifts the raster; the closing brace pops that state and restores the font. Fonts, glyph size
// and script mode are static, so a font change carries over to later calls.
static void* markup_font = GLUT_BITMAP_HELVETICA_12;
static void* markup_small_font = GLUT_BITMAP_HELVETICA_10;
static int markup_char_height = 11;
static void* markup_saved_font = GLUT_BITMAP_HELVETICA_12;
static int script_mode = 0;

static void shift_raster_position(double dy) {
    // GL writes four values here, so the array needs the fourth even though it is unused.
    GLdouble pos[4];
    glGetDoublev(GL_CURRENT_RASTER_POSITION, pos);
    Vec3 window = {pos[0], pos[1] + dy, pos[2]}, world;
    // A view that cannot be inverted keeps the raster where it was rather than at the origin.
    if (screen_to_world(&world, &window)) glRasterPos3d(world.x, world.y, world.z);
}

void draw_marked_up_string(const char* text, int has_position, const double position[3]) {
    if (!graphics_enabled) return;
    if (has_position) glRasterPos3dv(position);
    for (const char* p = text; *p; p++) {
        char c = *p;
        if (c == '^' || c == '_') {
            // A marker inside an open script is skipped, which keeps the saved font and the single
            // push intact.
            if (script_mode) continue;
            glPushAttrib(GL_CURRENT_BIT);
            markup_saved_font = markup_font;
            markup_font = markup_small_font;
            script_mode = c == '^' ? 1 : 2;
            // With the initial size of 11, a superscript rises 3.3 pixels and a subscript drops
            // 4.4.
            shift_raster_position((c == '^' ? 0.3 : -0.4) * markup_char_height);
        } else if (c == '{') {
            // After a marker the state is already pushed, and one closing brace pops only once.
            if (!script_mode) glPushAttrib(GL_CURRENT_BIT);
        } else if (c == '}') {
            markup_font = markup_saved_font;
            script_mode = 0;
            // This also returns the raster to where the script began, so x^{2}_{3} stacks both
            // scripts at the same x.
            glPopAttrib();
        } else if (c == '`') {
            char f = p[1];
            // A trailing back-quote ends drawing, since the skip below would step past the
            // terminator.
            if (!f) return;
            void* before = markup_font;
            switch (f) {
                case '0': markup_font = markup_small_font = GLUT_BITMAP_HELVETICA_10; break;
                case 'H': markup_font = GLUT_BITMAP_HELVETICA_18; markup_small_font = GLUT_BITMAP_HELVETICA_10; break;
                case 'h': markup_font = GLUT_BITMAP_HELVETICA_12; markup_small_font = GLUT_BITMAP_HELVETICA_10; break;
                case 'P': markup_font = GLUT_BITMAP_9_BY_15; markup_small_font = GLUT_BITMAP_8_BY_13; break;
                case 'p': markup_font = markup_small_font = GLUT_BITMAP_8_BY_13; break;
                case 'T': markup_font = GLUT_BITMAP_TIMES_ROMAN_24; markup_small_font = GLUT_BITMAP_TIMES_ROMAN_10; break;
                case 't': markup_font = markup_small_font = GLUT_BITMAP_TIMES_ROMAN_10; break;
                // An unlisted character is drawn as itself, so a doubled back-quote prints one.
                default: glutBitmapCharacter(markup_font, static_cast<unsigned char>(f)); break;
            }
            if (markup_font != before) markup_char_height = glutBitmapWidth(markup_font, 'M');
            p++;
        } else {
            glutBitmapCharacter(markup_font, static_cast<unsigned char>(c));
        }
    }
}
