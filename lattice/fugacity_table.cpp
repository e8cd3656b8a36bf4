// Owns the fugacity table and the pair-energy parameters; the table is constant, the parameters
// change only through their setters.
#include "lattice/fugacity_table.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

ClkPairEnergyParameters clk_pair_energy = {0.01, 0.32, -0.26};

namespace {

constexpr int kLengthCount = 32;
constexpr int kTypeCount = 93;
constexpr double kUnknown = 108.0;  // any entry above 1 is unknown

const int kLengths[kLengthCount] = {56,  60,  65,  70,  75,  80,  85,  90,  95,  100, 105,
                                    110, 115, 120, 124, 125, 130, 135, 140, 145, 150, 155,
                                    160, 165, 170, 175, 180, 185, 190, 195, 200, 300};

// The 93 five-character slots: the unknot, the prime knots to nine crossings in knot-table order,
// then the composites.
struct TypeSlots {
    char name[kTypeCount][6];
    TypeSlots() {
        int k = 0;
        auto add = [&](const char* prefix, int first, int last) {
            for (int i = first; i <= last; i++) std::snprintf(name[k++], 6, "%s_%d", prefix, i);
        };
        add("0", 1, 1);
        add("3", 1, 1);
        add("4", 1, 1);
        add("5", 1, 2);
        add("6", 1, 3);
        add("7", 1, 7);
        add("8", 1, 21);
        add("9", 1, 49);
        add("6c", 1, 2);
        add("7c", 1, 1);
        add("8c", 1, 5);
    }
};
const TypeSlots& slots() {
    static const TypeSlots s;
    return s;
}

// The measured fugacities we hold; every other slot and length is unknown. They grow with length
// towards the critical value 0.2134 of the cubic lattice.
struct KnownZ {
    const char* type;
    int length;
    double z;
};
const KnownZ kKnown[] = {
    {"3_1", 56, 0.196565332031},  {"3_1", 100, 0.20799753418},   {"3_1", 150, 0.210797265625},
    {"3_1", 200, 0.211841619444}, {"3_1", 300, 0.21258205671},   {"4_1", 56, 0.183241210937},
    {"4_1", 100, 0.204489135742}, {"4_1", 150, 0.209209442139},  {"4_1", 200, 0.21094777832},
    {"4_1", 300, 0.212185642961}, {"5_1", 56, 0.173507421875},   {"5_1", 100, 0.201897705078},
    {"5_1", 150, 0.208093261719}, {"5_1", 200, 0.210230151367},  {"5_1", 300, 0.211782493672},
    {"8_21", 56, 0.1176578125},   {"8_21", 100, 0.190959472656}, {"8_21", 150, 0.203581542969},
    {"8_21", 200, 0.207690429687}, {"9_1", 100, 0.181724414062}, {"9_1", 150, 0.200063769531},
    {"6c_1", 56, 0.15021015625},  {"6c_1", 100, 0.196146459961}, {"6c_1", 150, 0.205369125366},
    {"6c_1", 200, 0.208560671997}, {"8c_5", 56, 0.0691484375},   {"8c_5", 100, 0.182283789063},
    {"8c_5", 150, 0.199876416016}, {"8c_5", 200, 0.205525708008},
};

struct Table {
    double z[kLengthCount][kTypeCount];
    Table() {
        for (auto& row : z)
            for (double& v : row) v = kUnknown;
        for (const KnownZ& k : kKnown) {
            int li = -1, ti = -1;
            for (int i = 0; i < kLengthCount; i++)
                if (kLengths[i] == k.length) li = i;
            for (int i = 0; i < kTypeCount; i++)
                if (std::strcmp(slots().name[i], k.type) == 0) ti = i;
            if (li >= 0 && ti >= 0) z[li][ti] = k.z;
        }
    }
};
const Table& table() {
    static const Table t;
    return t;
}

int type_slot(const char* name) {
    if (!name || std::strlen(name) > 5) return -1;
    char key[6];
    std::snprintf(key, sizeof key, "%s", name);
    size_t n = std::strlen(key);
    if (n > 0 && key[n - 1] == 's') key[n - 1] = '\0';
    for (int i = 0; i < kTypeCount; i++)
        if (std::strcmp(slots().name[i], key) == 0) return i;
    return -1;
}

}  // namespace

int clk_lookup_z(int length, const char* name, double* out) {
    if (!name || std::strlen(name) > 5) return 0;
    int li = -1;
    for (int i = 0; i < kLengthCount; i++)
        if (kLengths[i] == length) li = i;
    if (li < 0) return 0;
    int ti = type_slot(name);
    if (ti < 0) return 0;
    double z = table().z[li][ti];
    if (out) *out = z;
    return z <= 1.0 ? 1 : 0;
}

std::string clk_known_z_lengths(const char* name) {
    std::string out;
    int ti = type_slot(name);
    if (ti < 0) return out;
    for (int i = 0; i < kLengthCount; i++)
        if (table().z[i][ti] <= 1.0) out += std::to_string(kLengths[i]) + " ";
    return out;
}

void clk_set_pair_energy_nu(double value) { clk_pair_energy.nu = value; }
void clk_set_pair_energy_kappa(double value) { clk_pair_energy.kappa = value; }
void clk_set_pair_energy_a(double value) { clk_pair_energy.a = value; }

std::string print_scaling_parameters() {
    char text[160];
    std::snprintf(text, sizeof text, "A = %f, kappa = %f, nu = %f", clk_pair_energy.a, clk_pair_energy.kappa,
                  clk_pair_energy.nu);
    return text;
}

// E = sum over vertex pairs i < j that are not ring neighbours (j >= i + 2, without (0, n-1)) of
// A exp(-kappa d) / d, plus nu for each pair at unit distance; d is the taxicab distance of the two
// lattice vertices (edge starts of the first component in ring order). Fewer than four edges: 0.
double clk_pair_energy_of_first_component(const ClkEngine* engine) {
    if (!engine || !engine->first_component) return 0.0;
    const ClkComponent* c = engine->first_component;
    int n = c->edge_count;
    if (n < 4) return 0.0;
    const ClkEdge* ei = c->first;
    double energy = 0.0;
    for (int i = 0; i < n; i++, ei = ei->next) {
        const ClkEdge* ej = ei->next->next;
        for (int j = i + 2; j < n; j++, ej = ej->next) {
            if (i == 0 && j == n - 1) continue;
            int d = std::abs(ei->start.x - ej->start.x) + std::abs(ei->start.y - ej->start.y) +
                    std::abs(ei->start.z - ej->start.z);
            if (d == 0) continue;  // a self-touching ring is not a lattice knot; no finite energy
            energy += clk_pair_energy.a * std::exp(-clk_pair_energy.kappa * d) / d;
            if (d == 1) energy += clk_pair_energy.nu;
        }
    }
    return energy;
}

std::string clk_pair_energy_report(const ClkEngine* engine) {
    if (!engine) return std::string();
    char text[200];
    std::snprintf(text, sizeof text, "%s, E = %f\n", print_scaling_parameters().c_str(),
                  clk_pair_energy_of_first_component(engine));
    return text;
}
