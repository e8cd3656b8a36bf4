// Owns imtile: one scene per tile, rows of tiles to a PPM or RAW file top first; every exit
// restores line_width and tiling_active and frees what was allocated.
#include "export/tiled_image.h"

#include <GL/freeglut.h>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/command.h"
#include "core/files.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/runtime.h"
#include "core/safe_file.h"
#include "core/strings.h"
#include "export/tile_context.h"
#include "render/scene/display_settings.h"
#include "render/scene/frame.h"
#include "render/overlays/scene_extras.h"
#include "render/scene/scene_passes.h"
#include "render/scene/three_d_options.h"
#include "ui/camera/camera.h"
#include "ui/windows/console.h"
#include "ui/windows/ui_services.h"
#include "ui/windows/windows.h"

// 1 PPM, 4 RAW; set by the suffix of an imtile name.
static int tile_format = 1;
// Longest side allowed for the whole image, in pixels, checked against width and height
// separately. `imtile maxdimen N` changes it for the later runs too.
static int max_image_dimension = 10000;
int tiling_active = 0;

// The scene of one tile: the view window's display without the buffer swap.
static void draw_tile_scene() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // No swap follows: the pixels stay in the buffer they were drawn to, where trEndTile reads
    // them back.
    draw_scene_passes(kSceneTiles);
}

namespace {

// Everything one imtile run holds; the destructor is the last step of every path.
struct TileRun {
    // Holds one tile as it is read back from GL, three bytes a pixel.
    unsigned char* tile_buffer = nullptr;
    // Holds one full row of tiles side by side, so that whole image lines can be written.
    unsigned char* row_buffer = nullptr;
    TileContext* context = nullptr;
    // Non-null only while the output is unfinished; the normal path hands it to finish_output and
    // clears it.
    FILE* file = nullptr;
    ~TileRun() {
        tiling_active = 0;
        line_width = 1.0;
        std::free(tile_buffer);
        std::free(row_buffer);
        std::free(context);
        discard_output(file);  // a path that gave up replaces nothing
    }
};

// Null for zero bytes and for a size that size_t cannot hold, so the cast never shortens a
// request; callers treat both as a failed malloc.
void* allocate(uint64_t bytes) {
    if (bytes == 0 || bytes > SIZE_MAX) return nullptr;
    return std::malloc(static_cast<size_t>(bytes));
}

}  // namespace

// Checks the words, then sets up buffers, tile context and file, and only then draws. Each tile is
// drawn, read back and copied into the row buffer, which goes to the file when its last column is
// in. Memory therefore grows with one row of tiles, not with the image.
static void render_tiled_image(const std::string& given_name, int columns, int rows, int tile_width, int tile_height,
                        int count) {
    // Leaves before any state is changed, so there is nothing to put back.
    if (!graphics_enabled || !view_window_live()) return;
    std::string name = count == 0 ? std::string("knot") : given_name;
    std::string script;
    // A leading `<' names a script to run for each tile in place of the scene: `<a' reads a.qxs
    // and writes a.ppm or a.raw. The script's name is made before the image suffix is added.
    bool script_mode = !name.empty() && name[0] == '<';
    if (script_mode) {
        name.erase(0, 1);
        script = name + ".qxs";
    }
    select_view_window();
    int window_w = glutGet(GLUT_WINDOW_WIDTH), window_h = glutGet(GLUT_WINDOW_HEIGHT);
    // No return may come between this and the TileRun below, whose destructor clears the flag.
    tiling_active = 1;
    TileRun run;
    // Missing words get defaults: up to one word gives 2 x 2 tiles, two words a square grid, and a
    // tile size left out is the window's. In an 800 x 600 window `imtile a 3' makes 3 x 3 tiles,
    // 2400 x 1800 pixels.
    if (count < 2) columns = rows = 2;
    else if (count == 2) rows = columns;
    if (count < 4) tile_width = window_w;
    if (count < 5) tile_height = window_h;
    if (columns < 1 || rows < 1 || tile_width < 1 || tile_height < 1) {
        report_message("!bad values for one or more parameters");
        return;
    }
    // Multiplied in 64 bits, so a huge product is caught by the limit instead of wrapping. Past
    // the check both sides fit an int, which the later casts rely on.
    int64_t W = static_cast<int64_t>(columns) * tile_width, H = static_cast<int64_t>(rows) * tile_height;
    if (W > max_image_dimension || H > max_image_dimension) {
        // The larger side is suggested, so one maxdimen command is enough for both.
        int64_t larger = W > H ? W : H;
        report_format("!final image size exceeds maximum of %d pixels.  Enter the command `imtile maxdimen %lld' and retry.",
                      max_image_dimension, static_cast<long long>(larger));
        return;
    }
    // A tile shows only a part of the view, so lines are widened by the smaller of the two counts:
    // 4 columns by 3 rows gives 3.
    line_width = columns < rows ? columns : rows;
    // A suffix also sets the format for later names without one: after `imtile a.raw', `imtile b'
    // writes b.raw.
    if (ends_with_nocase(name, ".raw")) tile_format = 4;
    else if (ends_with_nocase(name, ".ppm")) tile_format = 1;
    else name += tile_format == 4 ? ".raw" : ".ppm";
    // Tiles are drawn in the window itself, so one larger than it could not be read back whole.
    if (tile_width > window_w || tile_height > window_h) {
        report_message("!Tile dimensions should not exceed viewport dimensions.");
        return;
    }
    GLdouble saved_projection[16];
    glGetDoublev(GL_PROJECTION_MATRIX, saved_projection);
    const char* kind = frustum_kind == 1 ? "orthographic.\n\t" : frustum_kind == 2 ? "frustum.\n\t" : "perspective.\n\t";
    print_format("Rendering a tiled image with %lld tiles (%dx%d) of size %dx%d pixels (%dx%d pixels total size), "
                 "projection is %s",
                 static_cast<long long>(columns) * rows, columns, rows, tile_width, tile_height, static_cast<int>(W), static_cast<int>(H), kind);
    run.tile_buffer = static_cast<unsigned char*>(allocate(static_cast<uint64_t>(tile_height) * tile_width * 3));
    if (!run.tile_buffer) {
        report_message("!malloc of tile buffer failed!");
        return;
    }
    run.row_buffer = static_cast<unsigned char*>(allocate(static_cast<uint64_t>(tile_height) * W * 3));
    if (!run.row_buffer) {
        report_message("!malloc of tile row buffer failed!");
        return;
    }
    GLint draw_buffer;
    glGetIntegerv(GL_DRAW_BUFFER, &draw_buffer);
    // Reading must come from the buffer that drawing goes to, or the tiles would hold other
    // pixels.
    glReadBuffer(static_cast<GLenum>(draw_buffer));
    run.context = trCreate();
    if (!run.context) {
        report_message("!can't get memory for the tile context");
        return;
    }
    TileContext* tr = run.context;
    // With no border, tiles do not overlap, and column c starts exactly c tile widths into the
    // image.
    trTileSize(tr, tile_width, tile_height, 0);
    trSetTileBuffer(tr, GL_RGB, GL_UNSIGNED_BYTE, run.tile_buffer);
    trSetImageSize(tr, static_cast<int>(W), static_cast<int>(H));
    // The file starts with the top line, so the top row of tiles must come first; the other order
    // would need the whole image in memory.
    trSetRowOrder(tr, TR_TOP_TO_BOTTOM);
    if (frustum_kind == 1) {
        trSetOrtho(tr, -ortho_extent[0] * pixel_aspect_x, ortho_extent[0] * pixel_aspect_x,
                   -ortho_extent[1] * pixel_aspect_y, ortho_extent[1] * pixel_aspect_y, -ortho_extent[2],
                   ortho_extent[2]);
    } else if (frustum_kind == 2) {
        // Stored as left, right, top, bottom, near, far.
        trSetFrustum(tr, frustum_planes[0], frustum_planes[1], frustum_planes[3], frustum_planes[2], frustum_planes[4],
                     frustum_planes[5]);
    } else {
        double aspect = static_cast<double>(window_w) / window_h * params.aspect * pixel_aspect_x / pixel_aspect_y;
        // The view's own set-up scales the angle by the vertical pixel aspect; so does the tile's.
        trSetPerspective(tr, params.fov * pixel_aspect_y, aspect, near_plane, far_plane);
    }
    // The name is opened as given, without the search path.
    run.file = open_output_path(name);
    if (!run.file) return;
    // RAW output gets no header, so whoever reads it must know the size already.
    if (tile_format == 1) std::fprintf(run.file, "P6\n# PPM file created by Quixoran\n%d %d\n255\n", static_cast<int>(W), static_cast<int>(H));
    // GL's default pads each line to a multiple of 4 bytes: a tile 101 pixels wide has 303 bytes a
    // line and would be read as 304, skewing the copy and overrunning the tile buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    bool interrupted = false, write_failed = false;
    int k = 0, more = 1;
    const size_t row_stride = static_cast<size_t>(W) * 3, tile_stride = static_cast<size_t>(tile_width) * 3;
    do {
        if (check_user_interrupt()) {
            print_text("\n\n *** imtile aborted!\n     Incomplete image data written.\n\n");
            interrupted = true;
            break;
        }
        matrices_stale = 1;
        trBeginTile(tr);
        // The column, and the tile's size below, are taken before trEndTile, which moves the
        // context on to the next tile.
        int c = trQuery(tr, TR_CURRENT_COLUMN);
        if (script_mode) read_script_file(script.c_str());
        else draw_tile_scene();
        int tile_w = tr->CurrentTileWidth, tile_h = tr->CurrentTileHeight;
        more = trEndTile(tr);
        print_formatted_int("%d \t", k++);
        // With 800-pixel tiles in two columns, line r of the second tile goes to byte r * 4800 +
        // 2400 of the row buffer.
        for (int r = 0; r < tile_h; r++)
            std::memcpy(run.row_buffer + r * row_stride + static_cast<size_t>(c) * tile_stride,
                        run.tile_buffer + r * tile_stride, static_cast<size_t>(tile_w) * 3);
        // Only the last column completes the lines. They are written from the highest down because
        // GL reads the bottom line first and the file wants the top one first.
        if (c == tr->Columns - 1)
            for (int r = tile_h - 1; r >= 0 && !write_failed; r--)
                write_failed = std::fwrite(run.row_buffer + r * row_stride, 1, row_stride, run.file) != row_stride;
    } while (more && !write_failed);
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixd(saved_projection);
    glMatrixMode(GL_MODELVIEW);
    // Left early after a tile began: its viewport is still in force. Before the first tile none
    // was saved, and the view's own is still there.
    if (k > 0 && tr->CurrentTile >= 0)
        glViewport(tr->ViewportSave[0], tr->ViewportSave[1], tr->ViewportSave[2], tr->ViewportSave[3]);
    // An interrupted run also finishes its file, with the rows written so far; only a failed write
    // passes false.
    bool written = finish_output(run.file, !write_failed);
    // Cleared so that the destructor does not discard a file already dealt with.
    run.file = nullptr;
    if (write_failed) report_formatted_string("!could not write image file `%s'", name.c_str());
    if (!written) return;
    if (interrupted) return;
    print_format("\n%s image written to file `%s', size %dx%d pixels.\n", tile_format == 4 ? "RAW" : "PPM", name.c_str(),
                 static_cast<int>(W), static_cast<int>(H));
    redisplay_view_window();
    matrices_stale = 1;
    params.dirty = 1;
}

static int imtile_command(char argv[][kWordSize], int* ints, double*, unsigned char*, int argc) {
    // Needs exactly two words: `imtile maxdimen' alone renders an image of that name.
    if (argc == 2 && std::strcmp(argv[1], "maxdimen") == 0) {
        max_image_dimension = ints[1];
        print_formatted_int("maximum image dimension set to %d\n", max_image_dimension);
        return 1;
    }
    // The backdrop keeps the corners of the whole view while the tile viewports come and go.
    compute_backdrop_v();
    backdrop_follows_viewport = 0;
    render_tiled_image(argument_word(argv, 1, argc), ints[1], ints[2], ints[3], ints[4], argc);
    // TileRun does not put this back, so it is done here, where every return of the run arrives.
    backdrop_follows_viewport = 1;
    return 1;
}

void register_tiled_image_commands() { register_command("imtile", imtile_command); }
