// The GL drawer of the lattice sites (occupied and empty) inside the display box.
#pragma once

void draw_lattice_sites();
