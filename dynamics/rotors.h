// Rotors: paths copied from the knot along which a point travels at a steady rate, dragging or
// pulling a bead or a whole component with it while the rest relaxes. Owns the rotor list, its
// defaults and the rotor command.
#pragma once
#include "core/vec.h"

enum RotorFlag {
    ROTOR_CLOSED = 1,
    ROTOR_ENABLED = 2,
    ROTOR_ON = 4,       // the phase advances
    ROTOR_SHOWN = 8,
    ROTOR_MOVE = 16,
    ROTOR_PULL = 32,
    ROTOR_REVERSE = 64,
};
enum RotorAttachment { ROTOR_NONE = 0, ROTOR_BEAD = 1, ROTOR_FIRST_BEAD = 2, ROTOR_LAST_BEAD = 3, ROTOR_COMPONENT = 4 };

struct Rotor {
    Rotor* next = nullptr;
    Rotor* previous = nullptr;
    double phase = 0;      // in [0, 1)
    double frequency = 0;  // phase advance per step
    double period = 0;     // the default period at creation
    int count = 0;         // path points
    int attachment = ROTOR_NONE;
    int attachment_index = 0;
    int attached_bead = -1;  // the bead acted on in the last step (drawn)
    double colour[3] = {0, 0, 0};
    int flags = 0;
    Vec3 point{0, 0, 0};
    char* name = nullptr;
    int group = 0;
    Vec3* path = nullptr;
};

extern Rotor* first_rotor;
extern int rotors_active;    // set when rotors are made; cleared by rotor init and the reset
extern double rotor_scale;   // the marker size of every rotor

// Moves the rotor's point to its phase along the path (a closed path wraps to its first point).
void update_rotor_pos(Rotor* r);
// One step of one rotor: its attachment dragged or pulled to the point, then the phase advanced.
void advance_rotor(Rotor* r);
// The step's rotor term: advance_rotor for every rotor in list order.
void apply_rotor_forces();
// Frees every rotor and restores the defaults, when rotors were made (the reset hook "rotors").
void rotor_init();

void register_rotor_commands();
