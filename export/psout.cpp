// Owns psout: it chooses the bead-and-cylinder, older or current method, runs the drawing passes
// into the fragment store and hands the sorted fragments to the document writer.
#include "export/psout.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "core/files.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/safe_file.h"
#include "core/strings.h"
#include "export/export_services.h"
#include "export/pdf_output.h"
#include "export/ps_bead_cylinder.h"
#include "export/ps_document.h"
#include "export/ps_fragments.h"
#include "export/ps_old_method.h"
#include "export/ps_options.h"
#include "export/ps_projection_start.h"
#include "model/draw_mode.h"
#include "model/knot_arrays.h"
#include "render/scene/draw_hooks.h"
#include "render/scene/draw_knot.h"
#include "render/scene/face_hooks.h"
#include "render/scene/frame.h"
#include "render/overlays/scene_extras.h"
#include "render/tubes/smooth_tubes.h"

// ---- the output ----

static bool old_method_wanted(const char* method) {
    return (method && method[0] && match_abbrev(method, "broken")) || broken_method_active ||
           knot_drawing_mode == 2048 || (show_flags & 0x20000u) || params.psclusters || params.psold;
}

// From this many beads the string pass checks the beads itself (see write_postscript): below it
// the check and the open beside the pass end before its runs.
constexpr int kBeadsCheckedInPass = 1 << 16;

// The fragments the last output stored: the next one takes that much room at once.
static size_t last_fragment_count = 0;

// An output given up (stopped by the interrupt, or with nothing to scale): the file is left as
// it was and the store given back.
static int give_up(FILE* f) {
    discard_output(f);
    release_fragment_store();
    return 0;
}

// The depth sort, with its console lines; false when it was stopped. The document runs it: the
// string lines' threads wake while it runs.
static bool sort_for_document() {
    PsProjection& q = ps_projection;
    print_text("sorting -- ");
    order_fragments_by_key();
    if (q.stopped) return false;
    if (params.Debug) std::printf("number of qsort comparisons is %ld.\n", q.comparisons);
    print_text("done.\nwriting PostScript ");
    return true;
}

// The string psmodes' finite check and open, beside their pass (a large knot's after it, whose
// runs checked the beads as they read them): a refused knot or a file that will not open ends the
// output with the same message and no file as before the pass (which prints nothing).
struct PsOpening {
    std::string* name;
    FILE** f;
    bool opened = false;
};

static void refuse_or_open(void* context) {
    PsOpening& o = *static_cast<PsOpening*>(context);
    // A stopped pass says only why the knot would have been refused: no file is made only to be
    // thrown away, and nothing follows the interrupt's message.
    const PsProjection& q = ps_projection;
    if ((q.beads_checked ? refuse_out_of_range_knot(q.beads_finite) : refuse_out_of_range_knot()) || q.stopped) return;
    o.opened = open_file_on_search_path(o.name->c_str(), "w", o.f) && *o.f;
    if (o.opened) print_text("finding scale factors -- ");
}

static void draw_pass(bool strings) {
    if (strings) collect_string_fragments();
    else draw_view_window();
}

// The whole output: the file name (default "psout", the extension added), the method word (a
// prefix of "broken" takes the old method), the caption of the shaded modes, the number of the
// method word and the argument count. Returns 1 when the document was written.
static int write_postscript(std::string& name, const char* method, const char* caption, double number, int argc) {
    PsProjection& q = ps_projection;
    // Found again by this output's pass, if at all.
    q.summary_extents_known = q.summary_radius_left = q.item_span_known = false;
    if (knot.bead_count == 0) {
        print_text("nothing to output\n");
        return 0;
    }
    if (knot_drawing_mode & (2 | 16)) return write_bead_cylinder_postscript(name, argc, number);
    if (old_method_wanted(method)) {
        print_text("reverting to old method for PostScript output\n");
        // The string psmodes draw lines along the beads and nothing of a spun surface: its patches
        // are drawn with psmode 0 for this output, and the user is told.
        if (knot_drawing_mode == 2048 && params.psmode >= 40 && params.psmode <= 60) {
            print_formatted_int("the spun surface is drawn with psmode 0 (psmode %d draws lines along the beads)\n",
                                params.psmode);
            const int saved_mode = params.psmode;
            params.psmode = 0;
            int written = write_old_postscript(name, method, caption, number, argc);
            params.psmode = saved_mode;
            return written;
        }
        return write_old_postscript(name, method, caption, number, argc);
    }
    // The string psmodes' pass reads only the beads and the view: the finite check and the open
    // go beside it on the command's thread (the crossings' markers, made before the pass, take
    // a knot already checked). A large knot's beads are checked by the pass's runs as they read
    // them, and the file opened after it: the check alone (1.3 ms at 500 000 beads on the
    // command's thread) took twice as long as the runs of the pass.
    const bool open_beside = params.psmode >= 40 && params.psmode <= 60 && !params.psxing;
    if (!open_beside && refuse_out_of_range_knot()) return 0;
    q.comparisons = 0;
    q.items.clear();
    q.sorted.clear();
    q.sorted_groups.clear();
    q.groups_wanted = false;
    q.bead_items = false;
    q.count = 0;
    q.capacity = 0;
    q.patch_counter = 0;
    q.current_angle = 0;
    if (argc < 1 || name.empty()) name = "psout";
    if (!ends_with_nocase(name, ps_options.extension.c_str())) name += ps_options.extension;
    FILE* f = nullptr;
    if (!open_beside && (!open_file_on_search_path(name.c_str(), "w", &f) || !f)) return 0;

    const int mode = params.psmode;
    start_ps_projection(q);
    PsOpening opening{&name, &f};
    q.pass_checks_beads = open_beside && knot.bead_count >= kBeadsCheckedInPass;
    q.beads_checked = false;
    if (open_beside && !q.pass_checks_beads) {
        q.pass_beside = refuse_or_open;
        q.pass_beside_context = &opening;
    }

    // One pass: the markers, then the fragments in drawing order, in view units, while the extent
    // is found; the lines take them to the page.
    q.stopped = false;
    q.store.clear();
    q.store.reserve(last_fragment_count);
    q.view_units = true;
    q.collecting = true;
    add_depth_markers(true);
    if (params.psxing) add_crossing_markers(true);
    q.marker_count = static_cast<long>(q.store.size());
    if (!q.string_family) {
        fix_twist_for_export(0);
        stash_draw_method(0);
        set_draw_method("postscript");
    }
    if (!open_beside) print_text("finding scale factors -- ");
    if (!q.string_family) ps_take_tube_rings(true);
    draw_pass(q.string_family);
    ps_take_tube_rings(false);
    q.collecting = false;
    if (!q.string_family) stash_draw_method(1);
    q.count = q.capacity = ps_fragment_count();
    last_fragment_count = q.store.size();
    if (q.pass_beside) {  // a pass that took no beads' items
        q.pass_beside = nullptr;
        refuse_or_open(&opening);
    }
    if (q.pass_checks_beads) {
        q.pass_checks_beads = false;
        refuse_or_open(&opening);
    }
    if (open_beside && !opening.opened) return give_up(f);  // the pass's state goes with its store
    if (q.stopped) return give_up(f);
    print_text("done  ");

    const PsOptions& o = ps_options;
    double px0, py0, px1, py1;
    if (o.phantom && std::sscanf(o.phantom, "%lf %lf %lf %lf", &px0, &py0, &px1, &py1) == 4) {
        q.xmin = px0;
        q.ymin = py0;
        q.xmax = px1;
        q.ymax = py1;
        print_std_string(format_to_string("using phantom knot with extent (%.3f, %.3f) to (%.3f, %.3f)\n", q.xmin,
                                          q.ymin, q.xmax, q.ymax));
    } else {
        if (o.phantom) report_formatted_string("!phantom extent `%s' is not four numbers, using the knot's", o.phantom);
        const double widen = (mode >= 40 && mode <= 49 ? params.sradius : params.psmargin) / 2.0;
        q.xmin -= widen;
        q.ymin -= widen;
        q.xmax += widen;
        q.ymax += widen;
    }
    if (!set_ps_projection_ranges(q)) return give_up(f);
    const int* box = o.square_bbox;
    q.s = params.psscale > 0 ? params.psscale : std::min((box[2] - box[0]) / q.xr, (box[3] - box[1]) / q.yr);
    q.xt = (box[0] + box[2]) / 2.0;
    q.yt = (box[1] + box[3]) / 2.0;
    print_text("writing raw data -- ");
    print_text("done  ");
    if (!params.pssort) print_text("\n*** NOT sorting *** -- done.\nwriting PostScript ");
    write_ps_document(f, name, method ? method : "", caption ? caption : "",
                      params.pssort ? sort_for_document : nullptr);
    if (q.stopped) return give_up(f);
    const int closed = close_file(f);
    release_fragment_store();
    if (!closed) return 0;
    if (!q.quiet) print_formatted_string("PostScript written to file `%s'.\n", name.c_str());
    return 1;
}

static int psout_command(char argv[][kWordSize], int*, double* doubles, unsigned char*, int argc) {
    std::string name = argument_word(argv, 1, argc);
    write_postscript(name, argument_word(argv, 2, argc), argument_word(argv, 3, argc), doubles[1], argc);
    return 1;
}

void register_postscript_commands() {
    register_command("psout", psout_command);
    register_command("pdfout", pdfout_command);
    register_command("psoption,psop", psoption_command);
    register_command("pspattern,pspat", pspattern_command);
}

int write_postscript_named(const char* name) {
    std::string file = name ? name : "";
    return write_postscript(file, "", "", 0, 1);
}
