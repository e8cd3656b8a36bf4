// What a test queued to run later ends with the test. Entering any control-panel page queues the
// lattice pages' start-up scripts a fraction of a second ahead (and opening the panel its own): left
// pending, they fire inside whichever test runs then, load scripts and ask for a redisplay that a
// pump draws as an extra frame. A cancelled request fires as nothing.
#include <gtest/gtest.h>

#include "ui/events/timed_commands.h"

namespace {

class PendingTimersCancelled : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override { reset_tfuncs(0, false); }
};

const bool installed = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new PendingTimersCancelled);
    return true;
}();

}  // namespace
