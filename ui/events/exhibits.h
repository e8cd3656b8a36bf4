// Exhibits: numbered demo scripts played in random order with a cool-down, the visitor's
// interrupt by mouse movement, the close-down to the view window alone, and the exhibit log.
#pragma once
#include <string>
#include <vector>

struct DemoRecord {
    double probability;  // chance that the sequence is accepted when drawn
    int cooldown;        // choices left before it may be drawn again (may go below 0)
    int order;           // the selection counter when it was last chosen
    int calls;           // how often it was chosen
    std::string name;    // an optional label
};

// The table (demo_count + 1 records, made by `demo Ndemos`); empty before.
const std::vector<DemoRecord>& demo_records();
int demo_cooldown_lag();

// Makes the table for n sequences with the lag (below 0: n / 2); false, after "!Bad value for
// Ndemos.", for n < 1 or a table too large.
bool init_demo_table(int n, int lag);
// The index of the chosen sequence (0 when there are none); -1, after a message, when no sequence
// has a probability above 0.
int choose_demo_randomly();

// The view window's passive-motion callback while an interrupt action is set.
int exhibit_fullscreen_blocked();

// demo, minterrupt, fullscreen/full, abcd and exhibit (the timed-command, timer and key-binding
// words register with their own modules).
void register_exhibit_commands();
