// The DXF surface writers (3DFACE entities and closed POLYLINEs): the knot draw is run once with the
// writer's method installed, so the faces written are exactly the faces the screen shows. Numbers
// are written in "%f".
#include "export/dxf_output.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/command.h"
#include "core/dates.h"
#include "core/files.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/strings.h"
#include "export/export_services.h"
#include "model/knot_arrays.h"
#include "render/scene/draw_hooks.h"
#include "render/scene/face_hooks.h"
#include "render/scene/frame.h"
#include "render/tubes/smooth_tubes.h"

static int expected_faces = 0;
static int faces_out_of_range = 0; // faces left out because a corner was not finite

static void count_face_progress() {
    int before = params.npoly++;
    if (before % 102 == 0) print_percentage(params.npoly, expected_faces);
}

// A face with a corner that is not finite could not be read back: it is left out and counted.
static bool face_is_finite() {
    for (int c = 0; c < 4; c++) {
        const Vec3& v = face_vertices[c];
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) {
            faces_out_of_range++;
            return false;
        }
    }
    return true;
}

void write_dxf_3dface() {
    if (!ps_file || !face_is_finite()) return;
    std::fputs("3DFACE\n  8\n0\n", ps_file);
    count_face_progress();
    for (int c = 0; c < 4; c++) {
        const Vec3& v = face_vertices[c];
        std::fprintf(ps_file, " 1%d\n%f\n 2%d\n%f\n 3%d\n%f\n", c, v.x, c, v.y, c, v.z);
    }
    std::fputs("  0\n", ps_file);
}

void broken_polygon_3dface_dxf_end_polygon() {
    if (face_transform) face_transform();
    write_dxf_3dface();
}

// A closed 3-D polyline (flag 8) of corners 0, 1, 2, 3 and 0 again, each vertex flag 32.
void polygon_dxf_end_polygon() {
    if (!ps_file || !face_is_finite()) return;
    count_face_progress();
    std::fputs("POLYLINE\n  8\n0\n 66\n1\n 70\n8\n  0\n", ps_file);
    for (int k = 0; k < 5; k++) {
        const Vec3& v = face_vertices[k % 4];
        std::fprintf(ps_file, "VERTEX\n  8\n0\n 10\n%f\n 20\n%f\n 30\n%f\n 70\n32\n  0\n", v.x, v.y, v.z);
    }
    std::fputs("SEQEND\n  8\n0\n  0\n", ps_file);
}

void broken_polygon_dxf_end_polygon() {
    if (face_transform) face_transform();
    polygon_dxf_end_polygon();
}

namespace {
// What distinguishes the two DXF surface writers.
struct DxfFormat {
    const char* method;
    const char* broken_method;
    bool polylines;
};
const DxfFormat k3dFaces{"3dface-dxf", "broken-3dface-dxf", false};
const DxfFormat kPolylines{"polygon-dxf", "broken-polygon-dxf", true};
}  // namespace

// The knot draw runs once with the format's method installed; the opening, the faces and the
// closing go to the file in that order.
static int write_dxf_surface(const DxfFormat& format, const char* name, const char* option) {
    if (refuse_out_of_range_knot()) return 0;
    // The faces are counted in an int (the polygon counter and the progress report).
    const long long faces = static_cast<long long>(params.nsegments) * knot.bead_count * params.ncurve;
    if (faces > INT_MAX) {
        report_format("!too many faces (%lld) for the writer: lower nsegments or ncurve", faces);
        return 0;
    }
    // The polylines' header comes from the resource folder: without it no file is begun.
    std::string header = resource_dir + "/PolygonDXF";
    if (format.polylines) {
        FILE* h = std::fopen(header.c_str(), "r");
        if (!h) {
            report_formatted_string("!can't find file %s", "PolygonDXF");
            return 0;
        }
        std::fclose(h);
    }
    FILE* f = nullptr;
    if (!open_file_on_search_path(name, "w", &f) || !f) return 0;
    fix_twist_for_export(0);
    stash_draw_method(0);
    if ((option && option[0] && match_abbrev(option, "broken")) || broken_method_active) {
        print_text("Drawing as a broken surface.\n");
        set_draw_method(format.broken_method);
    } else {
        set_draw_method(format.method);
    }
    expected_faces = static_cast<int>(faces);
    if (format.polylines) {
        print_formatted_int("*** NOTE: This outputs DXF polylines. Use `pfdxf' if you want 3DFACEes.\n"
                            "Number of polylines is %d.\n",
                            expected_faces);
        copy_file_to_stream(resource_dir.c_str(), "PolygonDXF", f);
    } else {
        print_formatted_int("Number of faces is %d.\n", expected_faces);
        std::fputs("  0\nSECTION\n  2\nENTITIES\n  0\n", f);
    }
    faces_out_of_range = 0;
    ps_file = f;
    draw_view_window();
    ps_file = nullptr;
    std::fputs(format.polylines ? "ENDSEC\n  0\nEOF\n" : "ENDSEC\n  0\nEOF\n\n", f);
    int closed = close_file(f);
    stash_draw_method(1);
    if (!closed) return 0;
    if (faces_out_of_range > 0)
        report_formatted_int("!%d faces with numbers out of range were left out", faces_out_of_range);
    print_formatted_string("-\nData written to file `%s'.\n", name);
    return 1;
}

int write_dxf_faces(const char* word, const char* option, int count) {
    char name[kWordSize + 8];
    std::snprintf(name, sizeof name, "%s", count >= 1 ? word : "knot");
    add_suffix_if_missing(".dxf", name);
    return write_dxf_surface(k3dFaces, name, option);
}

// pgdxf [NAME [broken]]: polylines in NAME.dxf (".dxf" always appended; "knot.dxf" by default),
// after the header copied from the resource file PolygonDXF.
static int output_knot_as_polygon_dxf(const char* word, const char* option, int count) {
    char name[kWordSize + 8];
    std::snprintf(name, sizeof name, "%s.dxf", count >= 1 ? word : "knot");
    return write_dxf_surface(kPolylines, name, option);
}

static int pfdxf_command(char argv[][kWordSize], int*, double*, unsigned char*, int argc) {
    write_dxf_faces(argv[1], argv[2], argc);
    return 1;
}

static int pgdxf_command(char argv[][kWordSize], int*, double*, unsigned char*, int argc) {
    output_knot_as_polygon_dxf(argv[1], argv[2], argc);
    return 1;
}

void register_dxf_commands() {
    register_command("pfdxf", pfdxf_command);
    register_command("pgdxf", pgdxf_command);
}
