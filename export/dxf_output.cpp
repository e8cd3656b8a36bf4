// The 3DFACE writer: the knot draw is run once with the writer's method installed, so the faces
// written are exactly the faces the screen shows. Numbers are written in "%f".
#include "export/dxf_output.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/command.h"
#include "core/dates.h"
#include "core/files.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/strings.h"
#include "export/export_services.h"
#include "model/knot_arrays.h"
#include "render/draw_hooks.h"
#include "render/face_hooks.h"
#include "render/frame.h"
#include "render/smooth_tubes.h"

static int expected_faces = 0;
static int faces_out_of_range = 0; // faces left out because a corner was not finite

static void count_face_progress() {
    int before = params.npoly++;
    if (before % 102 == 0) print_percentage(params.npoly, expected_faces);
}

void write_dxf_3dface() {
    if (!ps_file) return;
    // A finite knot can still give an overflowing corner (a huge tube frame); such a face could
    // not be read back, so it is left out and counted.
    for (int c = 0; c < 4; c++) {
        const Vec3& v = face_vertices[c];
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) {
            faces_out_of_range++;
            return;
        }
    }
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

int write_dxf_faces(const char* word, const char* option, int count) {
    char name[kWordSize + 8];
    std::snprintf(name, sizeof name, "%s", count >= 1 ? word : "knot");
    add_suffix_if_missing(".dxf", name);
    if (refuse_out_of_range_knot()) return 0;
    // The faces are counted in an int (the polygon counter and the progress report).
    const long long faces = static_cast<long long>(params.nsegments) * knot.bead_count * params.ncurve;
    if (faces > INT_MAX) {
        report_format("!too many faces (%lld) for the writer: lower nsegments or ncurve", faces);
        return 0;
    }
    FILE* f = nullptr;
    if (!open_file_on_search_path(name, "w", &f) || !f) return 0;
    fix_twist_for_export(0);
    stash_draw_method(0);
    if ((option && option[0] && match_abbrev(option, "broken")) || broken_method_active) {
        print_text("Drawing as a broken surface.\n");
        set_draw_method("broken-3dface-dxf");
    } else {
        set_draw_method("3dface-dxf");
    }
    expected_faces = static_cast<int>(faces);
    print_formatted_int("Number of faces is %d.\n", expected_faces);
    std::fputs("  0\nSECTION\n  2\nENTITIES\n  0\n", f);
    faces_out_of_range = 0;
    ps_file = f;
    draw_view_window();
    ps_file = nullptr;
    std::fputs("ENDSEC\n  0\nEOF\n\n", f);
    int closed = close_file(f);
    stash_draw_method(1);
    if (!closed) return 0;
    if (faces_out_of_range > 0)
        report_formatted_int("!%d faces with numbers out of range were left out", faces_out_of_range);
    print_formatted_string("-\nData written to file `%s'.\n", name);
    return 1;
}

static int pfdxf_command(char argv[][kWordSize], int*, double*, unsigned char*, int argc) {
    write_dxf_faces(argv[1], argv[2], argc);
    return 1;
}

void register_dxf_commands() { register_command("pfdxf", pfdxf_command); }
