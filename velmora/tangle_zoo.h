// The tangle-zoo enumeration: the sequence of rational-tangle fractions the zoos page through.
#pragma once
#include <string>
#include <utility>
#include <vector>

constexpr int kMaxTzooFractions = 102;

// Members index .. index + n - 1 of the sequence (counted from 0); ok false on bad arguments.
std::vector<std::pair<int, int>> tzoo_fraction_list(int n, int index, bool& ok);
std::string tzoo_error_message();
// The compositions of k in the enumeration's order, and the members of crossing number k (internal,
// visible for the tests).
std::vector<std::vector<int>> compositions_of(int k);
