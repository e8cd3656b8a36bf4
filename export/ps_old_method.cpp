// Owns the older PostScript method: every fragment and marker goes to a private scratch file as
// one line, the lines are ordered in the program (no shell, no outside sort) and read back into
// the data lines of the psmode. The scratch files are removed on every path out.
#include "export/ps_old_method.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/files.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/safe_file.h"
#include "core/strings.h"
#include "export/export_services.h"
#include "export/ps_document.h"
#include "export/ps_fragments.h"
#include "export/ps_modes.h"
#include "export/ps_options.h"
#include "export/ps_projection_start.h"
#include "export/spun_surface_export.h"
#include "fourd/spin_surface.h"
#include "io/knot_info.h"
#include "model/draw_mode.h"
#include "model/knot_arrays.h"
#include "render/scene/draw_hooks.h"
#include "render/scene/face_hooks.h"
#include "render/scene/frame.h"
#include "render/overlays/specials.h"

namespace {

bool patch_family() { return !ps_projection.string_family; }

void write_depth_lines(FILE* out) {
    for (int j = -10; j <= 10; j++) {
        const double key = 400.0 + 400.0 * j;
        if (patch_family()) std::fprintf(out, "%f %f 1 1 1 1 1 1 1 1 1 1 1 -1\n", key, static_cast<double>(j));
        else std::fprintf(out, "%f %f 1 1 1 1 1 1 1 -1\n", key, static_cast<double>(j));
    }
}

}  // namespace

// The four points origin + 4dw e0, origin + 4dw e1, origin - 4dw e0, origin - 4dw e1 of the spin
// plane in view units, keys -40480 .. -40360 so that they come first.
static int write_spin_plane_lines(FILE* out) {
    const SpinFrame& sf = spin_frame;
    const double w = params.p4dw;
    const Vec3* axes[2] = {&sf.e0, &sf.e1};
    for (int k = 0; k < 4; k++) {
        Vec3 p, step;
        mult_vector(&step, axes[k % 2], k < 2 ? w : -w);
        add_vector(&p, &sf.origin, &step);
        double x, y;
        ps_view_point(p, &x, &y);
        const double key = -40480.0 + 40.0 * k;
        if (patch_family()) std::fprintf(out, "%f %d 1 %f %f 1 1 1 1 1 1 1 1 -3\n", key, k, x, y);
        else std::fprintf(out, "%f %d 1 %f %f 1 1 1 1 -3\n", key, k, x, y);
    }
    return 4;
}

// The crossings of the view found by the marker code of the in-memory method, numbered from 0.
static int write_crossing_lines(FILE* out) {
    PsProjection& q = ps_projection;
    const int found = add_crossing_markers(false);
    if (found <= 0) return 0;
    q.store.assign(static_cast<size_t>(found), PsFragment{});
    q.capacity = static_cast<size_t>(found);
    q.count = 0;
    add_crossing_markers(true);
    const int written = static_cast<int>(std::min(q.count, q.capacity));
    for (int h = 0; h < written; h++) {
        const double* p = q.store[static_cast<size_t>(h)].points;
        std::fprintf(out, "%f %f %f %f %f %d %d ", q.store[static_cast<size_t>(h)].key, p[0], p[1], p[2], p[3],
                     static_cast<int>(p[4]), h);
        std::fputs(patch_family() ? "1 1 1 1 1 1 -2\n" : "1 1 -2\n", out);
    }
    q.store.clear();
    q.capacity = q.count = 0;
    return written;
}

// Every bead of a cluster (cluster number 1 or more), in view units.
static int write_cluster_lines(FILE* out) {
    if (!knot.cluster_ids || knot.cluster_count < 1) return 0;
    int lines = 0;
    const double key = 400.0 * params.psc_pos + 400.0;
    for (int b = 0; b < knot.bead_count; b++) {
        if (knot.cluster_ids[b] < 1) continue;
        double x, y;
        ps_view_point(knot.bead_positions[b], &x, &y);
        std::fprintf(out, "%f %f %f  ", key, x, y);
        std::fputs(patch_family() ? "1 1 1 1 1 1 1 1 1 1 -4\n" : "1 1 1 1 1 1 -4\n", out);
        lines++;
    }
    return lines;
}

namespace {

bool broken_wanted(const char* method) { return (method && method[0] && match_abbrev(method, "broken")) || broken_method_active; }

// One drawing of the fragments through the hooks (or the string collector, or the spun-surface
// feeder): pass 1 widens the extent, pass 2 writes the scratch lines.
void fragment_pass() {
    if (knot_drawing_mode == 2048) emit_spun_surface_postscript();
    else if (ps_projection.string_family) collect_string_fragments();
    else draw_view_window();
}

bool read_lines(const std::string& path, std::vector<std::string>* lines) {
    FILE* in = std::fopen(path.c_str(), "r");
    if (!in) return false;
    std::string line;
    char buffer[1024];
    while (std::fgets(buffer, sizeof buffer, in)) {
        line += buffer;
        if (!line.empty() && line.back() == '\n') {
            line.pop_back();
            lines->push_back(std::move(line));
            line.clear();
        }
    }
    if (!line.empty()) lines->push_back(line);
    std::fclose(in);
    return true;
}

struct OldOutput {
    std::string scratch;    // A; B is A + "B" (never made now, removed all the same)
    FILE* lines = nullptr;  // A while it is written
    FILE* out = nullptr;
    bool method_saved = false;
    ~OldOutput() {
        ps_projection.scratch = nullptr;
        ps_projection.collecting = false;
        if (lines) std::fclose(lines);
        discard_output(out);  // a PostScript file left unfinished replaces nothing
        if (method_saved) stash_draw_method(1);
        if (!scratch.empty()) remove_temporary_files(scratch.c_str());
        ps_projection.store.clear();
        ps_projection.store.shrink_to_fit();
        ps_projection.capacity = ps_projection.count = 0;
    }
};

}  // namespace

// The older method. Its page is always fitted into the 540-point square of a letter page
// (centre 306, 396), whatever the page size; the scale is s = 540 / max(xr, yr) unless psscale.
int write_old_postscript(std::string& name, const char* method, const char* caption, double, int argc) {
    PsProjection& q = ps_projection;
    OldOutput run;
    q.patch_counter = 0;
    q.comparisons = 0;
    q.current_angle = 0;
    q.store.clear();
    q.capacity = q.count = 0;
    run.scratch = make_temp_file_name();
    if (!run.scratch.empty()) run.lines = std::fopen(run.scratch.c_str(), "w");
    if (!run.lines) {
        print_text("Directory may not be writable.\n");
        return 0;
    }
    const int mode = params.psmode;
    if (argc < 1 || name.empty()) name = "psout";
    if (!ends_with_nocase(name, ps_options.extension.c_str())) name += ps_options.extension;
    start_ps_projection(q);

    // The spun surface is made for the current beads first, as the other spun-surface writers do.
    if (knot_drawing_mode == 2048 && (!spin_state.spun_ready || knot.bead_count != spin_records_bead_count()))
        spin_knot();
    if (!q.string_family) {
        fix_twist_for_export(0);
        stash_draw_method(0);
        run.method_saved = true;
        if (broken_wanted(method)) {
            print_text("Drawing as a broken surface.\n");
            set_draw_method("broken-postscript");
        } else {
            set_draw_method("postscript");
        }
    }
    q.collecting = false;
    const PsOptions& o = ps_options;
    double px0, py0, px1, py1;
    if (o.phantom && std::sscanf(o.phantom, "%lf %lf %lf %lf", &px0, &py0, &px1, &py1) == 4) {
        q.xmin = px0;
        q.ymin = py0;
        q.xmax = px1;
        q.ymax = py1;
        print_std_string(format_to_string("Using phantom knot with extent (%.3f, %.3f) to (%.3f, %.3f).\n", q.xmin,
                                          q.ymin, q.xmax, q.ymax));
    } else {
        print_text("Finding scale factors -- ");
        fragment_pass();
        print_text("Done.  ");
        const double widen = (mode >= 40 && mode <= 49 ? params.cyl_rad : params.psmargin) / 2.0;
        q.xmin -= widen;
        q.ymin -= widen;
        q.xmax += widen;
        q.ymax += widen;
    }
    if (!set_ps_projection_ranges(q)) return 0;
    q.s = params.psscale > 0 ? params.psscale : std::min(540.0 / q.xr, 540.0 / q.yr);
    q.xt = 306;
    q.yt = 396;

    print_text("Writing raw data -- ");
    q.collecting = true;
    write_depth_lines(run.lines);
    if (show_flags & 0x20000u) write_spin_plane_lines(run.lines);
    if (params.psxing) {
        q.stopped = false;
        write_crossing_lines(run.lines);
        if (q.stopped) return 0;  // the crossing search was stopped, after its message: no file
    }
    if (params.psclusters) write_cluster_lines(run.lines);
    q.scratch = run.lines;
    fragment_pass();
    q.scratch = nullptr;
    q.collecting = false;
    print_text("Done.  ");
    if (run.method_saved) {
        stash_draw_method(1);
        run.method_saved = false;
    }
    const bool written = close_scratch_file(run.lines);
    run.lines = nullptr;
    if (!written) return 0;
    if (!open_file_on_search_path(name.c_str(), "w", &run.out) || !run.out) return 0;

    std::vector<std::string> lines;
    if (params.pssort) print_text("Sorting -- ");
    else print_text("\n*** NOT sorting *** -- ");
    if (!read_lines(run.scratch, &lines)) {
        report_message("!Can't open scratch file #2!");
        return 0;
    }
    order_scratch_lines(lines, params.pssort != 0);

    print_text("Done.\nWriting PostScript ");
    FILE* f = run.out;
    ps_page_bounding_box(&q.llx, &q.lly, &q.urx, &q.ury);
    int box[4];
    ps_header_box(q, box);
    const int given_mode = params.psmode;
    write_ps_prologue(name, method ? method : "", caption ? caption : "", f, box);
    write_ps_transform(f);
    if (params.psxing)
        std::fprintf(f, "%% Change the following definition if you want to draw the       crossings.\n\n"
                        "/crossing {pop pop pop pop pop} def\n\n");
    if (params.psclusters)
        std::fprintf(f, "%% Change the following definition if you want to draw the       clusters.\n\n"
                        "      /ClusterMark {pop pop} def\n/ClusterRadius %f def\n\n",
                     params.cluster_radius);
    const TableNameLabel& label = table_name_label;
    if (label.shown) {
        print_text("\n");
        if (label.nmsp) print_formatted_int("                %d\n", label.nmsp);
        print_formatted_int("Writing knot %3d\n", label.nmnum);
        print_formatted_int("                %d\n\n", label.nmsb);
        report_message("!option has been removed");
    }
    std::fprintf(f, "%% End definitions\n\n");
    if (params.pszinfo) std::fprintf(f, "\n%% End mergeinclude\n\n");
    std::fprintf(f, "\n\ngsave\n\n%% Begin data\n\n");

    // The lines were written with the psmode given (a texture that fails to load switches the
    // parameter to 1 only for the procedures and data lines).
    const bool patch = !q.string_family;
    q.store.reserve(lines.size());
    int patches = 0;
    for (const std::string& line : lines) {
        PsFragment fragment;
        if (!parse_scratch_line(line, patch, mode, &fragment)) continue;
        if (fragment.component >= 0) patches++;
        q.store.push_back(fragment);
    }
    lines.clear();
    lines.shrink_to_fit();
    q.count = q.capacity = q.store.size();
    if (patch && patches == 0) report_message("no patches to output");
    else if (patch) write_patch_data(f);
    else write_string_data(f);
    if (given_mode >= 100) params.psmode = given_mode;

    std::fprintf(f, "%% End data\n\n");
    std::fprintf(f, params.badEPSF ? "\n\n%% showpage\n\n" : "\n\nshowpage\n\n");
    std::fprintf(f, "\n\ngrestore\n\n");
    print_text("Done.\n");
    const bool closed = close_file(f) != 0;
    run.out = nullptr;
    if (!closed) return 0;
    if (!q.quiet) print_formatted_string("PostScript written to file `%s'.\n", name.c_str());
    return 1;
}
