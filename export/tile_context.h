// The tile context: the arithmetic of rendering an image larger than the window in tiles (grid,
// last-tile sizes, row order, each tile's part of the projection volume) and the GL steps around
// each tile. It knows nothing of the rest of the program.
#pragma once

struct TileContext {
    int ImageWidth, ImageHeight;
    int ImageFormat, ImageType;
    void* ImageBuffer;
    int TileWidth, TileHeight;
    int TileWidthInner, TileHeightInner;
    int TileBorder;
    int TileFormat, TileType;
    void* TileBuffer;
    unsigned char Perspective;
    double Left, Right, Bottom, Top, Near, Far;
    int RowOrder;
    int Rows, Columns;
    int CurrentTile;
    int CurrentTileWidth, CurrentTileHeight;
    int CurrentRow, CurrentColumn;
    int ViewportSave[4];
};

enum {
    TR_TILE_WIDTH = 100, TR_TILE_HEIGHT, TR_TILE_BORDER, TR_IMAGE_WIDTH, TR_IMAGE_HEIGHT, TR_ROWS, TR_COLUMNS,
    TR_CURRENT_ROW, TR_CURRENT_COLUMN, TR_CURRENT_TILE_WIDTH, TR_CURRENT_TILE_HEIGHT, TR_ROW_ORDER
};
enum { TR_TOP_TO_BOTTOM = 112, TR_BOTTOM_TO_TOP = 113 };

// Zeroed, tiles 256 x 256, row order 113, CurrentTile -1; null when memory is short. Free with free().
TileContext* trCreate();
void trTileSize(TileContext* tr, int width, int height, int border);
void trSetTileBuffer(TileContext* tr, int format, int type, void* memory);
void trSetImageSize(TileContext* tr, int width, int height);
void trSetRowOrder(TileContext* tr, int order);
int trQuery(TileContext* tr, int code);
void trSetOrtho(TileContext* tr, double left, double right, double bottom, double top, double near_value,
                double far_value);
void trSetFrustum(TileContext* tr, double left, double right, double bottom, double top, double near_value,
                  double far_value);
// ymax = near tan(fovy pi / 360) with pi as 3.14159265, xmax = ymax aspect.
void trSetPerspective(TileContext* tr, double fovy, double aspect, double near_value, double far_value);

// The GL-free half of trBeginTile: sets the grid on the first tile, the tile's row, column and
// size, and writes its sub-volume (left, right, bottom, top) into volume.
void trPlaceTile(TileContext* tr, double volume[4]);
// Viewport and projection of the next tile (the viewport is saved on the first).
void trBeginTile(TileContext* tr);
// Reads the tile into the tile buffer and advances; 1 while tiles remain, 0 after the last.
int trEndTile(TileContext* tr);
