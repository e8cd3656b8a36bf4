// What the relaxation asks of the layers above it during a step and between the steps of a run:
// graph mode, camera flights, the script and plug-in calls, the edit mode's magnet, scenery, sound,
// exhibits, the control panel and the user's interrupt. Redraws and the interaction mode go
// through core/view_requests.h instead. The owners install their functions at start-up; an empty
// slot is the headless answer: nothing happens, no bead is dragged, nothing is inside, nothing asks
// to stop.
#pragma once
#include "core/vec.h"

struct RelaxServices {
    // ---- Within a step, in the order the step asks.
    void (*relax_graph)(unsigned steps) = nullptr;  // graph mode (HVA) relaxes instead of the knot
    void (*camera_step)() = nullptr;                // the next position of a camera flight, if flying
    void (*script_phase)(int phase) = nullptr;      // the script's relax callback: 0 before the moves, 1 after
    void (*plugin_forces)() = nullptr;              // the update plug-in's forces (parameter extforce)
    // The magnet of the edit mode: on while dragging is allowed, the bead dragged (-1 none), and
    // whether the drag point is being pushed along the pick ray (ray and sign written then).
    void (*enable_magnet)(int on) = nullptr;
    int (*dragged_bead)() = nullptr;
    bool (*magnet_push)(Vec3* ray, int* sign) = nullptr;
    void (*drag_point_moved)() = nullptr;           // the pushed drag point's window position follows
    void (*move_scenery)() = nullptr;               // dynamic scenery moves with each step
    bool (*scenery_reflects)() = nullptr;           // beads inside scenery turn back
    int (*inside_scenery)(const Vec3& p) = nullptr;
    void (*frame_sound)() = nullptr;                // the 3-D sound follows the beads (each step, with graphics)
    void (*exhibit_interrupt)() = nullptr;          // an exhibit checks whether to stop (exhibit_mode)
    void (*proximity_map)() = nullptr;              // the proximity map follows each step

    // ---- The run loops.
    void (*draw_panel)() = nullptr;                 // the control panel shows the running state
    bool (*panel_drawn_when_idle)() = nullptr;      // a batch run draws the panel first
    bool (*exhibit_stop_requested)() = nullptr;
    int (*user_interrupt)() = nullptr;              // non-zero when the user asks a long run to stop

    // ---- Commands.
    // A colour specification into three channels in [0, 1]; 0 after its own report when it is bad.
    int (*colour_spec_to_rgb)(char* spec, double out[3]) = nullptr;
};
extern RelaxServices relax_services;
