// What the relaxation announces and asks during a step and between the steps of a run: the
// points of a step others follow (its start, its two phases, its end), the forces and obstacles
// others add, the drag point, the run's state and the user's stop. Redraws and the interaction
// mode go through core/view_requests.h instead. Each slot has one filler, installed at start-up;
// an empty slot is the headless answer: nothing happens, no bead is dragged, nothing is inside,
// nothing asks to stop.
#pragma once
#include "core/vec.h"

struct RelaxServices {
    // ---- Within a step, in the order the step asks.
    // With HVA the beads are the vertices of a graph, whose own relaxation takes the step instead.
    void (*relax_vertex_graph)(unsigned steps) = nullptr;
    void (*step_begins)() = nullptr;                // before anything of the step moves
    void (*step_phase)(int phase) = nullptr;        // 0 before the moves, 1 after them
    void (*outside_forces)() = nullptr;             // forces added from outside (parameter extforce)
    // The drag magnet: on while dragging is allowed, the bead dragged (-1 none), and whether the
    // drag point is being pushed along the pick ray (ray and sign written then).
    void (*enable_magnet)(int on) = nullptr;
    int (*dragged_bead)() = nullptr;
    bool (*magnet_push)(Vec3* ray, int* sign) = nullptr;
    void (*drag_point_moved)() = nullptr;           // the pushed drag point's window position follows
    void (*move_obstacles)() = nullptr;             // moving obstacles take their step
    bool (*obstacles_reflect)() = nullptr;          // beads inside an obstacle turn back
    int (*inside_obstacle)(const Vec3& p) = nullptr;
    void (*step_shown)() = nullptr;                 // each step, with graphics, after the redraw
    void (*unattended_step)() = nullptr;            // each step of an unattended show
    void (*step_ended)() = nullptr;                 // the last of each step

    // ---- The run loops.
    void (*show_run_state)() = nullptr;             // the running state is shown
    bool (*run_state_shown_first)() = nullptr;      // a batch run shows its state first
    bool (*unattended_stop_requested)() = nullptr;  // an unattended show asks the run to stop
    int (*user_interrupt)() = nullptr;              // non-zero when the user asks a long run to stop

    // ---- Commands.
    // A colour specification into three channels in [0, 1]; 0 after its own report when it is bad.
    int (*colour_spec_to_rgb)(char* spec, double out[3]) = nullptr;
};
extern RelaxServices relax_services;
