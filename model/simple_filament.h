// The plainest chain of points: SimplePoint and SimpleFilament, a list of shared points with a
// closed flag. The point list is swapped whole, so a reader on another thread gets either the old
// list or the new one, never a list half changed.
#pragma once
#include <memory>
#include <mutex>
#include <vector>

class SimplePoint {
public:
    double x() const { return x_; }
    double y() const { return y_; }
    double z() const { return z_; }
    void setX(double v) { x_ = v; }
    void setY(double v) { y_ = v; }
    void setZ(double v) { z_ = v; }

private:
    double x_ = 0, y_ = 0, z_ = 0;
};

typedef std::vector<std::shared_ptr<SimplePoint>> SimplePointArray;

class SimpleFilament {
public:
    // Open, with an empty list; says "init filament" on standard output.
    SimpleFilament();

    bool closed() const { return closed_; }
    void setClosed(bool c) { closed_ = c; }

    // The list as it stands; the filament never changes a list it has handed out.
    std::shared_ptr<const SimplePointArray> points() const;
    // Replaces the list; the filament's share of the old one is dropped (points held elsewhere live on).
    void setPoints(std::shared_ptr<const SimplePointArray> points);

    void addPoint(std::shared_ptr<SimplePoint> point);
    // A new point at (x, y, z), appended; says "added point %f %f %f" on standard output.
    void addPoint(double x, double y, double z);

private:
    bool closed_ = false;
    std::shared_ptr<const SimplePointArray> points_;
    std::mutex append_lock_; // one appender at a time; readers never wait for it
};
