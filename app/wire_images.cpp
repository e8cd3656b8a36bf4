// The wiring of the renderer's image hooks: the scenery layer's image readers and the export
// layer's frame-buffer read.
#include "app/wiring.h"

#include "export/frame_buffer.h"
#include "render/image_hooks.h"
#include "scenery/image_readers.h"

void wire_image_hooks() {
    image_hooks.load_ppm_pgm = load_ppm_pgm;
    image_hooks.load_pam_with_opacity = load_pam_with_opacity;
    image_hooks.load_pix_image = load_pix_image;
    image_hooks.read_frame_buffer = read_frame_buffer;
}
