// The wiring of the renderer's image hooks: the scenery layer's image readers and the export
// layer's frame-buffer read; and the scenery's named blocks in the scene drawing.
#include "app/wiring.h"

#include "export/image_files.h"
#include "render/scene/image_hooks.h"
#include "render/scene/scene_passes.h"
#include "scenery/blocks.h"
#include "scenery/image_readers.h"
#include "ui/windows/windows.h"

// The screen textures read the view window, whichever window is current.
static unsigned char* read_frame_buffer_of_view(int* width, int* height, unsigned buffer, unsigned format) {
    select_view_window();
    return read_frame_buffer(width, height, buffer, format);
}

// Textures take four bytes a pixel, bottom-up: the RGBA form of the PIX reader.
static unsigned char* pix_rgba(const char* name, int* width, int* height) {
    return load_pix_transparent(name, width, height, 0, 0, 0, 0);
}

void wire_image_hooks() {
    image_hooks.load_ppm_pgm = load_ppm_pgm;
    image_hooks.load_pam_with_opacity = load_pam_with_opacity;
    image_hooks.load_pix_image = pix_rgba;
    join_scene_pass("blocks", draw_blocks);
    image_hooks.read_frame_buffer = read_frame_buffer_of_view;
}
