// The unit tests run many to a process (the sanitizer pass runs a few processes of many tests
// each), so each test starts as the process started: every module's state that its module
// registered (core/module_state.h) is kept before the test and put back after it. That includes no
// worker threads running: a death test forks, and its child has none of the parent's threads, so
// a pool with workers would fail at the child's exit.
#include <gtest/gtest.h>

#include "core/module_state.h"

namespace {
class ProcessStateGuard : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { keep_module_states(); }
    void OnTestEnd(const ::testing::TestInfo&) override { put_back_module_states(); }
};
const bool guarded = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new ProcessStateGuard);
    return true;
}();
}  // namespace
