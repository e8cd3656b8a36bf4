// Tangle templates: links with tangle holders installed under a calculator character, which then
// takes as many tangles as the template has holders and puts one into each holder.
#pragma once
#include <string>
#include <vector>

#include "core/vec.h"
#include "model/tangle_holders.h"
#include "tangles/tangle_stack.h"

struct TangleTemplate {
    char character = 't';
    std::vector<TangleHolder> holders;  // copies of the link's holders, frames included
    std::vector<Vec3> positions;        // the link's beads
    std::vector<int> first, last, closed; // per component
    std::vector<TangleBead*> scratch;   // the template's beads during a placement
};

// Installs the current link and its holders under the first character of name ('t' for an empty
// name, a reserved operator or a polyhedron letter whose vertex count differs).
void install_tangle_template(const char* name);
TangleTemplate* find_tangle_template(int load, char c);
void put_tangles_in_template(TangleTemplate& t);
// The tangle tool's check of the 's' template; mass_box is its bead-mass check box.
void check_s_template(bool mass_box);
// The installed templates in installation order.
const std::vector<const TangleTemplate*> installed_tangle_templates();

// Set by each placement for the tangle tool's view: the scaled radius and centre of holder 0.
extern double template_view_radius;
extern Vec3 template_view_centre;

void register_template_command();
