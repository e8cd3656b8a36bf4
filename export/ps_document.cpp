// Writes the EPS document in its fixed section order once the fragments are sorted. Every text
// that comes from outside (file name, knot name, caption) is escaped before it reaches the file,
// so no name can end a comment line or a string and add operators. Knot points (outlines,
// background paths, the centre of mass) are written in view units, so they lie under the picture
// however the view is turned.
#include "export/ps_document.h"

#include <algorithm>
#include <cmath>

#include <cstring>
#include <unistd.h>

#include "core/data_record.h"
#include "core/dates.h"
#include "core/files.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/runtime.h"
#include "export/ps_fragments.h"
#include "export/ps_modes.h"
#include "export/ps_options.h"
#include "export/ps_text.h"
#include "io/knot_info.h"
#include "model/draw_mode.h"
#include "model/knot_arrays.h"
#include "model/knot_measures.h"

void write_eps_header(FILE* stream, const std::string& title, int llx, int lly, int urx, int ury) {
    char date[64];
    format_utc_time(date);
    std::fprintf(stream, "%%!PS-Adobe-2.0 EPSF-2.0\n");
    std::fprintf(stream, "%%%%Title: %s\n", ps_comment_text(title).c_str());
    std::fprintf(stream, "%%%%Creator: Quixoran\n");
    std::fprintf(stream, "%%%%CreationDate: %s\n", date);
    std::fprintf(stream, "%%%%BoundingBox: %d %d %d %d\n", llx, lly, urx, ury);
    std::fprintf(stream, "%%%%Pages: 1\n");
    std::fprintf(stream, "%%%%EndComments\n\n");
}

void ps_page_bounding_box(double* llx, double* lly, double* urx, double* ury) {
    const PsProjection& q = ps_projection;
    switch (ps_options.bbox_mode) {
        case 1:
            *llx = 0;
            *lly = 0;
            *urx = ps_options.page_width;
            *ury = ps_options.page_height;
            break;
        case 2:
            *llx = q.xt - q.s * q.xr / 2;
            *urx = q.xt + q.s * q.xr / 2;
            *lly = q.yt - q.s * q.yr / 2;
            *ury = q.yt + q.s * q.yr / 2;
            break;
        default:
            *llx = q.xt - q.s * q.range_max / 2;
            *urx = q.xt + q.s * q.range_max / 2;
            *lly = q.yt - q.s * q.range_max / 2;
            *ury = q.yt + q.s * q.range_max / 2;
    }
}

// How far the strokes of the current psmode reach beyond the patch corners: half the outline's
// line width (the outlines are stroked with round joins, so no miter passes that). psmode 30 falls
// back to psmode 1's outlines when its texture cannot be read.
static double ps_outline_reach() {
    switch (params.psmode) {
        case 1: case 2: case 3: case 4: case 13: case 30:
            return params.pslinewidth > 0 ? params.pslinewidth / 2 : 0;
        case 102: return 0.05;  // ps/idea2 strokes its patches 0.1 wide
        default: return 0;
    }
}

// Half the line width of the background's box outline, stroked along the page box itself (its
// right-angled miters reach no further across either edge).
static double ps_box_outline_reach() {
    const PsFancySettings& b = ps_options.fancy;
    return (b.draw_flags & 16) && b.box_outline[0] >= 0 && b.box_line_width > 0 ? b.box_line_width / 2 : 0;
}

void ps_header_box(const PsProjection& q, int box[4]) {
    double reach = ps_box_outline_reach();
    if (ps_options.bbox_mode != 1) reach = std::max(reach, ps_outline_reach());
    box[0] = static_cast<int>(std::floor(q.llx - reach)), box[1] = static_cast<int>(std::floor(q.lly - reach));
    box[2] = static_cast<int>(std::ceil(q.urx + reach)), box[3] = static_cast<int>(std::ceil(q.ury + reach));
}

static double link_centre_x = 0, link_centre_y = 0, link_radius = 0;

void write_ps_prologue(const std::string& name, const std::string& method, const std::string& caption, FILE* f,
                       const int box[4]) {
    const size_t slash = name.rfind('/');
    write_eps_header(f, slash == std::string::npos ? name : name.substr(slash + 1), box[0], box[1], box[2], box[3]);
    std::fprintf(f, "%% Filename: %s\n", ps_comment_text(name).c_str());
    std::fprintf(f, "%% Generated on %s\n%% Quixoran %.3f (build %d%s %s).\n\n", ps_comment_text(host_name).c_str(),
                 static_cast<double>(version_number), build_number, build_suffix.c_str(), architecture_text());
    if (knot_name && knot_name[0]) std::fprintf(f, "%% %s\n", ps_comment_text(knot_name).c_str());
    std::fprintf(f, "%% psmode = %d\n", params.psmode);
    std::fprintf(f, "%% ncurve = %d; nsegments = %d\n", params.ncurve, params.nsegments);
    if (!method.empty() && match_abbrev(method.c_str(), "broken")) std::fprintf(f, "%% broff = %f\n", params.broff);
    if (params.vcn)
        std::fprintf(f, "%% vcyl-n = %d, vcyl-phi = %f, vcyl-A = %f\n", params.vcn, params.vcphi, params.vcA);
    if (knot_drawing_mode & 1) std::fprintf(f, "%% sradius = %f\n\n", params.sradius);
    if (knot_drawing_mode & 2) std::fprintf(f, "%% cradius = %f\n\n", params.cradius);
    if (knot_drawing_mode & 16) std::fprintf(f, "%% bradius = %f\n\n", params.bradius);
    // The centre disc is drawn about the centre of mass as the view shows it (the summary's own,
    // taken with it: a second scan of the beads for it cost a millisecond at 500 000 beads).
    Vec3 centre{0, 0, 0};
    const PsProjection& q = ps_projection;
    KnotExtents summary = q.summary_extents;
    if (q.summary_extents_known && q.summary_radius_left) summary.radius = knot_radius_about(summary.mean);
    knot_summary("long", f, "%", &link_centre_x, &link_centre_y, &link_radius, &centre,
                 q.summary_extents_known ? &summary : nullptr);
    ps_view_point(centre, &link_centre_x, &link_centre_y);
    if (params.itw) {
        if (knot.component_count < 20) {
            for (int k = 0; k < knot.component_count; k++)
                std::fprintf(f, "%% Component: %d  twist is  %f\n", k, knot.component_table[k].twist);
        } else {
            std::fprintf(f, "%% twisting angle is %f\n", params.twist);
        }
    } else {
        std::fprintf(f, "%% twisting angle is %f\n", params.twist);
    }
    if (params.psmode == 10)
        std::fprintf(f, "\n%% hstart = %f, hincr = %f, saturation = %f\n", params.hstart, params.hincr,
                     params.saturation);
    if (params.iteration) std::fprintf(f, "\n%% Iteration count = %d.\n", params.iteration);
    if (params.pszinfo) std::fprintf(f, "\n%% Begin mergeinclude\n\n");
    std::fprintf(f, "%% Begin definitions\n\n");
    std::fprintf(f, "%% Page size: %s  %.0f x %.0f (in PostScript points)\n\n",
                 ps_comment_text(ps_options.page_name).c_str(), ps_options.page_width, ps_options.page_height);
    if (params.psmode >= 100) {
        const int idea = params.psmode - 100;
        const std::string file = format_to_string("ps%cidea%d", '/', idea);
        copy_file_to_stream(resource_dir.c_str(), file.c_str(), f);
        print_formatted_int("\nUsing alternate rendering idea #%d.\n", idea);
        params.psmode = 100;
    }
    if (params.pshollow != 0) std::fprintf(f, "\n\n/hollow %f def /ohollow 1 hollow sub def\n", params.pshollow);
    std::fprintf(f, "\n/QX_xcofm %f def /QX_ycofm %f def /QX_linkrad %f def\n\n", link_centre_x, link_centre_y,
                 link_radius);
    write_mode_procedures(f, caption);
}

// A point of the view (before scaling) goes to the page as psScale x + psXoff, psScale y + psYoff.
void write_ps_transform(FILE* f) {
    const PsProjection& q = ps_projection;
    const double xoff = q.xt - q.s * q.xs, yoff = q.yt - q.s * q.ys;
    std::fprintf(f, "\n%% Conversion from Quixoran to PostScript coords:\n");
    std::fprintf(f, "%%    x_ps = %f * x_qx + (%f)\n", q.s, xoff);
    std::fprintf(f, "%%    y_ps = %f * y_qx + (%f)\n", q.s, yoff);
    std::fprintf(f, "\n/psScale %f def\n/psXoff %f def\n/psYoff %f def\n\n", q.s, xoff, yoff);
    std::fprintf(f, "/toPS {psScale mul psYoff add exch psScale mul psXoff add exch} def\n\n");
}

void write_outline(FILE* f, int index) {
    const PsOutlineRecord& r = ps_options.outlines[index];
    if (r.type == 0 || (r.type == 2 && r.path_count == 0)) return;
    if (index == kPsClip) std::fprintf(f, "\n\n%% clip begin\n\n\nnewpath\n\n");
    else if (index == kPsFrame) std::fprintf(f, "\n\n%% frame begin\n\ngsave\n\n");
    else std::fprintf(f, "\n\n%% eoclip begin\n\n\nnewpath\n\n");
    const int paths = r.type == 3 ? 1 : r.path_count;
    size_t point = 0;
    for (int p = 0; p < paths; p++) {
        if (index == kPsFrame) {
            const double width = p < static_cast<int>(r.widths.size()) ? r.widths[static_cast<size_t>(p)] : 1.0;
            const Vec3 c = p < static_cast<int>(r.colours.size()) ? r.colours[static_cast<size_t>(p)] : Vec3{0, 0, 0};
            std::fprintf(f, "%f psScale mul setlinewidth %f %f %f setrgbcolor\n\nnewpath\n", width, c.x, c.y, c.z);
        }
        if (r.type == 3) {
            double cx, cy;
            ps_view_point(r.centre, &cx, &cy);
            std::fprintf(f, "%f %f toPS %f psScale mul 0 360 arc\n", cx, cy, r.radius);
        } else {
            const int n = r.path_points[static_cast<size_t>(p)];
            for (int k = 0; k < n && point < r.points.size(); k++, point++) {
                double x, y;
                ps_view_point(r.points[point], &x, &y);
                std::fprintf(f, "%f %f toPS %s", x, y, k == 0 ? "moveto\n" : "lineto\n");
            }
            std::fprintf(f, "closepath\n");
        }
        if (index == kPsFrame) std::fprintf(f, "\nstroke\n\n");
    }
    if (index == kPsClip) std::fprintf(f, "\nclip\n\n%% clip end\n\n");
    else if (index == kPsFrame) std::fprintf(f, "grestore\n\n%% frame end\n\n");
    else std::fprintf(f, "\neoclip\n\n%% eoclip end\n\n");
}

static void write_background(FILE* f) {
    const PsFancySettings& b = ps_options.fancy;
    if (params.pszinfo) std::fprintf(f, "\n%% Begin mergeinclude\n\n");
    std::fprintf(f, "\n\n%% Begin background\n\n");
    if (b.draw_flags & 16) {
        if (b.box_fill[0] >= 0) {
            std::fprintf(f, "\ngsave 0 setlinewidth %f %f %f setrgbcolor\n", b.box_fill[0], b.box_fill[1], b.box_fill[2]);
            std::fprintf(f, "newpath\nbbox_llx bbox_lly moveto\nbbox_urx bbox_lly lineto\nbbox_urx bbox_ury lineto\n");
            std::fprintf(f, "bbox_llx bbox_ury lineto\nclosepath\nfill\ngrestore\n\n");
        }
        if (b.box_outline[0] >= 0) {
            std::fprintf(f, "\ngsave %f setlinewidth %f %f %f setrgbcolor\n", b.box_line_width, b.box_outline[0],
                         b.box_outline[1], b.box_outline[2]);
            std::fprintf(f, "newpath\nbbox_llx bbox_lly moveto\nbbox_urx bbox_lly lineto\nbbox_urx bbox_ury lineto\n");
            std::fprintf(f, "bbox_llx bbox_ury lineto\nclosepath\nstroke\ngrestore\n\n");
        }
    }
    if (b.draw_flags & 8) {
        std::fprintf(f, "\ngsave\n%f %f %f setrgbcolor\nnewpath\nQX_xcofm QX_ycofm toPS moveto\n", b.disc[0], b.disc[1],
                     b.disc[2]);
        std::fprintf(f, "QX_xcofm QX_ycofm toPS QX_linkrad %f mul %f add psScale mul 0 360 arc fill\ngrestore\n\n",
                     b.disc_multiplier, b.disc_addend);
    }
    if (b.draw_flags & (2 | 4)) {
        std::fprintf(f, "\nnewpath\n\n");
        for (int k = 0; k < knot.component_count; k++) {
            const ComponentRecord& c = knot.component_table[k];
            for (int i = c.first_bead; i <= c.last_bead; i++) {
                double x, y;
                ps_view_point(knot.bead_positions[i], &x, &y);
                std::fprintf(f, "%f %f toPS %s", x, y, i == c.first_bead ? "moveto\n" : "lineto\n");
            }
            if (c.closed) std::fprintf(f, "closepath\n\n");
        }
        const bool fill = b.draw_flags & 2, eofill = b.draw_flags & 4;
        const char both = fill && eofill ? ' ' : '%';
        std::fprintf(f, "%c gsave\n%c %f %f %f setrgbcolor fill\n%c grestore\n", both, fill ? ' ' : '%', b.fill[0],
                     b.fill[1], b.fill[2], both);
        std::fprintf(f, "%c %f %f %f setrgbcolor eofill\n", eofill ? ' ' : '%', b.eofill[0], b.eofill[1], b.eofill[2]);
    }
    std::fprintf(f, "\n\n%% End background\n\n");
    if (params.pszinfo) std::fprintf(f, "\n%% End mergeinclude\n\n");
}

template <typename T>
static const T& cyclic(const std::vector<T>& list, size_t j, const T& fallback) {
    return list.empty() ? fallback : list[j % list.size()];
}

void write_holder_fills(FILE* f) {
    const std::vector<PsHolderDisc> discs = ps_holder_discs();
    const PsHolderStyle& h = ps_options.holders;
    if (discs.empty() || !h.fill) return;
    std::fprintf(f, "\n\n%% Tangle holders\n\n");
    std::fprintf(f, "/tholderFill {\n  gsave\n  setrgbcolor\n  0 setlinewidth\n  toPS translate\n");
    std::fprintf(f, "  psScale mul 0 0 3 2 roll 0 360 arc closepath fill\n  grestore\n} def\n\n");
    const Vec3 none{2, 0, 0};
    for (size_t j = 0; j < discs.size(); j++) {
        const Vec3& c = cyclic(h.fills, j, none);
        if (c.x > 1.1) continue;
        std::fprintf(f, "%f  %f %f  %f %f %f tholderFill\n", discs[j].radius * cyclic(h.scales, j, 1.0), discs[j].x,
                     discs[j].y, c.x, c.y, c.z);
    }
    std::fprintf(f, "\n\n");
}

void write_holder_outlines(FILE* f) {
    const std::vector<PsHolderDisc> discs = ps_holder_discs();
    const PsHolderStyle& h = ps_options.holders;
    if (discs.empty()) return;
    std::fprintf(f, "\n\n%% Tangle holders\n\n");
    std::fprintf(f, "/tholder {\n  gsave\n  dup /tholderDash exch def\n  0 gt {[tholderDash psScale mul] 0 setdash} if\n");
    std::fprintf(f, "  psScale mul setlinewidth\n  setrgbcolor\n  toPS translate\n");
    std::fprintf(f, "  psScale mul 0 0 3 2 roll 0 360 arc closepath stroke\n  grestore\n} def\n\n");
    const Vec3 black{0, 0, 0};
    for (size_t j = 0; j < discs.size(); j++) {
        const Vec3& c = cyclic(h.colours, j, black);
        std::fprintf(f, "%f  %f %f  %f %f %f  %f %f tholder\n", discs[j].radius * cyclic(h.scales, j, 1.0), discs[j].x,
                     discs[j].y, c.x, c.y, c.z, cyclic(h.widths, j, 0.22), cyclic(h.dashes, j, 0.0));
    }
    std::fprintf(f, "\n\n");
}

static void write_name_label(FILE* f, double llx, double lly, double urx) {
    if (!knot_name || !knot_name[0]) return;
    std::fprintf(f, "\ngsave 0 setgray\n%s findfont %f scalefont setfont\n", ps_options.font.c_str(), params.psfscale);
    std::fprintf(f, "%f %f moveto (%s) dup\nstringwidth pop -2 div %f -1 mul rmoveto show\n", (llx + urx) / 2, lly,
                 ps_string_escape(knot_name).c_str(), params.psfscale);
    std::fprintf(f, "grestore\n\n");
}

// Everything ahead of the data lines: the header, the definitions, the outlines, the background
// and the holders' fills.
struct PsDocumentHead {
    FILE* f;
    const std::string &name, &method, &caption;
    const int* box;
};

static void write_document_head(void* context) {
    const PsDocumentHead& h = *static_cast<const PsDocumentHead*>(context);
    FILE* f = h.f;
    const PsProjection& q = ps_projection;
    write_ps_prologue(h.name, h.method, h.caption, f, h.box);
    std::fprintf(f, "\n%% High resolution bounding box:\n/bbox_llx %f def /bbox_lly %f def /bbox_urx %f def /bbox_ury %f def\n\n",
                 q.llx, q.lly, q.urx, q.ury);
    write_ps_transform(f);
    std::fprintf(f, "%% new method\n");
    if (params.psxing == 1)
        std::fprintf(f, "%% Change the following definition if you want to draw the crossings.\n\n/crossing {pop pop pop pop pop} def\n\n");
    else if (params.psxing == 2)
        copy_file_to_stream(resource_dir.c_str(), "ps/mark-conway-L.pro", f);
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
    write_outline(f, kPsClip);
    write_outline(f, kPsEoClip);
    const PsOptions& o = ps_options;
    if (o.fancy.draw_flags != 1) write_background(f);
    if (o.holders.output) write_holder_fills(f);
}

// True when the head prints nothing to the console and touches nothing that another module may
// read or change meanwhile: no name label, no tangle holders, no data record (the summary fills
// it), a psmode whose procedures are written from the parameters alone (the strings' and the
// shaded images' and patches'; not a texture, an idea file or a pattern, which may be reported
// on) and the resource files it copies there readable (a missing one is reported). Such a head
// may be written on another thread while this one sorts.
static bool head_is_quiet() {
    const int mode = params.psmode;
    const bool strings = mode >= 40 && mode <= 45;
    const bool patches = (mode >= 0 && mode <= 4) || mode == 10 || mode == 11 || mode == 13;
    if (table_name_label.shown || ps_options.holders.output || data_recording_on || params.Debug || !(strings || patches))
        return false;
    const std::string folder = resource_dir + "/";
    if (strings && access((folder + (mode == 42 || mode == 43 ? "ps/stringto2.ps" : "ps/stringto.ps")).c_str(), R_OK) != 0)
        return false;
    return params.psxing != 2 || access((folder + "ps/mark-conway-L.pro").c_str(), R_OK) == 0;
}

void write_ps_document(FILE* f, const std::string& name, const std::string& method, const std::string& caption,
                       bool (*order)()) {
    PsProjection& q = ps_projection;
    ps_page_bounding_box(&q.llx, &q.lly, &q.urx, &q.ury);
    int box[4];
    ps_header_box(q, box);
    // The name label sits one font size under the picture; the header's box takes it in (with its
    // descenders), or a page that embeds the file would cut it off.
    if (ps_options.name_flag && knot_name && knot_name[0])
        box[1] = static_cast<int>(std::floor(q.lly - 1.5 * params.psfscale));
    const int given_mode = params.psmode;
    PsDocumentHead head{f, name, method, caption, box};
    const PsOptions& o = ps_options;
    // The string family's lines depend on nothing the head sets (the idea files' psmode, the
    // texture, the shading pattern are the patches'): they are made while it is written.
    if ((o.fancy.draw_flags & 1) && q.string_family) {
        write_string_data(f, write_document_head, &head, order, head_is_quiet());
    } else if (order && (o.fancy.draw_flags & 1) && q.marker_count >= 0 &&
               static_cast<long>(ps_fragment_count()) > q.marker_count && head_is_quiet()) {
        // The patches' lines too depend on nothing a quiet head sets: it is written on a thread of
        // its own while the sort runs.
        write_patch_data(f, write_document_head, &head, order);
    } else {
        if (order && !order()) {
            q.stopped = true;
            return;
        }
        write_document_head(&head);
        if (o.fancy.draw_flags & 1) write_patch_data(f);
    }
    if (given_mode >= 100) params.psmode = given_mode;  // the idea files read 100 until here
    if (q.stopped) return;  // interrupted: the file is given up
    if (o.name_flag) write_name_label(f, q.llx, q.lly, q.urx);
    if (o.holders.output) write_holder_outlines(f);
    write_outline(f, kPsFrame);
    std::fprintf(f, "%% End data\n");
    std::fprintf(f, params.badEPSF ? "\n%% showpage\n\n" : "\nshowpage\n\n");
    std::fprintf(f, "\ngrestore\n\n");
    print_text("Done.\n");
}
