// A list of subscribers to one event of a lower layer: higher modules join it when they register,
// and the owner announces the event to them in the order they joined. The owner never names who
// listens, so a new listener touches only its own module.
#pragma once
#include <algorithm>
#include <vector>

template <typename... Args>
class Subscribers {
public:
    using Handler = void (*)(Args...);
    // Joins once: a second join of the same function changes nothing.
    void join(Handler handler) {
        if (handler && std::find(handlers_.begin(), handlers_.end(), handler) == handlers_.end())
            handlers_.push_back(handler);
    }
    void leave(Handler handler) { handlers_.erase(std::remove(handlers_.begin(), handlers_.end(), handler), handlers_.end()); }
    // Allocates nothing (announced in hot paths such as every knot_changed). A listener that
    // joins while the event is announced hears it at the end; one should not leave meanwhile.
    void announce(Args... args) const {
        for (size_t i = 0; i < handlers_.size(); i++) handlers_[i](args...);
    }
    bool empty() const { return handlers_.empty(); }
    size_t size() const { return handlers_.size(); }

private:
    std::vector<Handler> handlers_;
};
