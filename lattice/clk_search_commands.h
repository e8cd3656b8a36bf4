// The lattice command's searches, targets, markers, recombination and length-window sub-commands.
#pragma once

void register_clk_search_commands();
