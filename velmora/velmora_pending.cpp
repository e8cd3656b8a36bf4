// Entries whose owners are being written; each owner removes its lines here when it lands.
#include "core/output.h"
#include "velmora/conway_fractions.h"
#include "velmora/knot_distances.h"
#include "velmora/reaction_paths.h"
#include "velmora/tangle_zoo.h"

std::vector<std::pair<int, int>> tzoo_fraction_list(int, int, bool& ok) { ok = false; return {}; }
std::string tzoo_error_message() { return "the tangle zoo is not built yet"; }
int read_conway_fraction_table() { return 0; }
std::string fraction_name(int, int) { return ""; }
void velmora_load_zoo(int) { report_message("!zoos are not built yet"); }
void page_zoo(int) {}
void set_zoo_kind() {}
void build_knot_from_conway_fraction(int, int) {}
void build_tangle_zoo_knot(int, int) {}
void step_distance_one_zoo(int) {}
