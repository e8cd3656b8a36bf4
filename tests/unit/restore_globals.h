// Puts process-wide variables back as they were when it was made. A test that changes such state
// holds one (or its fixture does), so the tests after it in the same process start from what they
// would find in a fresh one.
//   RestoreGlobals keep{per_component_tube_resolution, multi_valued_cylinders};
#pragma once
#include <tuple>

template <typename... T>
class RestoreGlobals {
public:
    explicit RestoreGlobals(T&... vars) : refs_(vars...), saved_(vars...) {}
    ~RestoreGlobals() { refs_ = saved_; }
    RestoreGlobals(const RestoreGlobals&) = delete;
    RestoreGlobals& operator=(const RestoreGlobals&) = delete;

private:
    std::tuple<T&...> refs_;
    std::tuple<T...> saved_;
};
