// The knot memory: named copies of the current knot kept for the whole run, the automatic undo
// snapshots stored in it, and the undo command.
#pragma once
#include <cstddef>
#include <memory>
#include <string>

#include "model/knot_arrays.h"

class Knot;

// Set by the user-facing entry points (a typed command line, mouse edits, clicked controls) before
// they act; the next save_undo_state() stores one snapshot and clears it.
extern unsigned char undo_armed;

// Stores the current knot under the name (an existing entry is replaced) and returns 1; an empty
// knot stores nothing and removes an existing entry of that name.
int save_knot_to_memory(const char* name);
// With components and undo_armed set: clears the flag and stores "undo" + counter.
bool save_undo_state();
// The name the last undo snapshot was stored under ("" before the first).
std::string last_undo_name();
// The undo store's mark (model/knot_arrays.h), and the drop of what was stored since: a command
// that is refused and puts the knot back drops the snapshot it stored (one equal to the knot as
// it is, which the next undo would load in place of the state before the last change made) and
// leaves the run of quick undos and the armed flag as the mark found them.
UndoMark undo_mark();
void drop_undo_states_since(const UndoMark& mark);
// The bead positions of an entry, shared (they stay valid after the entry is replaced or removed);
// null when there is no such entry.
std::shared_ptr<const PositionBlock> stored_bead_positions(const char* name);
// save_undo_state() for a knot whose positions are held already in the block (of bead_count
// entries), which the snapshot then shares instead of copying.
bool save_undo_state_with(std::shared_ptr<const PositionBlock> positions);
// Puts the entry back (combine: append its components to a non-empty knot); 1 on success, 0 when
// there is no entry. save_redo stores the current knot as "redo" first. Ends with the automatic
// colouring; the caller runs knot_changed().
int load_knot_from_memory(const char* name, int combine, int report_missing, int save_redo);
// "list" lists the store, "init" clears it, anything else is one undo step.
void perform_undo(const char* word);
void clear_memo_store(); // also clears the internal files
bool memo_entry_exists(const char* name);
// The entry as a Knot (as copyFromGlobalKnot would have built it); false when absent.
bool memo_entry_as_knot(const char* name, Knot& out);
// Bytes the store holds for bead positions and records (for the memory benchmark).
size_t memo_store_bytes();
int memo_store_size();

void register_knot_memory_commands();
