// The tangle-zoo enumeration: the fixed sequence of rational-tangle fractions, sorted by crossing
// number, of which the tangle zoos show one page at a time.
#include "velmora/tangle_zoo.h"

#include <cmath>
#include <cstdlib>

namespace {

struct TzooState {
    std::vector<std::pair<int, int>> pairs;
    int wanted = 0, produced = 0, skip = 0;
    std::string error;
};
TzooState tzoo;

int truncating_gcd(int a, int b) {
    while (b != 0) {
        int r = a % b;
        a = b;
        b = r;
    }
    return std::abs(a);
}

// The compositions of k: (k) itself, then for the first part j = k-1 down to 1, j followed by each
// composition of k - j in this same order.
void compositions_into(int k, std::vector<int>& prefix, std::vector<std::vector<int>>& out) {
    prefix.push_back(k);
    out.push_back(prefix);
    prefix.pop_back();
    for (int j = k - 1; j >= 1; --j) {
        prefix.push_back(j);
        compositions_into(k - j, prefix, out);
        prefix.pop_back();
    }
}

// p/q = a(m) + 1/(a(m-1) + 1/(... + 1/a1)) by the convergents h(-1) = 1, h(0) = a1,
// h(t) = a(t+1) h(t-1) + h(t-2); p = h(m-1), q = h(m-2) (1 when m = 1).
std::pair<int, int> composition_fraction(const std::vector<int>& a) {
    long long before = 1, h = a[0];
    for (size_t t = 1; t < a.size(); ++t) {
        long long next = a[t] * h + before;
        before = h;
        h = next;
    }
    int p = int(h), q = a.size() == 1 ? 1 : int(before);
    int g = truncating_gcd(p, q);
    if (g > 1) p /= g, q /= g;
    return {p, q};
}

void take_member(int p, int q) {
    if (tzoo.skip > 0) {
        tzoo.skip--;
    } else if (tzoo.produced < tzoo.wanted) {
        tzoo.pairs.emplace_back(p, q);
        tzoo.produced++;
    }
}

}  // namespace

std::vector<std::vector<int>> compositions_of(int k) {
    std::vector<std::vector<int>> out;
    if (k < 1) return out;
    std::vector<int> prefix;
    compositions_into(k, prefix, out);
    return out;
}

namespace {

bool block_done() { return tzoo.produced >= tzoo.wanted; }

// Visits, in the order of compositions_of, the compositions prefix + c for every composition c
// of rest. A subtree whose 4 * 2^(rest-j-1) members all lie before the start is passed over by
// its size, so reaching a far start costs k^2 steps, not 2^k.
void visit_compositions(int rest, std::vector<int>& prefix, bool top) {
    if (block_done()) return;
    prefix.push_back(rest);
    if (!(top && rest == 1)) {
        if (tzoo.skip >= 4) {
            tzoo.skip -= 4;
        } else {
            auto [p, q] = composition_fraction(prefix);
            take_member(p, q), take_member(-p, q), take_member(q, p), take_member(-q, p);
        }
    }
    prefix.pop_back();
    for (int j = rest - 1; j >= 1 && !block_done(); --j) {
        if (top && j == 1) break;  // a first part of 1 gives no members
        long long members = 4LL << (rest - j - 1);
        if (tzoo.skip >= members) {
            tzoo.skip -= int(members);
            continue;
        }
        prefix.push_back(j);
        visit_compositions(rest - j, prefix, false);
        prefix.pop_back();
    }
}

}  // namespace

// Crossing number 0: 0/1, 1/0; 1: 1/1, -1/1; k >= 2: for each composition of k whose first part is
// not 1, p/q, -p/q, q/p, -q/p (2^k members). A block wholly before the start is skipped by its size.
static void add_crossing_block(int k) {
    long long size = k < 2 ? 2 : 4LL * (long long)std::floor(std::pow(2.0, k - 2) + 0.5);
    if (tzoo.skip >= size) {
        tzoo.skip -= int(size);
        return;
    }
    if (k == 0) {
        take_member(0, 1), take_member(1, 0);
        return;
    }
    if (k == 1) {
        take_member(1, 1), take_member(-1, 1);
        return;
    }
    std::vector<int> prefix;
    visit_compositions(k, prefix, true);
}

std::vector<std::pair<int, int>> tzoo_fraction_list(int n, int index, bool& ok) {
    tzoo.pairs.clear();
    ok = true;
    tzoo.produced = 0;
    tzoo.wanted = n;
    tzoo.skip = index;
    if (index < 0 || n < 1 || n > kMaxTzooFractions) {
        tzoo.error = "invalid arguments";
        ok = false;
        return {};
    }
    for (int k = 0; tzoo.produced < tzoo.wanted; ++k) add_crossing_block(k);
    return tzoo.pairs;
}

std::string tzoo_error_message() { return tzoo.error; }
