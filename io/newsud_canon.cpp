// The getnews command: the knot's NEWSUD text, the choice of NEWSUD writer, and the canonical
// NEWSUD code computed from the step letters alone (the knot itself is never moved).
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/command.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/strings.h"
#include "io/direction_letters.h"
#include "io/knot_info.h"
#include "io/text_formats.h"
#include "model/knot_arrays.h"

namespace {

// A step as one of six codes: axis * 2 + (negative ? 1 : 0); kBadStep for anything else.
constexpr int kBadStep = 6;

int step_code(const Vec3& from, const Vec3& to) {
    IVec3 d{round_to_int(to.x - from.x), round_to_int(to.y - from.y), round_to_int(to.z - from.z)};
    char letter;
    if (!increment_to_direction_letter(&letter, d)) return kBadStep;
    if (d.x) return d.x > 0 ? 0 : 1;
    if (d.y) return d.y > 0 ? 2 : 3;
    return d.z > 0 ? 4 : 5;
}

char code_letter(int code) {
    static const char letters[] = "EWNSUD";
    return letters[code];
}

// The 24 turns of the cube (signed permutation matrices of determinant +1), each as the image
// of the six step codes. Six frames for the new z axis times four quarter turns about it give
// the same group, so the least text does not depend on how the frames are numbered.
std::vector<std::array<int, 6>> cube_turns() {
    std::vector<std::array<int, 6>> turns;
    const int perms[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
    const int parity[6] = {1, -1, -1, 1, 1, -1};
    for (int p = 0; p < 6; p++)
        for (int signs = 0; signs < 8; signs++) {
            int det = parity[p];
            for (int a = 0; a < 3; a++)
                if (signs >> a & 1) det = -det;
            if (det != 1) continue;
            // Axis a goes to axis perms[p][a], negated when bit a of signs is set.
            std::array<int, 6> image{};
            for (int a = 0; a < 3; a++) {
                int neg = signs >> a & 1;
                image[2 * a] = 2 * perms[p][a] + neg;
                image[2 * a + 1] = 2 * perms[p][a] + (1 - neg);
            }
            turns.push_back(image);
        }
    return turns;
}

// Start of the lexicographically least rotation of a cyclic text (Booth's algorithm, linear).
size_t least_rotation(const std::string& s) {
    const size_t n = s.size();
    std::string ss = s + s;
    std::vector<long> f(2 * n, -1);
    size_t k = 0;
    for (size_t j = 1; j < 2 * n; j++) {
        char sj = ss[j];
        long i = f[j - k - 1];
        while (i != -1 && sj != ss[k + i + 1]) {
            if (sj < ss[k + i + 1]) k = j - i - 1;
            i = f[i];
        }
        if (sj != ss[k + i + 1]) {
            if (sj < ss[k]) k = j;
            f[j - k] = -1;
        } else {
            f[j - k] = i + 1;
        }
    }
    return k;
}

}  // namespace

// The component's steps in cyclic bead order (the last one closes an open component too). A
// candidate is the text read from a starting step: all n steps of a closed component, the n - 1
// that skip the closing step of an open one, which is what renumbering the beads cyclically
// and writing NEWSUD gives. Reversing the beads reverses and negates the steps.
std::string canonical_newsud_text(std::vector<std::string>* all_out) {
    if (knot.component_count != 1) return std::string();
    const ComponentRecord& c = knot.component_table[0];
    const int n = c.last_bead - c.first_bead + 1;
    const size_t length = static_cast<size_t>(c.closed ? n : n - 1);
    if (n < 1 || length == 0) return std::string();
    std::vector<int> forward(static_cast<size_t>(n)), backward(static_cast<size_t>(n));
    const Vec3* p = knot.bead_positions + c.first_bead;
    for (int i = 0; i < n; i++) forward[static_cast<size_t>(i)] = step_code(p[i], p[(i + 1) % n]);
    // Bead i of the reversed order is bead n-1-i: its step is minus the step n-2-i (cyclic).
    for (int i = 0; i < n; i++) {
        int s = forward[static_cast<size_t>(((n - 2 - i) % n + n) % n)];
        backward[static_cast<size_t>(i)] = s == kBadStep ? kBadStep : (s ^ 1);
    }
    std::string best;
    bool found = false;
    for (const auto& turn : cube_turns()) {
        for (const std::vector<int>* steps : {&forward, &backward}) {
            std::string text(static_cast<size_t>(n), '\0');
            std::vector<int> bad;
            for (int i = 0; i < n; i++) {
                int s = (*steps)[static_cast<size_t>(i)];
                if (s == kBadStep) bad.push_back(i);
                text[static_cast<size_t>(i)] = s == kBadStep ? '?' : code_letter(turn[static_cast<size_t>(s)]);
            }
            auto window = [&](int start) {
                std::string w;
                w.reserve(length);
                for (size_t k = 0; k < length; k++) w += text[(static_cast<size_t>(start) + k) % static_cast<size_t>(n)];
                return w;
            };
            // Starts whose window holds only unit steps.
            std::vector<int> starts;
            if (bad.empty()) {
                if (all_out)
                    for (int s = 0; s < n; s++) starts.push_back(s);
                else
                    starts.push_back(static_cast<int>(least_rotation(text)));
            } else if (!c.closed && bad.size() == 1) {
                starts.push_back((bad[0] + 1) % n);
            }
            for (int s : starts) {
                std::string w = window(s);
                if (all_out) all_out->push_back(w);
                if (!found || w < best) best = w, found = true;
            }
        }
    }
    return best;
}

static void canonical_newsud() {
    if (knot.component_count == 0) {
        print_text("nothing loaded\n");
        return;
    }
    if (knot.component_count > 1) {
        print_text("only implemented for prime knots\n");
        return;
    }
    execute_command_line("mode cb");
    std::vector<std::string> all;
    std::string best = canonical_newsud_text(params.Debug ? &all : nullptr);
    if (best.empty()) {
        // Say why, as the NEWSUD writer does.
        bool ok;
        newsud_string(&ok);
        return;
    }
    if (params.Debug) {
        std::sort(all.begin(), all.end());
        std::printf("\nsorted:\n");
        for (const std::string& t : all) std::printf("%s ", t.c_str());
        std::printf("\n%zu\n", all.size());
        std::fflush(stdout);
    }
    print_std_string(best + "\n");
}

// The sort check: the same byte-order sort on eight fixed words.
static void sort_check() {
    std::vector<std::string> words = {"zoik", "pig", "cat", "moon", "apple", "banana", "kiwi", "orange"};
    std::sort(words.begin(), words.end());
    std::printf("\n\n");
    for (const std::string& w : words) std::printf("%s ", w.c_str());
    std::printf("\n");
    std::fflush(stdout);
}

int getnews_command(char argv[][kWordSize], int*, double*, unsigned char*, int argc) {
    if (argc == 1) {
        const char* w = argv[1];
        auto is = [&](const char* k) { return std::strcmp(w, k) == 0; };
        if (is("new")) newsud_new_method = true;
        else if (is("old")) newsud_new_method = false;
        else if (is("canon") || is("canonical") || is("stan") || is("standard")) canonical_newsud();
        else if (is("test")) sort_check();
        return 1;
    }
    if (knot.component_count == 0) {
        print_text("nothing loaded\n");
        return 1;
    }
    bool ok;
    std::string text = newsud_string(&ok);
    if (ok) print_std_string(text + "\n");
    return 1;
}
