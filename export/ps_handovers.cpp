// The PostScript methods the fragment writer hands over to: bead and cylinder drawings, and the
// older file-based method. Until they are written they say so and write nothing.
#include "core/output.h"
#include "export/ps_fragments.h"

int write_bead_cylinder_postscript(std::string&, int, double) {
    report_message("!PostScript of beads and cylinders is not available yet: draw the knot as smooth tubes");
    return 0;
}

int write_old_postscript(std::string&, const char*, const char*, double, int) {
    report_message("!the old PostScript method is not available yet");
    return 0;
}
