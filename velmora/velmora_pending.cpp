// Entries whose owners are being written; each owner removes its lines here when it lands.
#include "core/output.h"
#include "velmora/knot_distances.h"
#include "velmora/reaction_paths.h"

bool find_lzwe_distance_file() { return false; }
bool find_distance_file() { return false; }
bool find_distance_one_knots() { return false; }
void path_to_unknot() { report_message("!knot distances are not built yet"); }
void remember_3d_path(int, int, int, int) {}
void rerun_remembered_path(int) {}
void find_reaction_pathway(int, int, int, int) { report_message("!reaction paths are not built yet"); }
void read_reaction_path_children(int, const char*) {}
