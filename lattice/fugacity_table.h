// The knot-type fugacity table (z by knot type and chain length) and the lattice pair energy of the
// engine's first component with its three parameters A, kappa and nu.
#pragma once
#include <string>

#include "lattice/clk_engine.h"

// 1 when the table holds a known z for the type at that length (stored into *out), else 0 (*out
// then holds the unknown marker when the slot exists). A final "s" of the name is dropped.
int clk_lookup_z(int length, const char* name, double* out);
// Every length at which the type's z is known, as "%d " items in table order; empty when none.
std::string clk_known_z_lengths(const char* name);

struct ClkPairEnergyParameters {
    double a, kappa, nu;
};
extern ClkPairEnergyParameters clk_pair_energy;
void clk_set_pair_energy_nu(double value);
void clk_set_pair_energy_kappa(double value);
void clk_set_pair_energy_a(double value);

// "A = %f, kappa = %f, nu = %f" of the current parameters.
std::string print_scaling_parameters();
double clk_pair_energy_of_first_component(const ClkEngine* engine);
// "A = %f, kappa = %f, nu = %f, E = %f\n"; empty without an engine.
std::string clk_pair_energy_report(const ClkEngine* engine);

// The parameter and read-out sub-commands of the lattice command (z, q, prob, epar, info, ...).
void register_clk_parameter_commands();
