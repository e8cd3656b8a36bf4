// The renderer's table of image readers and the frame-buffer read, and its calls that say when a
// reader is missing.
#include "render/scene/image_hooks.h"

#include "core/output.h"

ImageHooks image_hooks = {};

// Returning a null image pointer lets the readers below use this call as the other arm of their
// conditional, so a missing hook takes the same path as a reader that failed. Width and height are
// left untouched.
static unsigned char* missing(const char* what) {
    report_formatted_string("!no reader for %s images", what);
    return nullptr;
}

unsigned char* read_ppm_pgm_image(const char* name, int* width, int* height) {
    return image_hooks.load_ppm_pgm ? image_hooks.load_ppm_pgm(name, width, height) : missing("PPM");
}

unsigned char* read_pam_image(const char* name, int* width, int* height, double opacity) {
    return image_hooks.load_pam_with_opacity ? image_hooks.load_pam_with_opacity(name, width, height, opacity)
                                             : missing("PAM");
}

unsigned char* read_pix_image(const char* name, int* width, int* height) {
    return image_hooks.load_pix_image ? image_hooks.load_pix_image(name, width, height) : missing("PIX");
}

// Doesn't go through missing(), whose wording is for image files. Without the hook the size
// pointers are not written, so test the result before using them.
unsigned char* read_view_frame_buffer(int* width, int* height, unsigned buffer, unsigned format) {
    if (!image_hooks.read_frame_buffer) {
        report_message("!can't read the frame buffer");
        return nullptr;
    }
    return image_hooks.read_frame_buffer(width, height, buffer, format);
}
