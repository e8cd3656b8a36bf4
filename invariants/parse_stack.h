// The stack of the notation parsers (LR automata): room for 200 entries at first, doubled each
// time it fills, at most 10000; reaching the cap is a "parser stack overflow".
#pragma once
#include <algorithm>
#include <vector>

template <typename Entry>
class ParseStack {
  public:
    static constexpr int kInitialSize = 200;
    static constexpr int kMaximumSize = 10000;

    ParseStack() { entries_.reserve(kInitialSize); }

    // False when the stack is full at its cap (the entry is kept, the parse must stop).
    bool push(const Entry& entry) {
        entries_.push_back(entry);
        if (static_cast<int>(entries_.size()) >= size_) {
            if (size_ >= kMaximumSize) return false;
            size_ = std::min(2 * size_, kMaximumSize);
            entries_.reserve(size_);
        }
        return true;
    }
    void pop(int n) { entries_.resize(entries_.size() - n); }
    // The entry k places below the top (0 the top).
    Entry& from_top(int k) { return entries_[entries_.size() - 1 - k]; }
    int depth() const { return static_cast<int>(entries_.size()); }
    int size() const { return size_; }

  private:
    std::vector<Entry> entries_;
    int size_ = kInitialSize;
};
