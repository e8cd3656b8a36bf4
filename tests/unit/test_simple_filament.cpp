// SimplePoint and SimpleFilament: defaults, appending in order with its messages, replacing the
// list, and readers on another thread always seeing a whole list.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "model/simple_filament.h"

// Checks that a SimpleFilament hands out its points as a shared list that can be replaced as a
// whole, even while another thread reads. points() gives the caller a share of the current list,
// and setPoints puts another in its place. The constructor and addPoint with coordinates print a
// line, so the tests capture standard output around them.
TEST(SimpleFilament, StartsOpenWithAnEmptyList) {
    testing::internal::CaptureStdout();
    SimpleFilament f;
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "init filament\n");
    EXPECT_FALSE(f.closed());
    ASSERT_NE(f.points(), nullptr);
    EXPECT_TRUE(f.points()->empty());
    f.setClosed(true);
    EXPECT_TRUE(f.closed());
    SimplePoint p;
    EXPECT_EQ(p.x(), 0.0);
    EXPECT_EQ(p.z(), 0.0);
}

TEST(SimpleFilament, PointsKeepTheOrderOfTheCalls) {
    testing::internal::CaptureStdout();
    SimpleFilament f;
    f.addPoint(1, 2, 3);
    f.addPoint(-0.5, 0, 1e-7);
    f.addPoint(4, 5, 6);
    // Coordinates print with six decimals, so 1e-7 shows as 0.000000.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "init filament\nadded point 1.000000 2.000000 3.000000\nadded point -0.500000 0.000000 0.000000\n"
              "added point 4.000000 5.000000 6.000000\n");
    auto pts = f.points();
    ASSERT_EQ(pts->size(), 3u);
    EXPECT_EQ((*pts)[0]->x(), 1.0);
    EXPECT_EQ((*pts)[1]->x(), -0.5);
    EXPECT_EQ((*pts)[2]->z(), 6.0);
    // An appended shared point is the same object.
    auto shared = std::make_shared<SimplePoint>();
    f.addPoint(shared);
    shared->setY(9);
    EXPECT_EQ(f.points()->back()->y(), 9.0);
}

TEST(SimpleFilament, ReplacingTheListDropsOnlyTheFilamentsShare) {
    testing::internal::CaptureStdout();
    SimpleFilament f;
    f.addPoint(1, 1, 1);
    testing::internal::GetCapturedStdout();
    auto old = f.points();
    // Watches the old list without keeping it alive.
    std::weak_ptr<const SimplePointArray> watch = old;
    std::shared_ptr<SimplePoint> kept = (*old)[0];
    // The test's own share has to go first, or the list would outlive the replacement and the
    // watch would not expire.
    old.reset();
    auto fresh = std::make_shared<SimplePointArray>();
    fresh->push_back(std::make_shared<SimplePoint>());
    fresh->push_back(std::make_shared<SimplePoint>());
    f.setPoints(fresh);
    EXPECT_TRUE(watch.expired());
    // Points are shared separately from their list, so this one survives it.
    EXPECT_EQ(kept->x(), 1.0);
    EXPECT_EQ(f.points()->size(), 2u);
    f.setPoints(nullptr);
    // Null is turned into an empty list, so readers can dereference the result without a check.
    ASSERT_NE(f.points(), nullptr);
    EXPECT_TRUE(f.points()->empty());
}

TEST(SimpleFilament, ReadersSeeWholeLists) {
    testing::internal::CaptureStdout();
    SimpleFilament f;
    testing::internal::GetCapturedStdout();
    // Every list written holds n points all with x = n: a torn list would show otherwise.
    std::atomic<bool> stop{false};
    std::atomic<int> bad{0};
    std::thread reader([&] {
        while (!stop.load()) {
            // One share serves the whole pass, so the size and the points compared come from the
            // same list.
            auto pts = f.points();
            for (const auto& p : *pts)
                if (p->x() != static_cast<double>(pts->size())) bad++;
        }
    });
    for (int round = 0; round < 2000; round++) {
        // Sizes run from 1 to 7 and start over: round 6 gives 7, round 7 gives 1.
        int n = 1 + round % 7;
        auto list = std::make_shared<SimplePointArray>();
        for (int i = 0; i < n; i++) {
            auto p = std::make_shared<SimplePoint>();
            p->setX(n);
            list->push_back(p);
        }
        // Handed over only once filled; adding points afterwards would let the reader see a
        // partial list.
        f.setPoints(list);
    }
    // Must come before the join, which would otherwise wait forever.
    stop = true;
    reader.join();
    EXPECT_EQ(bad.load(), 0);
}
