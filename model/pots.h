// Joining open filaments into closed components through named pots: every pot holds two
// filament ends, and the walk from pot to pot along the filaments traces the closed loops.
#pragma once
#include <string>
#include <vector>

#include "model/knot.h"

struct Pot {
    std::vector<Filament> filaments; // copies, in the order they were added
    std::vector<bool> isStart;       // per filament: its start (true) or its end lies here
    std::string name;
    bool done = false;               // the walk has left this pot
    std::vector<int> serials;        // per filament: which addition put it here (tells copies apart)
};

// One joining at a time. The traces go straight to standard output once pot_debug is set.
extern bool pot_debug;
extern bool pot_dump_requested;

// From the end points rounded to the integer lattice; 1 when the current knot was replaced.
// Renames the knot's filaments "c0", "c1", ... and gives them their pot names.
int join_filaments_by_pots(Knot& knot);
// All filaments in list order, each end meeting the next filament's start, into one loop.
int join_filaments_in_order(Knot& knot);

// The stages of the pot command: start, add a knot's filaments between two named pots, finish.
void potInit();
void potAdd(Knot& knot, const std::string& startName, const std::string& endName);
int potFinish();
void pot_check(); // asks the next finish for the dump files "_tmp.txt" and "_tmp.qxs"

// 0 starts a joining, 2 finishes it; other modes do nothing and return 1.
int pot_stage(int mode);

// The table in its walking order (creation order), for the pot command and the tests.
const std::vector<Pot>& pot_list();
