// The wiring of the lattice command's service hooks: the scenery layer's image reader (rows from
// the top) and the renderer's colour names behind the image and colour sub-commands; the scenery
// objects the obstacles and markers use; the notes; the native knot file's CUBE section owner.
#include "app/wiring.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/files.h"
#include "lattice/clk_engine.h"
#include "lattice/clk_marker_hooks.h"
#include "lattice/clk_service_hooks.h"
#include "lattice/clk_strand_passage.h"
#include "lattice/cube_sections.h"
#include "render/colour/colour.h"
#include "scenery/image_readers.h"
#include "scenery/scenery_loading.h"
#include "scenery/scenery_objects.h"
#include "ui/text/txt.h"

namespace {

// The scenery reader gives a PPM's rows bottom-up (as textures want them) and a PGM's in file
// order; the lattice reads rows from the top, so a PPM's rows are turned back.
unsigned char* ppm_pgm_rows_from_top(const char* name, int* width, int* height) {
    unsigned char* pixels = load_ppm_pgm(name, width, height);
    if (!pixels || *width < 1 || *height < 1) return pixels;
    FILE* f = nullptr;
    char magic[2] = {0, 0};
    if (open_file_on_search_path_quietly(name, "rb", &f) && f) {
        if (std::fread(magic, 1, 2, f) != 2) magic[0] = 0;
        std::fclose(f);
    }
    if (magic[0] == 'P' && magic[1] == '6') {
        const size_t row = static_cast<size_t>(*width) * 3;
        std::vector<unsigned char> swap(row);
        for (size_t top = 0, bottom = static_cast<size_t>(*height) - 1; top < bottom; top++, bottom--) {
            std::memcpy(swap.data(), pixels + top * row, row);
            std::memcpy(pixels + top * row, pixels + bottom * row, row);
            std::memcpy(pixels + bottom * row, swap.data(), row);
        }
    }
    return pixels;
}

// Fill 1 fills the object's sites, 0 clears them; the engine's offset places it.
int rasterise_scenery_into_lattice(int id, int fill, unsigned char* grid, int n, const ClkEngine* engine) {
    return rasterise_scenery_object(static_cast<uint32_t>(id), fill, grid, n, engine->offset);
}

// The markers' group and movable flag, saved for the run of a marker sub-command.
struct SavedMarkerSettings {
    int group = 0, movable = 0;
};
SavedMarkerSettings saved_marker_settings;

}  // namespace

void wire_lattice_hooks() {
    register_cube_sections();
    clk_service_hooks.load_ppm_pgm = ppm_pgm_rows_from_top;
    clk_service_hooks.colour_spec_to_rgb = colour_spec_to_rgb_array;
    clk_service_hooks.write_edge_csv = write_edge_csv;
    clk_service_hooks.rasterise_object = rasterise_scenery_into_lattice;
    clk_marker_hooks.marker_group_push = [](int group, int flag) {
        saved_marker_settings = {scenery_group, scenery_movable};
        scenery_group = group;
        scenery_movable = flag;
    };
    clk_marker_hooks.marker_group_pop = [] {
        scenery_group = saved_marker_settings.group;
        scenery_movable = saved_marker_settings.movable;
    };
    clk_marker_hooks.delete_marker_group = delete_scenery_object;
    clk_marker_hooks.add_marker_at = [](const char* name, const Vec3& at) { add_scenery_file_at(name, at); };
    clk_marker_hooks.delete_text_group = txt_delete_group;
    clk_marker_hooks.push_or_pop_text_style = txt_push_or_pop;
}
