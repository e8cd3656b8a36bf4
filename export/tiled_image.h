// Tiled rendering of images larger than the window (the imtile command) and the scene one tile
// draws. tiling_active is read by the text overlay, which draws nothing while tiles are drawn.
#pragma once
#include <string>

extern int tiling_active;

// columns, rows, tile width and height as imtile's words 2 to 5; count is the number of words
// after the command word.
void register_tiled_image_commands();
