// The test programs (unit and graphics) wire the hooks as start-up does, before any test runs.
#include <gtest/gtest.h>

#include "app/wiring.h"

namespace {
class WiringEnvironment : public ::testing::Environment {
public:
    void SetUp() override { wire_all_hooks(); }
};
const ::testing::Environment* const wiring = ::testing::AddGlobalTestEnvironment(new WiringEnvironment);
}  // namespace
