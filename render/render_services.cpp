// The check of the drawing parameters (see render_services.h); without a snapshot it finds nothing.
#include "render/render_services.h"

void check_for_dirt() {}
