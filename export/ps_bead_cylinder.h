// The bead-and-cylinder PostScript method (export/ps_bead_cylinder.cpp), for the drawing modes
// that show beads and cylinders instead of tubes.
#pragma once
#include <string>

int write_bead_cylinder_postscript(std::string& name, int argc, double number);
