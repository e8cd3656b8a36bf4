// SimplePoint and SimpleFilament. The list pointer is read and written with the atomic
// shared-pointer operations; appending copies the list and swaps the copy in.
#include "model/simple_filament.h"

#include <atomic>
#include <cstdio>

SimpleFilament::SimpleFilament() : points_(std::make_shared<const SimplePointArray>()) {
    std::printf("init filament\n");
    std::fflush(stdout);
}

std::shared_ptr<const SimplePointArray> SimpleFilament::points() const { return std::atomic_load(&points_); }

void SimpleFilament::setPoints(std::shared_ptr<const SimplePointArray> points) {
    if (!points) points = std::make_shared<const SimplePointArray>();
    std::lock_guard<std::mutex> hold(append_lock_);
    std::atomic_store(&points_, std::move(points));
}

void SimpleFilament::addPoint(std::shared_ptr<SimplePoint> point) {
    std::lock_guard<std::mutex> hold(append_lock_);
    auto grown = std::make_shared<SimplePointArray>(*std::atomic_load(&points_));
    grown->push_back(std::move(point));
    std::atomic_store(&points_, std::shared_ptr<const SimplePointArray>(std::move(grown)));
}

void SimpleFilament::addPoint(double x, double y, double z) {
    auto p = std::make_shared<SimplePoint>();
    p->setX(x);
    p->setY(y);
    p->setZ(z);
    addPoint(std::move(p));
    std::printf("added point %f %f %f\n", x, y, z);
    std::fflush(stdout);
}
