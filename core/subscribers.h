// A list of subscribers to one event of a lower layer: higher modules join it when they register,
// and the owner announces the event to them in the order they joined. The owner never names who
// listens, so a new listener touches only its own module.
#pragma once
#include <algorithm>
#include <cstddef>
#include <vector>

template <typename... Args>
class Subscribers {
public:
    using Handler = void (*)(Args...);
    // Constant-initialised, so a list at namespace scope may be joined from any static initialiser.
    constexpr Subscribers() = default;
    Subscribers(const Subscribers&) = delete;
    Subscribers& operator=(const Subscribers&) = delete;

    // Joins once: a second join of the same function changes nothing.
    void join(Handler handler) {
        if (!handler) return;
        if (!handlers_) handlers_ = new std::vector<Handler>();  // kept for the whole run
        if (std::find(handlers_->begin(), handlers_->end(), handler) == handlers_->end())
            handlers_->push_back(handler);
    }
    void leave(Handler handler) {
        if (handlers_) handlers_->erase(std::remove(handlers_->begin(), handlers_->end(), handler), handlers_->end());
    }
    // Allocates nothing (announced in hot paths such as every knot_changed). A listener that
    // joins while the event is announced hears it at the end; one should not leave meanwhile.
    void announce(Args... args) const {
        if (!handlers_) return;
        for (size_t i = 0; i < handlers_->size(); i++) (*handlers_)[i](args...);
    }
    bool empty() const { return !handlers_ || handlers_->empty(); }
    size_t size() const { return handlers_ ? handlers_->size() : 0; }

private:
    std::vector<Handler>* handlers_ = nullptr;
};
