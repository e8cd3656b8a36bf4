// Owns the one read of the view window's frame buffer; it makes the view window current first.
#include "export/frame_buffer.h"

#include <GL/gl.h>
#include <cstdlib>

#include "core/output.h"
#include "ui/windows.h"

// Width and height are in-out: the caller must take the row length from the values left there, and
// release the result with std::free.
unsigned char* read_frame_buffer(int* width, int* height, unsigned buffer, unsigned format) {
    select_view_window();
    const WindowRecord& view = window_table[VIEW_WINDOW];
    if (*width < 1 || *width > view.width) *width = view.width;
    if (*height < 1 || *height > view.height) *height = view.height;
    if (*width < 1 || *height < 1) {
        report_message("!can't read the frame buffer of a closed view window");
        return nullptr;
    }
    // The cast comes first so the product is formed in size_t, not int.
    unsigned char* pixels = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(*width) * *height * 4));
    if (!pixels) {
        report_message("can't get memory for buffer");
        return nullptr;
    }
    // GL's default alignment of 4 would pad rows: 5 pixels of 3 bytes would take 16 bytes, not 15.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(buffer);
    // GL returns the bottom row first.
    glReadPixels(0, 0, *width, *height, format, GL_UNSIGNED_BYTE, pixels);
    return pixels;
}
