// The turtle interpreter: the symbol table, the seven rotations, the state stack, the pen-up rule
// and the limits checked at the end of the text; and the turtle command's auto-centring switch.
#include "construct/turtle.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/command.h"
#include "core/output.h"

// Turns a string of turtle characters into a knot made of filaments. interpret resets the state,
// builds the rotation matrices and walks the text once; turns change the heading, while moves and
// draws change the position. A filament opens only at the first drawn step after the pen was up,
// so each move, push and pop splits the curve. Drawing past a limit goes on counting but stops
// storing, and the totals are judged after the last character. The turtle command only sets and
// reports the switch below, which interpret does not read.
bool turtle_auto_centre = true;

namespace {
constexpr double kDegree = 0.017453292519943295;
}

Turtle::Turtle() {
    set_identity_matrix(&left);
    right = down = up = roll_left = roll_right = around = scratch = left;
}

// Needs state.turn set first. The turn angle stays fixed while a text runs, so popping a state
// never calls for new matrices.
void Turtle::setupRotations() {
    const double d = state.turn * kDegree;
    rotation_matrix_z(&left, d);
    rotation_matrix_z(&right, -d);
    rotation_matrix_y(&down, d);
    rotation_matrix_y(&up, -d);
    rotation_matrix_x(&roll_left, d);
    rotation_matrix_x(&roll_right, -d);
    rotation_matrix_z(&around, M_PI);
}

// Flat headings come from the angle, spatial ones from the first column of the orientation.
void Turtle::updateHeading() {
    if (three_d) {
        const double* m = state.orientation.m;
        state.heading = Vec3{m[0], m[3], m[6]};
    } else {
        const double h = state.heading_angle * kDegree;
        state.heading = Vec3{std::cos(h), std::sin(h), 0};
    }
}

// Flat turns go into the matrix too, so it already holds them when the first spatial rotation
// switches the heading over to it. The product goes through scratch because the orientation is one
// of its inputs.
void Turtle::rotate(const Matrix3& r, bool spatial) {
    if (spatial) three_d = true;
    multiply_matrices(&scratch, &state.orientation, &r);
    copy_matrix(&state.orientation, &scratch);
    updateHeading();
}

void Turtle::turnLeft() {
    // The angle must change before rotate, which recomputes the heading from it.
    state.heading_angle += state.turn;
    rotate(left, false);
}
void Turtle::turnRight() {
    state.heading_angle -= state.turn;
    rotate(right, false);
}
void Turtle::pitchDown() { rotate(down, true); }
void Turtle::pitchUp() { rotate(up, true); }
void Turtle::rollLeft() { rotate(roll_left, true); }
void Turtle::rollRight() { rotate(roll_right, true); }
// Counts as spatial, so a half turn also ends flat mode.
void Turtle::turnAround() { rotate(around, true); }

bool Turtle::storing() const { return filaments <= filament_limit && points <= point_limit; }

void Turtle::drawStep(const Vec3& step) {
    // The start vertex counts as a point: "FF" gives one filament with 3 points, "FfF" two
    // filaments with 4.
    if (pen_up) {
        pen_up = false;
        filaments++;
        points++;
        if (storing()) {
            result.filaments.emplace_back();
            result.filaments.back().extendWithVertex(Vertex(state.position), true);
        }
    }
    state.position = Vec3{state.position.x + step.x, state.position.y + step.y, state.position.z + step.z};
    points++;
    // The counts only grow, so a chain is stored from its start while anything is.
    if (storing()) result.filaments.back().extendWithVertex(Vertex(state.position), true);
}

void Turtle::drawForward() { drawStep(state.heading); }
void Turtle::drawBy(double x, double y, double z) { drawStep(Vec3{x, y, z}); }

void Turtle::moveStep(const Vec3& step) {
    state.position = Vec3{state.position.x + step.x, state.position.y + step.y, state.position.z + step.z};
    pen_up = true;
}
void Turtle::moveForward() { moveStep(state.heading); }

void Turtle::push() {
    stack.push_back(state);
    // The branch gets its own filament: "F[F]F" yields three, the last two both starting where the
    // first ended.
    pen_up = true;
}

void Turtle::pop() {
    pen_up = true;
    if (stack.empty()) {
        ok = false;
        result.name = "stack underflow";
        return;
    }
    state = stack.back();
    stack.pop_back();
    ok = true;
}

void Turtle::printMatrices() {
    const char* titles[] = {"tl", "pd", "rl", "ta", "mat"};
    const Matrix3* ms[] = {&left, &down, &roll_left, &around, &state.orientation};
    for (int k = 0; k < 5; k++) {
        std::printf("%s\n", titles[k]);
        print_matrix(ms[k]);
    }
}

// a0 is the starting heading and d the turn per symbol, both in degrees.
Knot Turtle::interpret(const std::string& text, double a0, double d) {
    three_d = false;
    state = TurtleState{};
    state.turn = d;
    state.heading_angle = a0;
    setupRotations();
    set_identity_matrix(&state.orientation);
    state.heading = Vec3{std::cos(a0 * kDegree), std::sin(a0 * kDegree), 0};
    pen_up = true;
    ok = true;
    points = filaments = 0;
    // Same order as the letters in the two strings below, whose index selects the step.
    static const Vec3 lattice[6] = {{0, 1, 0}, {1, 0, 0}, {-1, 0, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    static const char* const draw_letters = "NEWSUD";
    static const char* const move_letters = "newsud";
    static const double diagonal[4][2] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
    for (unsigned char ch : text) {
        // Also keeps out a zero byte, which strchr would match at the terminator, giving index 6
        // in a table of six.
        if (ch < 38 || ch > 124) continue;
        const char c = static_cast<char>(ch);
        switch (c) {
            case 'F':
            case 'G': drawForward(); continue;
            case 'f':
            case 'g': moveForward(); continue;
            case '-': turnLeft(); continue;
            case '+': turnRight(); continue;
            case '&': pitchDown(); continue;
            case '^': pitchUp(); continue;
            case '\\':
            case '<': rollLeft(); continue;
            case '/':
            case '>': rollRight(); continue;
            case '|': turnAround(); continue;
            case '\'': three_d = true; continue;
            case '[': push(); continue;
            case ']': pop(); continue;
            case ':': printMatrices(); continue;
            default: break;
        }
        // Lattice letters and digits act only in flat mode; three_d is not part of the pushed
        // state, so a pop does not bring them back.
        if (three_d) continue;
        if (const char* p = std::strchr(draw_letters, c)) {
            drawStep(lattice[p - draw_letters]);
        } else if (const char* q = std::strchr(move_letters, c)) {
            moveStep(lattice[q - move_letters]);
        } else if (c >= '1' && c <= '4') {
            const double* v = diagonal[c - '1'];
            drawBy(v[0], v[1], 0);
        } else if (c >= '5' && c <= '8') {
            const double* v = diagonal[c - '5'];
            // Same end point as digits 1 to 4, but arched one unit up: '5' from the origin passes
            // (1/3, 1/3, 1) and (2/3, 2/3, 1) to (1, 1, 0).
            drawBy(v[0] / 3, v[1] / 3, 1);
            drawBy(v[0] / 3, v[1] / 3, 0);
            drawBy(v[0] / 3, v[1] / 3, -1);
        }
    }
    if (filaments > filament_limit) {
        ok = false;
        result.name = "too many filaments (" + std::to_string(filaments) + ")";
    }
    // Tested last, so this message replaces the filament one when both limits are exceeded.
    if (points > point_limit) {
        ok = false;
        result.name = "too many edges (" + std::to_string(points) + ")";
    }
    // A failed text returns no filaments, and the knot's name carries the reason.
    if (ok) {
        for (Filament& f : result.filaments)
            if (f.closeIfEndsMeet()) f.vertices.pop_back();  // the end vertex was the start again
    } else {
        result.filaments.clear();
    }
    return result;
}

namespace {

int turtle_command(char argv[][kWordSize], int* ints, double*, unsigned char*, int argc) {
    if (argc < 1 || !(match_abbrev(argv[1], "centre") || match_abbrev(argv[1], "center"))) return 1;
    // Without a second word the switch is only reported.
    if (argc >= 2) {
        if (!std::strcmp(argv[2], "toggle"))
            turtle_auto_centre = !turtle_auto_centre;
        else
            turtle_auto_centre = ints[1] != 0;
    }
    print_text("turtle auto-centring is ");
    print_text(turtle_auto_centre ? "on\n" : "off\n");
    return 1;
}

}  // namespace

void register_turtle_command() { register_command("turtle", turtle_command, kOpenInClosedWorld); }
