// What the lattice command's obstacle and read-out sub-commands ask of the layers above (placed
// objects, images, colours) and of the strand-passage tools: a small table filled at start-up. An
// empty slot makes its sub-command say that the service is not available.
#pragma once
#include "core/vec.h"
#include "lattice/clk_engine.h"

struct ClkServiceHooks {
    // Writes placed object id into the n-cube byte grid (value 1 filled, else as an outline) at
    // the engine's offset; reports its own failures. 1 when it wrote.
    int (*rasterise_object)(int id, int fill, unsigned char* grid, int n, const ClkEngine* engine) = nullptr;
    // RGB bytes of a raw PPM or PGM file, three a pixel, rows from the top (std::malloc'd, the
    // caller frees it), or null after a message.
    unsigned char* (*load_ppm_pgm)(const char* name, int* width, int* height) = nullptr;
    // A colour specification (name or numbers) as r, g, b in 0 .. 1; 0 when it is not one.
    int (*colour_spec_to_rgb)(char* spec, double rgb[3]) = nullptr;
    // The engine's edges as comma-separated records into the named file; 1 when written.
    int (*write_edge_csv)(const ClkEngine* engine, const char* file) = nullptr;
};
extern ClkServiceHooks clk_service_hooks;
