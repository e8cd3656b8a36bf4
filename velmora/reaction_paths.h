// Reaction paths to the unknot: the tree of rational knots one crossing change apart, and its view.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "core/vec.h"

// One fraction of the tree; children point into nodes owned by the tree (freed with its root).
struct ReactionPathNode {
    int xings = 0;
    int expanded = 0;
    std::vector<ReactionPathNode*> children;
    std::string label;
    int child_count = 0;  // children actually held; never more than children.size()
    int p = 0, q = 0;
    ReactionPathNode* next = nullptr;
    ReactionPathNode* parent = nullptr;
    Vec3 position = {0, 0, 0};
    Vec3 text_offset = {0, 0, 0}, box_low = {0, 0, 0}, box_high = {0, 0, 0};
};

void find_reaction_pathway(int P, int Q, int MAXX, int nargs);
void read_reaction_path_children(int n, const char* file);
void layout_reaction_tree(ReactionPathNode* node, double x, double y, double angle, double spread);
void free_reaction_tree(ReactionPathNode* node);
// Exit: frees every remembered tree (each once) and forgets the tree shown.
void free_remembered_reaction_trees();
ReactionPathNode* new_reaction_path_node(int p, int q, ReactionPathNode* parent);

// The marker of a tree not placed yet in the window (tree_origin x).
constexpr double kTreeNotPlaced = -288.43572572;

// What the tree needs of the layers above: the width of a label in the console's font.
// Filled at start-up; without it a label is 8 pixels per character (the 8x13 font).
struct ReactionTreeHooks {
    int (*label_width)(const char* text) = nullptr;
};
void install_reaction_tree_hooks(const ReactionTreeHooks& hooks);
