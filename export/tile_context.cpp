// The tile context's operations. Assertions guard wrong calls only; the imtile command checks its
// values first and never reaches them.
#include "export/tile_context.h"

#include <GL/gl.h>
#include <cassert>
#include <cmath>
#include <cstdlib>

// Splits an image too large for the window into a grid of tiles and gives each tile its own
// viewport and its slice of the projection volume. A caller sets tile size, image size and volume
// in any order, then repeats trBeginTile, its own drawing and trEndTile until trEndTile returns 0.
// CurrentTile steers that loop: the size setters put it at 0 through setup_grid, trEndTile counts
// it up and leaves -1 after the last tile, so the next trBeginTile starts the image afresh. The
// tile buffer belongs to the caller and is not freed here.
TileContext* trCreate() {
    TileContext* tr = static_cast<TileContext*>(std::calloc(1, sizeof(TileContext)));
    if (!tr) return nullptr;
    tr->TileWidth = 256;
    tr->TileHeight = 256;
    tr->TileWidthInner = 256;
    tr->TileHeightInner = 256;
    tr->RowOrder = TR_BOTTOM_TO_TOP;
    tr->CurrentTile = -1;
    return tr;
}

// The number of tiles that cover the image in each direction.
static void setup_grid(TileContext* tr) {
    if (tr->TileWidthInner < 1 || tr->TileHeightInner < 1) return;
    // Rounds up so that a part tile at the edge counts: width 600 with inner width 256 gives (600
    // + 255) / 256 = 3 columns.
    tr->Columns = (tr->ImageWidth + tr->TileWidthInner - 1) / tr->TileWidthInner;
    tr->Rows = (tr->ImageHeight + tr->TileHeightInner - 1) / tr->TileHeightInner;
    // A size change in mid-image therefore starts again at the first tile.
    tr->CurrentTile = 0;
    assert(tr->Columns >= 0 && tr->Rows >= 0);
}

void trTileSize(TileContext* tr, int width, int height, int border) {
    if (!tr) return;
    assert(border >= 0 && width >= 1 && height >= 1 && width >= 2 * border && height >= 2 * border);
    tr->TileBorder = border;
    tr->TileWidth = width;
    tr->TileHeight = height;
    // The border is drawn but not kept: 256 with a border of 8 leaves 240 pixels of image per
    // tile.
    tr->TileWidthInner = width - 2 * border;
    tr->TileHeightInner = height - 2 * border;
    setup_grid(tr);
}

// trEndTile reads the full inner tile size even for a part tile at the edge, so memory must hold
// TileWidthInner x TileHeightInner pixels in this format, plus the row padding of the caller's
// pack alignment.
void trSetTileBuffer(TileContext* tr, int format, int type, void* memory) {
    if (!tr) return;
    tr->TileFormat = format;
    tr->TileType = type;
    tr->TileBuffer = memory;
}

void trSetImageSize(TileContext* tr, int width, int height) {
    if (!tr) return;
    tr->ImageWidth = width;
    tr->ImageHeight = height;
    setup_grid(tr);
}

void trSetRowOrder(TileContext* tr, int order) {
    if (!tr) return;
    // Other values are ignored and the earlier order stays.
    if (order == TR_TOP_TO_BOTTOM || order == TR_BOTTOM_TO_TOP) tr->RowOrder = order;
}

int trQuery(TileContext* tr, int code) {
    if (!tr) return 0;
    switch (code) {
        case TR_TILE_WIDTH: return tr->TileWidth;
        case TR_TILE_HEIGHT: return tr->TileHeight;
        case TR_TILE_BORDER: return tr->TileBorder;
        case TR_IMAGE_WIDTH: return tr->ImageWidth;
        case TR_IMAGE_HEIGHT: return tr->ImageHeight;
        case TR_ROWS: return tr->Rows;
        case TR_COLUMNS: return tr->Columns;
        // Gives -1 once trEndTile has finished the image, so the last tile's row or column must be
        // asked for before that call.
        case TR_CURRENT_ROW: return tr->CurrentTile < 0 ? -1 : tr->CurrentRow;
        case TR_CURRENT_COLUMN: return tr->CurrentTile < 0 ? -1 : tr->CurrentColumn;
        case TR_CURRENT_TILE_WIDTH: return tr->CurrentTileWidth;
        case TR_CURRENT_TILE_HEIGHT: return tr->CurrentTileHeight;
        case TR_ROW_ORDER: return tr->RowOrder;
        default: return 0;
    }
}

static void set_volume(TileContext* tr, unsigned char perspective, double left, double right, double bottom,
                       double top, double near_value, double far_value) {
    if (!tr) return;
    tr->Perspective = perspective;
    tr->Left = left;
    tr->Right = right;
    tr->Bottom = bottom;
    tr->Top = top;
    tr->Near = near_value;
    tr->Far = far_value;
}

void trSetOrtho(TileContext* tr, double l, double r, double b, double t, double n, double f) {
    set_volume(tr, 0, l, r, b, t, n, f);
}

void trSetFrustum(TileContext* tr, double l, double r, double b, double t, double n, double f) {
    set_volume(tr, 1, l, r, b, t, n, f);
}

void trSetPerspective(TileContext* tr, double fovy, double aspect, double near_value, double far_value) {
    // fovy is the full vertical angle in degrees; dividing by 360 halves it on the way to radians.
    // With fovy 90, near 1 and aspect 2, ymax is about 1 and xmax about 2.
    double ymax = near_value * std::tan(fovy * 3.14159265 / 360.0);
    double xmax = ymax * aspect;
    trSetFrustum(tr, -xmax, xmax, -ymax, ymax, near_value, far_value);
}

void trPlaceTile(TileContext* tr, double volume[4]) {
    if (!tr) return;
    // Also turns the -1 of a finished image into 0 before the divisions below.
    if (tr->CurrentTile <= 0) setup_grid(tr);
    // Row order 112 puts the top row of tiles first; GL rows count from the bottom.
    if (tr->RowOrder == TR_TOP_TO_BOTTOM) tr->CurrentRow = tr->Rows - 1 - tr->CurrentTile / tr->Columns;
    else tr->CurrentRow = tr->CurrentTile / tr->Columns;
    tr->CurrentColumn = tr->CurrentTile % tr->Columns;
    assert(tr->CurrentRow < tr->Rows && tr->CurrentColumn < tr->Columns);
    int border = tr->TileBorder;
    // The last row and column get what is left: 600 pixels with inner size 256 and no border leave
    // 600 - 512 = 88.
    int h = tr->CurrentRow == tr->Rows - 1 ? tr->ImageHeight - (tr->Rows - 1) * tr->TileHeightInner + 2 * border
                                          : tr->TileHeight;
    int w = tr->CurrentColumn == tr->Columns - 1
                ? tr->ImageWidth - (tr->Columns - 1) * tr->TileWidthInner + 2 * border
                : tr->TileWidth;
    tr->CurrentTileWidth = w;
    tr->CurrentTileHeight = h;
    // The border reaches outside the tile's own share, hence the subtraction. For width 600, inner
    // width 256, no border and a volume from -1 to 1, column 2 starts at -1 + 2 * 512 / 600 =
    // 0.707 and its 88 pixels end at 1.
    double left = tr->Left + (tr->Right - tr->Left) * (tr->CurrentColumn * tr->TileWidthInner - border) / tr->ImageWidth;
    double right = left + (tr->Right - tr->Left) * w / tr->ImageWidth;
    double bottom = tr->Bottom + (tr->Top - tr->Bottom) * (tr->CurrentRow * tr->TileHeightInner - border) / tr->ImageHeight;
    double top = bottom + (tr->Top - tr->Bottom) * h / tr->ImageHeight;
    volume[0] = left;
    volume[1] = right;
    volume[2] = bottom;
    volume[3] = top;
}

void trBeginTile(TileContext* tr) {
    if (!tr) return;
    // Saved on the first tile only, since later ones would find the previous tile's viewport here.
    if (tr->CurrentTile <= 0) glGetIntegerv(GL_VIEWPORT, tr->ViewportSave);
    double v[4];
    trPlaceTile(tr, v);
    glViewport(0, 0, tr->CurrentTileWidth, tr->CurrentTileHeight);
    GLint mode;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    // The matrix mode is put back below, but the projection stays the tile's; a caller that wants
    // its own back must save it first.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    if (tr->Perspective) glFrustum(v[0], v[1], v[2], v[3], tr->Near, tr->Far);
    else glOrtho(v[0], v[1], v[2], v[3], tr->Near, tr->Far);
    glMatrixMode(static_cast<GLenum>(mode));
}

int trEndTile(TileContext* tr) {
    if (!tr) return 0;
    assert(tr->CurrentTile >= 0);
    glFinish();
    GLint row_length, skip_rows, skip_pixels;
    glGetIntegerv(GL_PACK_ROW_LENGTH, &row_length);
    glGetIntegerv(GL_PACK_SKIP_ROWS, &skip_rows);
    glGetIntegerv(GL_PACK_SKIP_PIXELS, &skip_pixels);
    // Without a buffer nothing is read, but the tile still counts.
    if (tr->TileBuffer) {
        int border = tr->TileBorder;
        glReadPixels(border, border, tr->TileWidthInner, tr->TileHeightInner, static_cast<GLenum>(tr->TileFormat),
                     static_cast<GLenum>(tr->TileType), tr->TileBuffer);
    }
    glPixelStorei(GL_PACK_ROW_LENGTH, row_length);
    glPixelStorei(GL_PACK_SKIP_ROWS, skip_rows);
    glPixelStorei(GL_PACK_SKIP_PIXELS, skip_pixels);
    tr->CurrentTile++;
    if (tr->CurrentTile < tr->Rows * tr->Columns) return 1;
    glViewport(tr->ViewportSave[0], tr->ViewportSave[1], tr->ViewportSave[2], tr->ViewportSave[3]);
    tr->CurrentTile = -1;
    return 0;
}
