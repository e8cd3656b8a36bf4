// The cross-section table of the tube mesher and the xsection command (init, install, print,
// list, use, get). The store lives only in memory.
#include "mesh/cross_sections.h"

#include <cstdlib>
#include <cstring>
#include <map>

#include "core/closed_world.h"
#include "core/command.h"
#include "core/output.h"
#include "core/parameters.h"
#include "model/component_commands.h"
#include "model/filament.h"
#include "model/knot.h"
#include "model/knot_arrays.h"
#include "mesh/tube_settings.h"

namespace {

// Profile points by name. Every name here also has an entry in cross_section_triangles, possibly
// an empty list, because xsectInstall writes both maps and init clears both; the lookups below
// test this map only and then index the other without a check.
std::map<std::string, std::vector<Vec3>> cross_section_points;  // std::string compares byte-wise
std::map<std::string, std::vector<int>> cross_section_triangles;
// Number for the next automatic name. It advances only when an unnamed install succeeds.
int cross_section_counter = 0;

// ", %d triangle[s]" for three or more indices.
std::string triangle_suffix(size_t indices) {
    // Integer division drops an incomplete triple: 5 indices count as 1 triangle, and 2 give the
    // empty suffix.
    size_t t = indices / 3;
    if (t < 1) return "";
    return ", " + std::to_string(t) + " triangle" + (t >= 2 ? "s" : "");
}

void report_name_too_long(const char* name) {
    report_format("!name `%s' longer than maximum length allowed (%d)", name, kCrossSectionNameMax);
}

// Turns the current knot into a profile, one point per bead. Everything is checked before anything
// is stored, so a refused install leaves the store and the counter as they were. argc leaves out
// the command word: for "xsect install tri 0 1 2" it is 5 and the name is argv[2].
int install(char argv[][kWordSize], int* ints, unsigned char* types, int argc) {
    int n = knot.bead_count;
    if (n < 3) return report_message("!too few beads"), 1;
    // The same limit sizes the shared rings, which have room for one more entry than this.
    if (n > tube_limits.around) return report_message("!too many beads"), 1;
    if (knot.component_count != 1) return report_message("!must have one component"), 1;
    if (!knot.component_table[0].closed) return report_message("!component must be closed"), 1;
    std::string name;
    bool automatic = argc < 2;
    if (automatic) {
        name = "xsect" + std::to_string(cross_section_counter);
    } else {
        name = argv[2];
        if (name.size() > static_cast<size_t>(kCrossSectionNameMax)) return report_name_too_long(argv[2]), 1;
    }
    std::vector<int> indices;
    // With no name argc is 1 and count is -1, so both the multiple-of-three test and the loop are
    // skipped.
    int count = argc - 2;
    if (count > 0 && count % 3 != 0) return report_message("!number of indices must be a multiple of three"), 1;
    for (int k = 0; k < count; k++) {
        // types and ints start at the first argument while argv starts at the command word, hence
        // k + 2 beside k + 3 for the same word.
        int v = (types[k + 2] & ARG_INT) ? ints[k + 2] : std::atoi(argv[k + 3]);
        // Indices are zero-based positions in the profile: with 4 beads, 0 to 3 pass and 4 is
        // refused.
        if (v < 0 || v > n - 1) {
            report_format("!illegal value of %d for index, must be from 0 to %d\n", v, n - 1);
            return 1;
        }
        indices.push_back(v);
    }
    // Only a new name is put to the closed-world check; reinstalling an existing one keeps the
    // number of entries the same. The sizes passed count name characters, points and indices, not
    // the overhead of the maps.
    if (!cross_section_points.count(name)) {
        double bytes = 0;
        for (const auto& e : cross_section_points)
            bytes += e.first.size() + e.second.size() * sizeof(Vec3) + cross_section_triangles[e.first].size() * sizeof(int);
        if (!closed_world_may_keep("xsection install", cross_section_points.size(), bytes, 1,
                                   name.size() + n * sizeof(Vec3) + indices.size() * sizeof(int)))
            return 1;
    }
    std::vector<Vec3> points;
    const ComponentRecord& c = knot.component_table[0];
    for (int b = c.first_bead; b <= c.last_bead; b++) points.push_back(knot.bead_positions[b]);
    if (automatic) cross_section_counter++;
    xsectInstall(name, points, indices);
    return 1;
}

void print_section(const char* name) {
    auto it = cross_section_points.find(name);
    if (it == cross_section_points.end()) {
        report_format("!xsect `%s' not found\n", name);
        return;
    }
    int i = 0;
    for (const Vec3& p : it->second) print_format("%d: %f %f %f\n", i++, p.x, p.y, p.z);
    const std::vector<int>& t = cross_section_triangles[name];
    if (t.empty()) return;
    std::string line = "triangle info: ";
    for (int v : t) line += " " + std::to_string(v);
    print_text((line + "\n").c_str());
}

// Records the name in the component without looking it up, so it need not be installed at this
// moment.
int use(char argv[][kWordSize], int* ints, unsigned char* types, int argc) {
    if (argc < 3) {
        print_text("Usage: xsect use XSECT_NAME COMPONENT\n");
        print_text("       COMPONENT can be the name or the number\n");
        return 1;
    }
    int c = -1;
    // The component word is argv[3], whose type and value sit at position 2. A word that is not an
    // integer is looked up as a component name.
    if (types[2] & ARG_INT) {
        c = ints[2];
    } else if (find_component_by_name(argv[3], &c) == 0) {
        return 1;
    }
    if (c < 0 || c >= knot.component_count) return report_format("!bad value of %d for component number", c), 1;
    // The field holds 8 characters: a longer name could never be installed, so it is refused.
    if (std::strlen(argv[2]) > static_cast<size_t>(kCrossSectionNameMax)) return report_name_too_long(argv[2]), 1;
    std::strncpy(knot.component_table[c].cross_section, argv[2], sizeof knot.component_table[c].cross_section - 1);
    // strncpy writes no terminator when the name fills all the places it may copy, as one of 8
    // characters does.
    knot.component_table[c].cross_section[sizeof knot.component_table[c].cross_section - 1] = '\0';
    params.dirty = 1;
    return 1;
}

// Replaces the current knot by one closed component through the profile's points; false when absent.
bool xsectCopyToArena(const std::string& name) {
    auto it = cross_section_points.find(name);
    if (it == cross_section_points.end()) return false;
    Knot k;
    k.filaments.push_back(Filament(it->second, 1));
    // True means only that the name was found. A failed copy returns it too, so the caller does
    // not report the profile as missing.
    if (!k.copyToGlobalKnot()) return true;
    knot_changed();
    params.dirty = 1;
    return true;
}

int xsection_command(char argv[][kWordSize], int* ints, double*, unsigned char* types, int argc) {
    const char* w = argc >= 1 ? argv[1] : "";
    size_t len = std::strlen(w);
    // Accepts any abbreviation, and the first keyword tested wins: "i" and "in" mean init, which
    // empties the store, while install needs at least "ins". Without the length test an empty word
    // would match init as well.
    auto is = [&](const char* keyword) { return len > 0 && std::strncmp(keyword, w, len) == 0; };
    if (is("init")) {
        // Components keep the section names that use gave them; only the store and the numbering
        // start again.
        cross_section_points.clear();
        cross_section_triangles.clear();
        cross_section_counter = 0;
    } else if (is("install")) {
        install(argv, ints, types, argc);
    } else if (is("print")) {
        if (argc >= 2) print_section(argv[2]);
    } else if (is("list")) {
        // The map's byte order decides the listing: capitals come before small letters, and
        // xsect10 before xsect2.
        for (const auto& e : cross_section_points)
            print_format("%s: %d points%s\n", e.first.c_str(), static_cast<int>(e.second.size()),
                         triangle_suffix(cross_section_triangles[e.first].size()).c_str());
    } else if (is("use")) {
        use(argv, ints, types, argc);
    } else if (is("get")) {
        if (argc < 2) print_text("Usage: xsect get XSECT_NAME\n");
        else if (!xsectCopyToArena(argv[2])) report_format("!xsect `%s' not found", argv[2]);
    } else {
        report_format("!unknown option `%s', use one of: init install list use get", w);
    }
    return 1;
}

}  // namespace

// Checks neither the name's length nor the index range; install does that before calling.
void xsectInstall(const std::string& name, const std::vector<Vec3>& points, const std::vector<int>& indices) {
    cross_section_points[name] = points;
    // Written even when the list is empty, so that replacing a profile also drops the triangles of
    // the old one, whose indices may not fit the new points.
    cross_section_triangles[name] = indices;
    print_format("xsection `%s' installed with %d points%s\n", name.c_str(), static_cast<int>(points.size()),
                 triangle_suffix(indices.size()).c_str());
}

bool xsectGet(const std::string& name, std::vector<Vec3>* points, std::vector<int>* indices) {
    auto it = cross_section_points.find(name);
    if (it == cross_section_points.end()) return false;
    // Either output may be null when the caller wants only the other.
    if (points) *points = it->second;
    if (indices) *indices = cross_section_triangles[name];
    return true;
}

void register_cross_section_commands() { register_command("xsection,xsect", xsection_command, kOpenInClosedWorld); }
