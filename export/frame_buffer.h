// Reading the view window's pixels back from GL for the image writers and the screen textures.
#pragma once

// The view window's frame buffer `buffer` (GL_FRONT, GL_BACK, ...) read in the GL pixel `format`
// with rows packed tight, into a new std::malloc buffer of four bytes a pixel. A width or height
// below 1 or beyond the window becomes the window's. Null and "can't get memory for buffer" when
// no memory is to be had.
unsigned char* read_frame_buffer(int* width, int* height, unsigned buffer, unsigned format);
