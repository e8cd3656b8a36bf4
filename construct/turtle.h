// The turtle that draws L-system productions and lattice walks: open chains of points, one
// Filament of its own Knot each. A planar mode follows a heading angle and takes lattice steps; the
// first spatial rotation switches to a three-dimensional mode led by an orientation matrix.
#pragma once
#include <deque>
#include <string>

#include "core/vec.h"
#include "model/knot.h"

// What the state stack saves: turn increment and heading angle (degrees), heading vector,
// position and orientation (by rows).
struct TurtleState {
    double turn = 0;
    double heading_angle = 0;
    Vec3 heading{1, 0, 0};
    Vec3 position{0, 0, 0};
    Matrix3 orientation = kIdentityMatrix3;
};

extern bool turtle_auto_centre;  // the callers centre the drawing (on by default)

class Turtle {
public:
    TurtleState state;
    int point_limit = 1022;
    int filament_limit = 102;
    bool three_d = false;
    bool auto_centre = true;
    bool ok = true;

    Turtle();
    // Reads the text with initial heading a0 and turn increment d (degrees) and returns the drawing:
    // its name holds the error text, and a failed drawing has no filaments. The state after the call
    // stays readable.
    Knot interpret(const std::string& text, double a0, double d);

    void turnLeft();
    void turnRight();
    void pitchDown();
    void pitchUp();
    void rollLeft();
    void rollRight();
    void turnAround();
    void drawForward();
    void drawStep(const Vec3& step);
    void drawBy(double x, double y, double z);
    void moveForward();
    void moveStep(const Vec3& step);
    void push();
    void pop();
    void updateHeading();
    void setupRotations();
    void printMatrices();

private:
    std::deque<TurtleState> stack;
    Knot result;
    bool pen_up = true;
    // Points and filaments drawn so far. Once a limit is passed the drawing can only fail, so no
    // further point or filament is stored; the counts go on for the error text.
    long long points = 0;
    long long filaments = 0;
    Matrix3 left, right, down, up, roll_left, roll_right, around, scratch;

    void rotate(const Matrix3& r, bool spatial);
    bool storing() const;
};

void register_turtle_command();
