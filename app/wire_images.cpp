// The wiring of the renderer's image hooks: the scenery layer's image readers and the export
// layer's frame-buffer read.
#include "app/wiring.h"

#include "export/image_files.h"
#include "render/image_hooks.h"
#include "scenery/image_readers.h"
#include "ui/windows.h"

// The screen textures read the view window, whichever window is current.
static unsigned char* read_frame_buffer_of_view(int* width, int* height, unsigned buffer, unsigned format) {
    select_view_window();
    return read_frame_buffer(width, height, buffer, format);
}

void wire_image_hooks() {
    image_hooks.load_ppm_pgm = load_ppm_pgm;
    image_hooks.load_pam_with_opacity = load_pam_with_opacity;
    image_hooks.load_pix_image = load_pix_image;
    image_hooks.read_frame_buffer = read_frame_buffer_of_view;
}
