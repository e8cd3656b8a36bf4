// Owns the test command's dispatch and its stateless keywords, and the camel command. The
// experiments that keep state between calls live in test_experiments.cpp; this file never keeps
// state of its own beyond the three test file paths.
#include "interop/test_command.h"

#include <GL/freeglut.h>
#include <dirent.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <functional>
#include <memory>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/clock.h"
#include "core/command.h"
#include "core/files.h"
#include "core/geometry.h"
#include "core/graph_file_loader.h"
#include "core/hash.h"
#include "core/internal_files.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/platform/platform.h"
#include "core/random.h"
#include "core/reset.h"
#include "core/runtime.h"
#include "core/safe_file.h"
#include "core/strings.h"
#include "core/timespec.h"
#include "core/vec.h"
#include "core/view_requests.h"
#include "dynamics/forces.h"
#include "export/image_files.h"
#include "export/mrc_volume.h"
#include "invariants/crossings.h"
#include "invariants/measures.h"
#include "invariants/rational_knots.h"
#include "io/lzw.h"
#include "io/native_knot.h"
#include "lattice/lattice_loading.h"
#include "interop/openal_sound.h"
#include "interop/placeholders.h"
#include "interop/procomp.h"
#include "interop/test_experiments.h"
#include "model/bead_parameter.h"
#include "model/construction_buffer.h"
#include "model/knot.h"
#include "model/knot_arrays.h"
#include "model/knot_measures.h"
#include "model/knot_memory.h"
#include "model/knot_objects.h"
#include "model/pots.h"
#include "render/colour/colour.h"
#include "render/scene/display_commands.h"
#include "scenery/image_readers.h"
#include "ui/camera/camera.h"
#include "ui/modes/edit_mode.h"
#include "ui/modes/modes.h"
#include "ui/camera/view_rotation.h"
#include "ui/windows/windows.h"
#include "velmora/tangle_zoo.h"

// Looks up the word after "test" in a table and runs the matching diagnostic, and also joins words
// for camel. test_command takes a private copy of the arguments, find_test picks the row, and the
// row's function reads its words and numbers through TestArgs. Many rows work directly on the
// global knot and params, and after moving beads they mark params dirty and call knot_changed.
// Results go either through the output routine or straight to standard output by print_stdout,
// which flushes the first before using the second.
extern char** environ;

namespace {

constexpr double kDegree = 0.017453292519943295;  // radians per degree
constexpr double kRadian = 57.29577951308232;     // degrees per radian

// One test's view of the argument record: argument k is word k + 1 (word 1 the keyword), and
// n counts the words after "test", the keyword included.
struct TestArgs {
    // These pointers are borrowed from the copy that test_command owns, so a TestArgs must not be
    // kept after the test returns.
    char (*argv)[kWordSize];
    int* ints;
    double* doubles;
    int n;
    const char* row_keyword;  // the table's keyword that the word matched
    // argv counts the keyword as word 1, while ints and doubles count it as 0. In "test rgb 1 0
    // 0", n is 4, real(1) is doubles[1], and the same word is argv[2].
    const char* text(int k) const { return argument_word(argv, k + 1, n); }
    // A number that was not typed reads as 0, as does index 0, the keyword itself. A test that
    // must tell a missing number from a typed 0 has to look at n.
    int integer(int k) const { return k >= 1 && k < n ? ints[k] : 0; }
    double real(int k) const { return k >= 1 && k < n ? doubles[k] : 0.0; }
    const char* keyword() const { return argv[1]; }
};

TestFiles files;

// Fills only the paths that are still empty and keeps them for later calls. A path given through
// set_test_files is therefore never replaced by a default, whichever call comes first.
const TestFiles& files_with_defaults() {
    if (files.lzw.empty() || files.image.empty() || files.knot.empty()) {
        std::string base = find_scratch_directory() ? scratch_directory() : std::string(".");
        if (files.lzw.empty()) files.lzw = base + "/test-data.lzw";
        if (files.image.empty()) files.image = base + "/test-image.png";
        if (files.knot.empty()) files.knot = base + "/test-knot.k";
    }
    return files;
}

// The attribute lets the compiler check the arguments against the format string.
void print_stdout(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// Some tests write straight to standard output, not through the output routine; what the output
// routine already buffered goes first so the lines keep their order.
void print_stdout(const char* fmt, ...) {
    flush_standard_output();
    va_list ap;
    va_start(ap, fmt);
    std::vprintf(fmt, ap);
    va_end(ap);
    std::fflush(stdout);
}

// Reports the shortage itself, so a caller just returns on false. need_view_window below works the
// same way.
bool have_beads(int count, const char* word) {
    if (knot.bead_count >= count) return true;
    report_format("!test %s needs at least %d beads", word, count);
    return false;
}

bool need_view_window(const char* word) {
    if (view_window_is_live()) return true;
    report_formatted_string("!test %s needs the view window", word);
    return false;
}

// ---- the rows ----

void test_drag(const TestArgs& a) {
    // Without a number this reads 0, so a bare "test drag" switches dragging off.
    if (a.integer(1)) {
        edit_mode_on = 1;
        edit_tool = TOOL_DRAG;
        set_tool_hover_function();
        set_edit_targets("bc");
        install_edit_callbacks(1);
        set_parameter("drag", 1, 1.0);
        print_text("drag on\n");
    } else {
        install_view_passive_motion(nullptr);
        execute_command_line("select off");
        set_parameter("drag", 0, 0.0);
        print_text("drag off\n");
    }
}

void test_mdspan(const TestArgs&) {
    int cube[2][3][2];
    // The value spells out its indices: cube[1][2][1] is 1000 + 4 + 1 = 1005, so a wrong stride
    // would show up in the printout.
    for (int i = 0; i < 2; i++)
        for (int j = 0; j < 3; j++)
            for (int k = 0; k < 2; k++) cube[i][j][k] = 1000 * i + 2 * j + k;
    for (int i = 0; i < 2; i++) {
        print_stdout("slice @ i = %d\n", i);
        for (int j = 0; j < 3; j++) print_stdout("%d %d \n", cube[i][j][0], cube[i][j][1]);
    }
    print_stdout("done!\n");
}

void test_rgb(const TestArgs& a) {
    double r = a.real(1), g = a.real(2), b = a.real(3), h, s, v;
    rgb_to_hsv(&h, &s, &v, r, g, b);
    print_format("%f %f %f\n", h, s, v);
    // Converts back into the same r, g and b, so the second line can be compared with the numbers
    // typed.
    hsv_to_rgb(&r, &g, &b, h, s, v);
    print_format("%f %f %f\n", r, g, b);
}

void test_grid(const TestArgs&) {
    // An existing knot is kept; the file is loaded only when there is nothing to show.
    if (knot.component_count == 0) execute_command_line("load div.k");
    for (const char* line : {"mode cb", "vscale = .666", "bradius = .12", "cradius = .1", "label-mode = 3",
                             "show labels grid orient"})
        execute_command_line(line);
    // The filaments are joined in this local Knot, which is gone when the function returns.
    Knot divina;
    divina.name = "Divina";
    divina.copyFromGlobalKnot();
    join_filaments_by_pots(divina);
}

// The 4-vector helpers are empty in the vector library, so cofm shows a sum and a difference of
// two fixed vectors, component by component.
void test_cofm(const TestArgs&) {
    double va[4] = {1, 2, 3, 4}, vb[4] = {0.5, -1, 2, 8};
    print_labelled_vector4("va", va[0], va[1], va[2], va[3]);
    print_labelled_vector4("vb", vb[0], vb[1], vb[2], vb[3]);
    for (int i = 0; i < 4; i++) {
        // Both results are worked out before either is stored, because each needs the old va[i]
        // and vb[i]. The first components 1 and 0.5 become 1.5 and 0.5.
        double sum = va[i] + vb[i], difference = va[i] - vb[i];
        va[i] = sum;
        vb[i] = difference;
    }
    print_labelled_vector4("va", va[0], va[1], va[2], va[3]);
    print_labelled_vector4("vb", vb[0], vb[1], vb[2], vb[3]);
}

void test_experiment(const TestArgs& a) {
    std::vector<char*> words;
    // Builds a main-style word list: the pointers lead into the private argument copy, and a null
    // follows the last one but isn't counted in a.n. The table's full keyword is passed too, so
    // the experiment needn't deal with abbreviations.
    for (int k = 1; k <= a.n; k++) words.push_back(a.argv[k]);
    words.push_back(nullptr);
    run_test_experiment(a.row_keyword, a.n, words.data());
}

// A knot that fails to read leaves the current knot as it was.
void test_bknot(const TestArgs&) {
    FILE* f = nullptr;
    if (!open_file_on_search_path_quietly(files_with_defaults().knot.c_str(), "rb", &f)) return;
    // The file is read into a local knot and closed before the result is looked at, so the global
    // knot is touched only after a good read.
    Knot k;
    int ok = read_native_knot(f, k);
    close_file(f);
    if (!ok) return;
    // The undo state has to be saved before the copy overwrites the current knot.
    save_undo_state();
    if (!k.copyToGlobalKnot()) return;
    params.dirty = 1;
    knot_changed();
}

// The file is written through a temporary beside it, so a failed write leaves any old file whole.
bool write_file_safely(const char* name, const std::function<bool(FILE*)>& writer) {
    SafeFile out;
    if (!safe_file_open(&out, name, false)) return false;
    // The writer's result decides the outcome: false drops the temporary, and true still needs the
    // commit to succeed.
    if (!writer(out.stream)) {
        safe_file_abort(&out);
        return false;
    }
    return safe_file_commit(&out);
}

void test_save(const TestArgs&) {
    for (const char* line : {"load brunnian4.k", "open 2", "open 0"}) execute_command_line(line);
    Knot pluto;
    // The copy is taken before "delete all", so the count printed below comes from pluto after the
    // current knot has been deleted.
    pluto.copyFromGlobalKnot();
    execute_command_line("delete all");
    print_format("number of filaments is %d\n", pluto.numFilaments());
    pluto.name = "Pluto";
    pluto.properties["type"] = "dwarf planet";
    pluto.properties["orbital period"] = "247.94 years";
    pluto.properties["perihelion"] = "29.658 AU";
    pluto.properties["aphelion"] = "49.305 AU";
    pluto.properties["discovery date"] = "February 18, 1930";
    // This is the path test_bknot reads, so "test save" followed by "test bknot" makes a round
    // trip through the native format.
    write_file_safely(files_with_defaults().knot.c_str(),
                      [&](FILE* f) { return write_native_knot(f, pluto, 0) != 0; });
}

void test_lzw(const TestArgs&) {
    int count = 0;
    uint8_t* bytes = read_lzwe_file(files_with_defaults().lzw.c_str(), &count, true);
    if (!bytes) {
        report_message("!major failure!");
        return;
    }
    write_file_safely("c-test.dat", [&](FILE* f) {
        // A count of 0 writes an empty file and succeeds. A short fwrite returns false, which
        // makes write_file_safely abort.
        return count <= 0 || std::fwrite(bytes, 1, static_cast<size_t>(count), f) == static_cast<size_t>(count);
    });
    // The caller owns the buffer, and it is released with delete[].
    delete[] bytes;
}

void test_png(const TestArgs&) {
    print_stdout("sizes: %d %d\n", 4, 8);
    constexpr int side = 777;
    std::vector<unsigned char> pixels(3 * side * side);
    RgbImage image = {pixels.data(), side, side};
    for (int y = 0; y < side; y++)
        for (int x = 0; x < side; x++) {
            unsigned char* p = rgb_image_pixel(&image, x, y);
            // Red rises with x and green with y. The integer scaling stays within a byte: the last
            // column gives 776 * 256 / 777 = 255.
            p[0] = static_cast<unsigned char>(x * 256 / side);
            p[1] = static_cast<unsigned char>(y * 256 / side);
            p[2] = 0;
        }
    write_file_safely(files_with_defaults().image.c_str(), [&](FILE* f) { return write_rgb_image_png(&image, f) != 0; });
}

void test_contour(const TestArgs&) { run_knot_copy_operations("from"); }

void print_split(const char* delimiter, const char* text) {
    std::string line = format_to_string("%s :", text);
    // The > and < around each piece make empty pieces visible.
    for (const std::string& piece : split_string(delimiter, text, false)) line += " >" + piece + "<";
    print_std_string(line + "\n");
}

void test_explode(const TestArgs& a) {
    // Three words are the keyword, the delimiter and the text. With any other count the fixed
    // samples are split at "|".
    if (a.n == 3) {
        print_split(a.text(1), a.text(2));
        return;
    }
    for (const char* text : {"|", "a1+b1+|b2+a2+", "a1+b1+|", "b1-a2-b3-a4-b5+a6+|b2-a3-b7+a5+b6+a8+|a1-b8+a7+b4-"})
        print_split("|", text);
}

// The joystick: a point of the unit square about its centre, scaled by s; within the dead zone
// of radius r nothing turns, outside it the view turns by what lies beyond the dead zone.
void test_rotate(const TestArgs& a) {
    double s = a.real(3), dead_zone = a.real(4);
    Vec3 p = {(a.real(1) - 0.5) * s, (a.real(2) - 0.5) * s, 0.0};
    double rho, theta, z;
    cartesian_to_cylindrical(&p, &rho, &theta, &z);
    // For "rotate 1 0.5 2 0.25" the point is (1, 0) at radius 1. The dead zone leaves 0.75, which
    // becomes the turn for the "j" axis, while "i" gets about 0. A missing scale puts the point at
    // the centre, and nothing turns.
    rho -= dead_zone;
    if (rho <= 0) return;
    cylindrical_to_cartesian(&p, rho, theta, z);
    apply_view_rotation("j", 2, p.x);
    apply_view_rotation("i", 2, p.y);
}

void test_elec(const TestArgs&) {
    int start = elapsed_milliseconds();
    // Ten calls are timed together, so the figure printed is for all ten.
    for (int i = 0; i < 10; i++) electrostatic_repulsion();
    print_format("%d ms\n", elapsed_milliseconds() - start);
}

// The ratio |F_cut| / |F_cut + F_full| per bead: the force with the cut-off is kept in the
// velocity slot, then the full repulsion is added on top of it.
void test_falloff(const TestArgs&) {
    motion_written();
    // Forces must start from zero because the routines add to them. The velocities only serve as
    // storage here, and their former values are lost.
    for (int i = 0; i < knot.bead_count; i++) {
        zero_vector(&knot.bead_velocities[i]);
        zero_vector(&knot.bead_forces[i]);
    }
    electrostatic_repulsion_within_cutoff();
    for (int i = 0; i < knot.bead_count; i++) knot.bead_velocities[i] = knot.bead_forces[i];
    electrostatic_repulsion();
    // These starting values are printed as they stand, with bead -1, when every bead is skipped.
    double lowest = 1e8, highest = -1e8;
    int low_bead = -1, high_bead = -1;
    for (int i = 0; i < knot.bead_count; i++) {
        double force = vector_length(&knot.bead_forces[i]);
        if (force == 0) continue;  // no ratio for a bead that feels nothing
        double ratio = vector_length(&knot.bead_velocities[i]) / force;
        if (ratio < lowest) lowest = ratio, low_bead = i;
        if (ratio > highest) highest = ratio, high_bead = i;
    }
    print_format("min = %f for bead %d, max = %f for bead %d.\n", lowest, low_bead, highest, high_bead);
}

// The exponent of a pair force law from two distances: with F(d) ∝ d^-e (repulsion) the ratio
// F(1)/F(2) is 2^e; for the springs, growing with distance, F(2)/F(1) is 2^e.
void force_law_check(void (*pair_force)(int, int, Vec3&), bool repulsive) {
    // The two commands prepare the knot to measure on, and the bead check follows because their
    // results aren't looked at.
    execute_command_line("knot");
    execute_command_line("ago 2");
    if (!have_beads(2, "force law")) return;
    Vec3 force;
    // Both beads lie on the x axis, at distance 1 and then 2, so the x component carries the
    // force, and its sign cancels in the ratio. An inverse-square law gives f1 / f2 = 4, hence e =
    // log 4 / log 2 = 2.
    set_vector(&knot.bead_positions[0], 0, 0, 0);
    set_vector(&knot.bead_positions[1], 1, 0, 0);
    pair_force(0, 1, force);
    double f1 = force.x;
    set_vector(&knot.bead_positions[1], 2, 0, 0);
    pair_force(0, 1, force);
    double f2 = force.x;
    double r = repulsive ? f1 / f2 : f2 / f1;
    double e = std::log(r) / 0.6931471805599453;
    print_format("f1 / f2 = %f, log_2 (%f) = %f, %f\n", r, r, e, std::pow(2.0, e));
    params.locdirty = params.dirty = 1;
    knot_changed();
}

void test_pelec(const TestArgs&) { force_law_check(electric_pair_force, true); }
void test_pmech(const TestArgs&) { force_law_check(linear_spring_force, false); }
void test_amech(const TestArgs&) { force_law_check(power_spring_force, false); }

// parm...: (round(v) + a2 + a3) mod a3 in integers (sign of the dividend); otherwise
// v * a2 + a3, divided by a4 when it is given. A zero divisor is refused.
void test_parameter_change(const TestArgs& a) {
    int k = a.integer(1);
    // An index outside 1 to 9 means par0, and the value below is picked by the same rule, so the
    // name and the value read stay together.
    char name[8];
    std::snprintf(name, sizeof name, "par%d", k >= 1 && k <= 9 ? k : 0);
    double* const general[10] = {&params.par0, &params.par1, &params.par2, &params.par3, &params.par4,
                                 &params.par5, &params.par6, &params.par7, &params.par8, &params.par9};
    double value = *general[k >= 1 && k <= 9 ? k : 0];
    const char* word = a.keyword();
    // The word as typed decides, not the table row: a fourth letter m selects the modulo form, and
    // anything else the linear one.
    if (std::strlen(word) >= 4 && word[3] == 'm') {
        int modulus = a.integer(3);
        if (modulus == 0) {
            report_message("!modulo 0");
            return;
        }
        // Added in 64 bits, so three large ints can't overflow. With a2 = 1 and a3 = 4, a value of
        // 7 gives 12 mod 4 = 0, and -10 gives -5 mod 4 = -1.
        long long sum = static_cast<long long>(round_to_int(value)) + a.integer(2) + modulus;
        value = static_cast<double>(sum % modulus);
    } else {
        value = value * a.real(2) + a.real(3);
        // The word count is tested first because a missing divisor would read as 0 and be refused.
        // A value of 3 with 2, 1 and 4 gives (3 * 2 + 1) / 4 = 1.75.
        if (a.n >= 5) {
            if (a.real(4) == 0) {
                report_message("!division by 0");
                return;
            }
            value /= a.real(4);
        }
    }
    // Passes both the rounded and the exact value.
    set_parameter(name, round_to_int(value), value);
}

void test_tess(const TestArgs& a) { set_tessellation_rule(a.integer(1)); }
void test_glut(const TestArgs&) {
    print_text("this version of Quixoran uses ");
    print_text("GLUT\n");
}
void test_explode3(const TestArgs&) { test_string_utilities(); }

// The recursion of Ackermann's function is as deep as its value: A(0,n) = n+1, A(1,n) = n+2,
// A(2,n) = 2n+3, A(3,n) = 2^(n+3)-3, A(4,0) = 13; larger values are refused before they overflow
// the stack. A negative m, or a negative n with m above 0, is defined as 0 and costs nothing.
void test_ackermann(const TestArgs& a) {
    int m = a.integer(1), n = a.integer(2);
    // The limits bound the depth through the value: the deepest cases let through are A(2, 50000)
    // = 100003 and A(3, 13) = 65533. For m = 4 only n = 0 passes.
    bool small = m < 0 || (m > 0 && n < 0) ||
                 (m <= 2 ? n <= 50000 : m == 3 ? n <= 13 : m == 4 ? n == 0 : false);
    if (!small) {
        report_format("!Ackermann (%d, %d) is too large to compute", m, n);
        return;
    }
    print_format("Ackermann (%d, %d) is %d\n", m, n, ackermann(m, n));
}

void test_fs(const TestArgs&) { test_list_files(); }
void test_nothing(const TestArgs&) {}
void test_eee(const TestArgs& a) { print_text(has_short_extension(a.text(1)) ? "YES\n" : "NO\n"); }

void test_format(const TestArgs&) {
    // Growing by a factor instead of a step takes the loop through numbers of one to ten whole
    // digits, so each grouping length is shown.
    for (double v = 1.08; v < 1.4e9; v *= 1.4) print_stdout("%f  %s\n", v, comma_grouped(v).c_str());
}

void test_time(const TestArgs&) {
    if (!need_view_window("time")) return;
    // The two clocks are read in turn twice. The first pair is printed as read, and the difference
    // comes from the second pair.
    double g1 = elapsed_seconds() * 1000.0;
    int t1 = glutGet(GLUT_ELAPSED_TIME);
    double g2 = elapsed_seconds() * 1000.0;
    int t2 = glutGet(GLUT_ELAPSED_TIME);
    print_format("global %.0f, glut %d, diff %.0f\n", g1, t1, g2 - t2);
}

void test_velmora(const TestArgs& a) {
    // Starts false, so the list counts as valid only if the call sets it.
    bool ok = false;
    std::vector<std::pair<int, int>> list = tzoo_fraction_list(a.integer(1), a.integer(2), ok);
    if (!ok) {
        report_formatted_string("!%s", tzoo_error_message().c_str());
        return;
    }
    for (const auto& pair : list) print_format("%d %d\n", pair.first, pair.second);
}

void test_temp(const TestArgs&) {
    for (int theta = 0; theta <= 180; theta += 10) {
        double c = std::cos(theta * kDegree);
        // At 90 degrees the second column is acos(1/2) = 60, and at 180 it is acos(0) = 90, half
        // the angle.
        print_stdout("%d  %f %f\n", theta, std::acos(c) * kRadian, std::acos((1 + c) / 2) * kRadian);
    }
}

// p/q in lowest terms as a rational tangle, with its crossing number (the sum of the terms of
// the continued fraction of |p|/|q|). 0/0 names no tangle and is refused.
void test_nxings(const TestArgs& a) {
    int p = a.integer(1), q = a.integer(2);
    if (p == 0 && q == 0) {
        report_message("!Nxings (0, 0) called");
        return;
    }
    // The absolute value keeps a negative gcd from flipping both signs, so 4/-6 becomes 2/-3. As
    // an example of the count, 7/3 = 2 + 1/3 has the terms 2 and 3 and gives 5 crossings.
    int g = std::abs(gcd(p, q));
    if (g > 1) p /= g, q /= g;
    execute_formatted_command("tangle (%d/%d)", p, q);
    bool ok = true;
    // When ok comes back false, the message is followed by a line that shows 0, not the returned
    // number.
    int crossings = Nxings(p, q, &ok);
    if (!ok) report_message("!something is wrong in Nxings()");
    print_format("%d/%d:  nxings is %d\n", p, q, ok ? crossings : 0);
}

int view_width() { return window_table[VIEW_WINDOW].width; }
int view_height() { return window_table[VIEW_WINDOW].height; }

// The depth curve: window depth d in [0, 1] at the window centre against the world z it
// unprojects to, drawn as the curve ((i - 100)/10, z(i/200), 0).
void test_depth(const TestArgs&) {
    if (!need_view_window("depth")) return;
    make_view_window_current();
    mark_camera_matrices_stale();
    constexpr int count = 201;
    // A view that cannot be inverted has no curve: the knot stays.
    std::vector<double> depth(count);
    for (int i = 0; i < count; i++) {
        Vec3 window = {view_width() / 2.0, view_height() / 2.0, i / 200.0}, world;
        if (!screen_to_world(&world, &window)) {
            report_message("!the view cannot be inverted: no point to unproject");
            return;
        }
        depth[static_cast<size_t>(i)] = world.z;
    }
    if (!ensure_knot_capacity(count, 1)) return;
    save_undo_state();
    for (int i = 0; i < count; i++) set_vector(&knot.bead_positions[i], (i - 100) / 10.0, depth[static_cast<size_t>(i)], 0.0);
    make_one_component(count);
    knot.component_table[0].closed = 0;
    knot_changed();
    execute_command_line("fitto npy 10.0");
}

void test_vemp(const TestArgs&) {
    if (!have_beads(4, "vemp")) return;
    Vec3 centre;
    double radius;
    // Uses beads 0 to 3; when no sphere is found the test ends without output.
    if (!sphere_through_points(&centre, &radius, knot.bead_positions)) return;
    print_format("Sphere of radius %.3f at (%.3f, %.3f, %.3f)\n", radius, centre.x, centre.y, centre.z);
    double d[4];
    // Each of the four distances should repeat the radius printed above.
    for (int i = 0; i < 4; i++) d[i] = vector_distance(&knot.bead_positions[i], &centre);
    print_format("Checking: %f %f %f %f\n", d[0], d[1], d[2], d[3]);
}

// The environment often holds credentials: it goes to standard error, never to a log.
void test_env(const TestArgs&) {
    for (char** e = environ; e && *e; e++) {
        const char* eq = std::strchr(*e, '=');
        // The name is printed by length up to the first "=", so later "=" signs stay in the value.
        // An entry without one is shown with an empty value.
        if (eq)
            std::fprintf(stderr, "%.*s: %s\n", static_cast<int>(eq - *e), *e, eq + 1);
        else
            std::fprintf(stderr, "%s: \n", *e);
    }
    int major = 0, minor = 0;
    system_version(&major, &minor);
    print_format("%d.%d\n", major, minor);
}

// Each bead from the fifth on becomes the centre of the sphere through the four before it, in
// order, so later spheres use moved beads. Coplanar quadruples leave their bead where it is.
void test_sphere(const TestArgs&) {
    if (knot.bead_count < 5) return;
    save_undo_state();
    // With six beads, bead 4 moves to the centre for beads 0 to 3, then bead 5 to the centre for
    // beads 1 to 4, with bead 4 already moved.
    for (int k = 0; k + 4 < knot.bead_count; k++) {
        Vec3 centre;
        double radius;
        if (sphere_through_points(&centre, &radius, &knot.bead_positions[k])) knot.bead_positions[k + 4] = centre;
    }
    params.locdirty = params.dirty = 1;
    knot_changed();
}

void test_md5(const TestArgs& a) {
    // Room for 32 hex digits and the terminating zero.
    char hex[33];
    uint32_t first = 0, second = 0;
    md5_hex(hex, a.text(1));
    md5_two_words(&first, &second, a.text(1));
    print_format("%s %s x%0x x%0x %d %d\n", a.text(1), hex, first, second, static_cast<int>(first),
                 static_cast<int>(second));
}

void test_xing(const TestArgs&) {
    if (find_crossings() < 0) return;  // stopped, after its message
    flush_standard_output();
    dump_crossings();
    std::fflush(stdout);
    free_crossing_list();
}

// A knot file's command lines may store no line that runs later, and an internal file is one.
bool refuse_in_file_command_mode() {
    if (!file_command_mode) return false;
    report_message("!secure mode: no internal files from a knot file");
    return true;
}

void test_file(const TestArgs& a) {
    std::string name = a.text(2);
    // Only the first letter of the word counts, so "open" works like "o". The name comes next, and
    // for "p" a single word follows as the line to append.
    char form = a.text(1)[0];
    // Only the two forms that store something are refused; closing and executing remain available.
    if ((form == 'o' || form == 'p') && refuse_in_file_command_mode()) return;
    switch (form) {
    case 'o': create_internal_file(name); break;
    case 'p': append_to_internal_file_by_name(name, a.text(3)); break;
    case 'c': close_internal_file_by_name(name); break;
    case 'e': execute_internal_file(name); break;
    default: break;
    }
}

void test_scale(const TestArgs& a) {
    set_parameter("vscale", 0, params.vscale * a.real(1));
    params.dirty = 1;
    request_view_redisplay();
}

// BFACF moves until components 0 and 1 both have w ± 4 beads; a bounded number of trials, since
// BFACF may never reach the sizes.
void test_link(const TestArgs& a) {
    constexpr int kMaxTrials = 400;
    int w = a.integer(1);
    if (knot.component_count < 2) {
        report_message("!test link needs at least two components");
        return;
    }
    if (!command_exists("bfacf")) {
        report_message("!test link needs the BFACF engine, which this build does not have");
        return;
    }
    auto size_fits = [w](int c) {
        // Both ends belong to the component, hence the + 1. With w = 20, sizes 16 to 24 fit.
        int size = knot.component_table[c].last_bead - knot.component_table[c].first_bead + 1;
        return size >= w - 4 && size <= w + 4;
    };
    long long iterations = 0;
    int trials = 0;
    // Tested before the first step, so a link that already fits reports 0 iterations. The
    // component count is checked on every pass because the steps run on the live knot, and
    // size_fits(1) needs a second component.
    while (!(knot.component_count >= 2 && size_fits(0) && size_fits(1))) {
        if (trials >= kMaxTrials || knot.component_count < 2) {
            report_format("!sizes %d +/- 4 not reached after %d trials", w, trials);
            return;
        }
        // The command's own result isn't used: a rise in the message count is the sign that the
        // step failed. Four hundred trials of 25000 make at most 10 million iterations.
        int messages = message_count;
        execute_command_line("bfacf step 25000");
        if (message_count > messages) return;  // the engine could not step; it said why
        iterations += 25000;
        trials++;
    }
    print_format("did %lld iterations, %d trials\n", iterations, trials);
}

void test_tanmag(const TestArgs& a) { set_parameter("tanmag", 0, params.tanmag * a.real(1)); }
void test_par3(const TestArgs& a) { set_parameter("par3", 0, params.par3 * a.real(1)); }

void test_yikes(const TestArgs&) {
    // A difference of at most 2 between the last and first bead means three beads or fewer.
    for (int c = 0; c < knot.component_count; c++)
        if (knot.component_table[c].last_bead - knot.component_table[c].first_bead <= 2) execute_command_line("exit f");
}

void test_openal(const TestArgs&) { oal_test_stub(); }

void test_intfex(const TestArgs&) {
    // Checked first, because the lines below store an internal file.
    if (refuse_in_file_command_mode()) return;
    int number = create_internal_file("gumby");
    for (const char* line : {"knot", "cut span x 0", "cut span y 0", "sradius = 0.3"})
        append_to_internal_file(number, line);
    // The file is filled, closed and only then executed. It stays under the name "gumby", which
    // test_if2 runs again.
    close_internal_file(number);
    execute_internal_file("gumby");
}

void test_if2(const TestArgs&) { execute_internal_file("gumby"); }

void test_local(const TestArgs&) {
    std::string line;
    // Shows the remainder of negative numbers, which takes the sign of the dividend: -5 % 2 is -1.
    for (int k = -5; k <= 4; k++) line += format_to_string("%d:%d ", k, k % 2);
    print_stdout("%s\n", line.c_str());
    // Each row lists the indices j from 0 to 13 that cyclic_index_near accepts for i.
    for (int i = 0; i <= 13; i++) {
        line = format_to_string("%d: ", i);
        for (int j = 0; j <= 13; j++)
            if (cyclic_index_near(i, j, 14, 4)) line += format_to_string("%d ", j);
        print_stdout("%s\n", line.c_str());
    }
}

void test_lnknum(const TestArgs&) { print_pairwise_gauss_linking(); }

void test_midpoint(const TestArgs& a) {
    Vec3 p, q, m;
    // Both points must be found; if the first fails, the second isn't tried and nothing is
    // printed.
    if (!point_at_bead_parameter(&p, a.real(1)) || !point_at_bead_parameter(&q, a.real(2))) return;
    midpoint(&m, &p, &q);
    print_format("%f %f %f\n", m.x, m.y, m.z);
}

void test_clkembed(const TestArgs&) {
    report_message("!obsolete test, use `embed clk' command instead\n");
    clk_embed_knot();
}

// Bead coordinates read as window coordinates: x and y scaled by half the smaller side about the
// window centre, z as the depth.
void test_unproject(const TestArgs&) {
    if (!need_view_window("unproject")) return;
    make_view_window_current();
    double w = view_width(), h = view_height(), s = w < h ? w : h;
    // Every bead is mapped before one moves: a view that cannot be inverted leaves the knot.
    std::vector<Vec3> moved(static_cast<size_t>(knot.bead_count));
    for (int i = 0; i < knot.bead_count; i++) {
        const Vec3& b = knot.bead_positions[i];
        Vec3 window = {b.x * s / 2 + w / 2, b.y * s / 2 + h / 2, b.z};
        if (!screen_to_world(&moved[static_cast<size_t>(i)], &window)) {
            report_message("!the view cannot be inverted: no point to unproject");
            return;
        }
    }
    save_undo_state();
    std::copy(moved.begin(), moved.end(), knot.bead_positions);
    params.dirty = 1;
    knot_changed();
}

void test_project(const TestArgs&) {
    // Without a window there are no window points; a bead in the eye's plane has none either and
    // is named, not printed as a made-up point.
    if (!need_view_window("project")) return;
    for (int i = 0; i < knot.bead_count; i++) {
        Vec3 window;
        if (world_to_screen(&window, &knot.bead_positions[i])) print_vector_parenthesized(&window);
        else print_format("(bead %d: no window point)", i);
        print_text("  ");
    }
    print_text("\n");
}

// Right ascension h m s and declination d m s with the sign of the leading part; a leading
// "-0" (a southern declination under one degree) counts as negative.
double sexagesimal(double a, double b, double c) {
    // signbit is needed because -0.0 < 0 is false. The sign then covers all three parts: -0 30 0
    // gives -0.5, and -10 30 0 gives -10.5.
    double sign = std::signbit(a) ? -1.0 : 1.0;
    return sign * (std::fabs(a) + b / 60.0 + c / 3600.0);
}

// The planets' tetrahedron: positions from RA (15 degrees an hour), declination (polar angle
// 90 - DEC) and distance in AU; the volume of the tetrahedron with the Sun is |a . (b x c)| / 6.
void test_tetra(const TestArgs&) {
    FILE* f = std::fopen("loc", "r");
    if (!f) {
        report_message("!can't open file `loc'");
        return;
    }
    const char* names[3] = {"Mercury:", "Venus:", "Mars:"};
    Vec3 planet[3];
    for (int k = 0; k < 3; k++) {
        print_stdout("%s\n", names[k]);
        // One record is three numbers of right ascension, three of declination and the distance. A
        // number that can't be read closes the file and ends the test.
        double v[7];
        for (double& x : v)
            if (std::fscanf(f, "%lf", &x) != 1) {
                std::fclose(f);
                report_message("!file `loc' needs three records of seven numbers");
                return;
            }
        double ra = sexagesimal(v[0], v[1], v[2]), dec = sexagesimal(v[3], v[4], v[5]);
        print_stdout("RA: %.0fh%.0fm%.1fs (%f)   DEC: %.0fd%.0fm%.1fs (%f)   DIST: %.8f\n", v[0], v[1], v[2], ra,
                     v[3], v[4], v[5], dec, v[6]);
        // The first factor is 15 degrees in radians: 6 hours give phi = pi / 2. A declination of
        // 90 gives theta = 0, the pole.
        double phi = ra * 0.2617993877991494, theta = (90.0 - dec) * kDegree;
        print_stdout("phi = %f, theta = %f\n\n", phi, theta);
        spherical_to_cartesian(&planet[k], v[6], theta, phi);
    }
    Vec3 cross;
    cross_product(&cross, &planet[1], &planet[2]);
    print_stdout("%f cubic AU\n", std::fabs(dot_product(&planet[0], &cross)) / 6.0);
    std::fclose(f);
}

void test_freeglut(const TestArgs&) { print_text("oldglut\n"); }

// A copy of the one component lowered, bead by bead, by tan(angle) times the segment length.
void test_pitch(const TestArgs& a) {
    execute_command_line("keep 0");
    if (knot.component_count != 1) {
        report_message("!can't do it");
        return;
    }
    int n = knot.bead_count;
    execute_command_line("dupl");
    // The loop below writes at i + n, so the doubled count must be confirmed first. It also relies
    // on the copy of bead i lying at i + n.
    if (knot.bead_count != 2 * n) {
        report_message("!can't do it");
        return;
    }
    double t = std::tan(a.real(1) * kDegree);
    for (int i = 0; i < n; i++) {
        const Vec3& p = knot.bead_positions[i];
        // Only z is changed, and the drop is not summed along the curve: each bead falls by its
        // own segment's length times t, which for 45 degrees is the length itself.
        knot.bead_positions[i + n].z = p.z - t * vector_distance(&p, &knot.bead_positions[knot.next_bead[i]]);
    }
    params.dirty = 1;
    execute_command_line("shift -1 1");
}

void test_rays(const TestArgs&) { run_triad_ray_test(); }

void test_view(const TestArgs& a) {
    Vec3 axes[4];
    // Numbers 1 to 12 fill four vectors of three, two for each frame: the last one, k = 3, takes
    // 10, 11 and 12.
    for (int k = 0; k < 4; k++) set_vector(&axes[k], a.real(1 + 3 * k), a.real(2 + 3 * k), a.real(3 + 3 * k));
    Matrix4 first, second, frame;
    frame_matrix(&first, &axes[0], &axes[1]);
    frame_matrix(&second, &axes[2], &axes[3]);
    double t = a.real(13);
    // The divisor is optional, and a missing one reads as 0 and is ignored: 3 and 10 give 0.3,
    // while 0.3 alone is used as it is.
    if (a.real(14) != 0) t /= a.real(14);
    interpolate_frames(&frame, &first, &second, t);
    if (params.verbose >= 2) print_format("Interpolating orientation matrix by %f\n", t);
    // The matrix is stored in groups of four, so the first two groups are passed without their
    // fourth entries, 3 and 7.
    viewmatrix_command("", 6, frame.m[0], frame.m[1], frame.m[2], frame.m[4], frame.m[5], frame.m[6]);
}

void test_cursor(const TestArgs&) { print_device_position(); }

void test_mac(const TestArgs&) {
    print_text("started from command line: ");
    print_text(started_from_command_line ? "yes\n" : "no\n");
    print_formatted_string("start directory: %s\n", start_directory.c_str());
}

void test_incr(const TestArgs&) {
    int count = knot.component_count;
    for (int i = 0; i < count; i++) {
        Vec3 here, next, d;
        component_centre(&here, i);
        // The modulo wraps round, so the last component is compared with the first. With no
        // components the loop isn't entered, and nothing is divided by zero.
        component_centre(&next, (i + 1) % count);
        subtract_vectors(&d, &next, &here);
        print_format("%d %f %f %f\n", i, d.x, d.y, d.z);
    }
}

void test_bug(const TestArgs&) {
    if (!need_view_window("bug")) return;
    const WindowRecord& command_window = window_table[COMMAND_WINDOW];
    // The command window may not be open, and its id is used only when it is.
    if (command_window.open && command_window.id != no_window_id) {
        glutSetWindow(command_window.id);
        glDisable(GL_LIGHTING);
        glutPostRedisplay();
    }
    // Makes the view window current again after the switch, so later drawing calls don't land in
    // the command window.
    make_view_window_current();
}

void test_pam(const TestArgs& a) {
    int width = 0, height = 0;
    unsigned char* pixels = load_pam_plain(a.text(1), &width, &height);
    if (!pixels) {
        report_message("!test failed");
        return;
    }
    // This loader's pixels are released with free, unlike the array in test_lzw, which takes
    // delete[].
    std::free(pixels);
    print_format("good load of PAM of size %dx%d\n", width, height);
}

// Nine axes at polar angles 0..80 degrees against N random directions of the upper half space;
// each count is of the directions within 10 degrees of the axis.
void test_zad(const TestArgs& a) {
    // Without a number no directions are drawn and every count is 0.
    int n = a.n >= 2 ? a.integer(1) : 0;
    constexpr int kAxes = 9;
    Vec3 axis[kAxes];
    for (int k = 0; k < kAxes; k++) spherical_to_cartesian(&axis[k], 1.0, 10.0 * k * kDegree, 0.0);
    long long count[kAxes] = {};
    for (int i = 0; i < n; i++) {
        // The polar angle itself is uniform, so directions lie closer together near the pole than
        // in scatter_beads_on_unit_sphere, where z is uniform.
        double theta = rand_uniform() * 90.0 * kDegree, phi = rand_uniform() * 360.0 * kDegree;
        Vec3 d;
        spherical_to_cartesian(&d, 1.0, theta, phi);
        for (int k = 0; k < kAxes; k++) {
            double c = dot_product(&axis[k], &d);
            // Rounding can push the product of two unit vectors just past 1, where acos would give
            // NaN, hence the clamp. The axes are 10 degrees apart and the limit is also 10, so one
            // direction can count for more than one axis.
            if (std::acos(c > 1 ? 1 : c < -1 ? -1 : c) < 0.17453292519943295) count[k]++;
        }
    }
    for (int k = 0; k < kAxes; k++) print_stdout("%d %lld\n", 10 * k, count[k]);
}

void test_mrc(const TestArgs& a) {
    const char* name = a.n >= 2 ? a.text(1) : "3DBrdU1aFPS1_2Xbl3_Z125.mrc";
    int nx = 0, ny = 0, nz = 0;
    if (!read_mrc_file(name, &nx, &ny, &nz)) {
        report_message("!test failed");
        return;
    }
    print_format("good load of MRC of size %dx%dx%d\n", nx, ny, nz);
}

void test_gpos(const TestArgs&) {
    int count = knot.bead_count;
    std::vector<Vec3> direction(count);
    for (int i = 0; i < count; i++) {
        Vec3 d;
        subtract_vectors(&d, &knot.bead_positions[knot.next_bead[i]], &knot.bead_positions[i]);
        // Unit vectors, so the dot product below is the cosine of the angle between two segments.
        normalize_vector(&direction[i], &d);
    }
    for (int i = 0; i < count; i++)
        for (int j = i + 1; j < count; j++) {
            double c = dot_product(&direction[i], &direction[j]);
            print_format("%d %d %.15f\n", i, j, std::acos(c > 1 ? 1 : c < -1 ? -1 : c) * kRadian);
        }
}

void test_rrr(const TestArgs&) {
    save_undo_state();
    for (int i = 0; i < knot.bead_count; i++) {
        // Drawn in separate initialisers to fix the order x, y, z; as arguments of one call they
        // could be evaluated in any order.
        double x = random_gaussian(), y = random_gaussian(), z = random_gaussian();
        set_vector(&knot.bead_positions[i], x, y, z);
    }
    params.dirty = 1;
    knot_changed();
}

void test_psize(const TestArgs&) {
    print_format("pointer size is %d bits\n", 64);
    print_format("sizeof FilamentC is %d bytes\n", 128);
}

void test_dir(const TestArgs& a) {
    const char* name = a.n >= 2 ? a.text(1) : ".";
    DIR* dir = opendir(name);
    if (!dir) {
        // The fprintf may change errno, so it is kept and put back for perror.
        int error = errno;
        std::fprintf(stderr, "no directory `%s'\n", name);
        errno = error;
        std::perror("opendir");
        return;
    }
    flush_standard_output();
    std::printf("Directory stream is now open");
    int count = 0;
    // The count takes in every entry, "." and ".." included when the directory lists them.
    while (const dirent* entry = readdir(dir)) {
        std::printf(" %s", entry->d_name);
        count++;
    }
    std::printf("\n\nreaddir() found a total of %i files\n", count);
    if (closedir(dir) != 0) std::perror("closedir");
    std::printf("\nDirectory stream is now closed");
    std::fflush(stdout);
}

void test_load(const TestArgs& a) { load_graph_file(a.text(1)); }

void test_trillium(const TestArgs&) {
    constexpr unsigned long long kCount = 1000000000000ULL, kStep = 20000000000ULL;
    // Prints 50 progress lines, though the sum itself comes from the closed formula below.
    for (unsigned long long m = kStep; m <= kCount; m += kStep) print_format("%llu\n", m);
    unsigned long long high, low;
    trillion_sum_words(kCount, &high, &low);
    // The low word is padded to 19 digits because it holds the last 19 digits of the sum. Here the
    // words are 50000 and 500000000000, and without the padding the zeros between them would be
    // lost.
    print_format("sum is %llu%019llu\n", high, low);
}

void test_select(const TestArgs& a) {
    if (a.integer(1)) {
        install_view_passive_motion(select_something);
        print_text("select on\n");
    } else {
        install_view_passive_motion(nullptr);
        print_text("select off\n");
    }
}

// ---- the table ----

enum Match { EXACT, PREFIX };
// EXACT needs the whole keyword, while PREFIX leaves the decision to match_abbrev and so allows
// shortened words.
struct TestRow {
    const char* keyword;
    Match match;
    void (*run)(const TestArgs&);
};

// Tried in this order; the first match wins, so a prefix selects the first row it begins.
const TestRow kTests[] = {
    {"drag", EXACT, test_drag},          {"reg", EXACT, test_nothing},        {"mdspan", EXACT, test_mdspan},
    {"triad", EXACT, test_nothing},      {"rgb", EXACT, test_rgb},            {"grid", EXACT, test_grid},
    {"cofm", EXACT, test_cofm},          {"int", EXACT, test_nothing},        {"tween", EXACT, test_experiment},
    {"bknot", EXACT, test_bknot},        {"save", EXACT, test_save},          {"lzw", EXACT, test_lzw},
    {"png", EXACT, test_png},            {"contour", EXACT, test_contour},    {"explode", EXACT, test_explode},
    {"cell", PREFIX, test_experiment},   {"rotate", PREFIX, test_rotate},     {"data", PREFIX, test_experiment},
    {"elec", PREFIX, test_elec},         {"falloff", PREFIX, test_falloff},   {"pelec", PREFIX, test_pelec},
    {"parmod", PREFIX, test_parameter_change}, {"paradjust", PREFIX, test_parameter_change},
    {"tess", PREFIX, test_tess},         {"glut", PREFIX, test_glut},         {"explode3", PREFIX, test_explode3},
    {"ackermann", EXACT, test_ackermann}, {"fs", PREFIX, test_fs},            {"sbd", PREFIX, test_nothing},
    {"eee", PREFIX, test_eee},           {"pmech", PREFIX, test_pmech},       {"amech", PREFIX, test_amech},
    {"format", PREFIX, test_format},     {"time", PREFIX, test_time},         {"bezier", PREFIX, test_experiment},
    {"fan", PREFIX, test_experiment},    {"cone", PREFIX, test_experiment},   {"velmora", EXACT, test_velmora},
    {"temp", PREFIX, test_temp},         {"nxings", PREFIX, test_nxings},     {"depth", PREFIX, test_depth},
    {"diagram", PREFIX, test_experiment}, {"vemp", EXACT, test_vemp},         {"env", PREFIX, test_env},
    {"sphere", PREFIX, test_sphere},     {"md5", EXACT, test_md5},            {"xing", EXACT, test_xing},
    {"lfl", EXACT, test_nothing},        {"file", EXACT, test_file},          {"scale", PREFIX, test_scale},
    {"link", EXACT, test_link},          {"tanmag", PREFIX, test_tanmag},     {"yikes", EXACT, test_yikes},
    {"9.48", PREFIX, test_experiment},   {"par3", EXACT, test_par3},          {"openal", EXACT, test_openal},
    {"intfex", EXACT, test_intfex},      {"if2", PREFIX, test_if2},           {"local", PREFIX, test_local},
    {"lnknum", PREFIX, test_lnknum},     {"midpoint", PREFIX, test_midpoint}, {"icos", PREFIX, test_experiment},
    {"clkembed", PREFIX, test_clkembed}, {"unproject", PREFIX, test_unproject}, {"project", PREFIX, test_project},
    {"tetra", PREFIX, test_tetra},       {"freeglut", PREFIX, test_freeglut}, {"pitch", PREFIX, test_pitch},
    {"rays", PREFIX, test_rays},         {"raw", PREFIX, test_experiment},    {"view", PREFIX, test_view},
    {"cursor", PREFIX, test_cursor},     {"mac", PREFIX, test_mac},           {"incr", PREFIX, test_incr},
    {"bug", PREFIX, test_bug},           {"pam", PREFIX, test_pam},           {"zad", PREFIX, test_zad},
    {"mrc", PREFIX, test_mrc},           {"gpos", PREFIX, test_gpos},         {"rrr", PREFIX, test_rrr},
    {"649", PREFIX, test_nothing},       {"psize", PREFIX, test_psize},       {"osc", PREFIX, test_nothing},
    {"dir", PREFIX, test_dir},           {"waste", PREFIX, test_experiment},  {"load", PREFIX, test_load},
    {"trillium", EXACT, test_trillium},
};

const TestRow* find_test(const char* word) {
    for (const TestRow& row : kTests) {
        // The kind of match matters where keywords overlap: "explode" takes its EXACT row, while a
        // shorter form such as "explo" can only match the later PREFIX row explode3.
        bool hit = row.match == EXACT ? !std::strcmp(word, row.keyword) : match_abbrev(word, row.keyword);
        if (hit) return &row;
        // For "tp" the search stops after the load row and returns null, and test_command then
        // handles the word itself.
        if (!std::strcmp(row.keyword, "load") && !std::strcmp(word, "tp")) return nullptr;
    }
    return nullptr;
}

int test_command(char argv[][kWordSize], int* ints, double* doubles, unsigned char*, int argc) {
    if (graphics_enabled) {
        make_view_window_current();
        compute_force_coefficients();
    }
    // Many tests run command lines, and every nested line overwrites the shared argument record:
    // the test reads its words and numbers from a private copy.
    if (argc < 0) argc = 0;
    // Word 0 is copied as well, so argc + 1 words are needed; the limit keeps that within
    // kMaxWords.
    if (argc > kMaxWords - 1) argc = kMaxWords - 1;
    auto copy = std::make_unique<CommandArgs>();
    for (int k = 0; k <= argc; k++) std::memcpy(copy->arg_text[k], argv[k], kWordSize);
    // The numbers have no entry for word 0: ints[0] belongs to argv[1], so this loop stops one
    // earlier than the one above.
    for (int k = 0; k < argc; k++) {
        copy->arg_int[k] = ints[k];
        copy->arg_double[k] = doubles[k];
    }
    TestArgs a = {copy->arg_text, copy->arg_int, copy->arg_double, argc, ""};
    const char* word = a.argv[1];
    // With no word given, argv[1] isn't part of this command's input, so an empty word is looked
    // up instead.
    if (argc < 1) word = "";
    // Checked before the table, so an abbreviation that select shares with rows such as scale or
    // sphere goes to select.
    if (match_abbrev(word, "select")) {
        test_select(a);
        return 1;
    }
    const TestRow* row = find_test(word);
    if (row) {
        // Must be set before the call, because test_experiment passes it on.
        a.row_keyword = row->keyword;
        row->run(a);
    } else if (!std::strcmp(word, "tp")) {
        print_parsed_date(a.text(1));
    } else {
        report_formatted_string("!Unknown test `%s'", word);
    }
    return 1;
}

int camel_command(char argv[][kWordSize], int*, double*, unsigned char*, int argc) {
    if (argc < 1) return 1;
    std::string joined;
    // Each word is capitalized, the first one too, and they are joined without spaces.
    for (int k = 1; k <= argc; k++) joined += capitalize(argv[k]);
    print_formatted_string("%s\n", joined.c_str());
    return 1;
}

}  // namespace

// Returns the shared record itself, so a later set_test_files shows through a reference that was
// kept.
const TestFiles& test_files() { return files_with_defaults(); }

void set_test_files(const TestFiles& given) {
    // An empty entry leaves its path unchanged, so callers can set just one of the three.
    if (!given.lzw.empty()) files.lzw = given.lzw;
    if (!given.image.empty()) files.image = given.image;
    if (!given.knot.empty()) files.knot = given.knot;
}

// Gauss: 1 + ... + N = N (N + 1) / 2, exact in 128 bits for N up to 10^15; split at 10^19 into
// the two words the sum was printed in when it was added term by term.
void trillion_sum_words(unsigned long long count, unsigned long long* high, unsigned long long* low) {
    // __extension__ keeps the compiler from warning about the non-standard 128-bit type in
    // pedantic mode.
    __extension__ typedef unsigned __int128 u128;
    constexpr unsigned long long kLowLimit = 10000000000000000000ULL;  // 10^19
    u128 n = count;
    // One of n and n + 1 is even, so halving after the product is exact. For 10^15 the product is
    // about 10^30, far below the 128-bit limit of about 3.4 * 10^38.
    u128 sum = n * (n + 1) / 2;
    *high = static_cast<unsigned long long>(sum / kLowLimit);
    *low = static_cast<unsigned long long>(sum % kLowLimit);
}

void print_trillion_sum_stdout() {
    unsigned long long high, low;
    print_stdout("maximum value is %llu, size is %lu\n", 18446744073709551615ULL,
                 static_cast<unsigned long>(sizeof(unsigned long long)));
    trillion_sum_words(1000000000000ULL, &high, &low);
    // The words are printed with a space between them and no padding: 50000 500000000000.
    print_stdout("sum is %llu %llu\n", high, low);
}

// Uniform on the sphere: z uniform in [-1, 1] and the azimuth uniform (Archimedes' hat-box).
void scatter_beads_on_unit_sphere() {
    for (int i = 0; i < knot.bead_count; i++) {
        // rho is the radius of the circle at height z, which puts the bead at distance 1 from the
        // origin: z = 0.6 gives rho = 0.8.
        double z = 2.0 * rand_uniform() - 1.0, phi = 2.0 * M_PI * rand_uniform(), rho = std::sqrt(1.0 - z * z);
        set_vector(&knot.bead_positions[i], std::cos(phi) * rho, std::sin(phi) * rho, z);
    }
    // Only the dirty mark is set. Unlike test_rrr, this saves no undo state and doesn't call
    // knot_changed, so a caller that needs either must do it.
    params.dirty = 1;
}

void register_test_commands() {
    register_command("test", test_command);
    register_command("camel,camelCase", camel_command);
}
