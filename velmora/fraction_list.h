// Fraction pairs received by the Velmora tool (the distance-1 knots, the tangle zoos): two parallel
// arrays with the zoo's page state.
#pragma once
#include <vector>

struct FractionList {
    int count = 0;
    int index = 0;    // first zoo index shown, or for an indexed list where the enumeration starts
    int current = 0;  // the entry last chosen from the zoo
    int indexed = 0;  // 1 for the tangle zoos
    std::vector<int> first, second;  // numerators and denominators
};
