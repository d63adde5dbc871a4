#pragma once
// A 1-based collection with a count, as every table of the data model is addressed.
// Elements are values, so copying a collection copies its records deeply.
// Counts and positions are 16-bit (and the data file stores them so): a collection never
// holds more than kMaxCount elements. Commands check for room first (FolderTable.h) so
// that they can refuse with a message; append and insert refuse on their own as a last
// guard, so a position can never wrap round to a negative number.

#include <cstdint>
#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

template <typename T> class Collection {
public:
    static constexpr int kMaxCount = 32767;

    int16_t count() const { return static_cast<int16_t>(items_.size()); }
    bool empty() const { return items_.empty(); }
    bool valid(int i) const { return i >= 1 && i <= count(); }

    T& at(int i) { return items_.at(static_cast<size_t>(i - 1)); }
    const T& at(int i) const { return items_.at(static_cast<size_t>(i - 1)); }
    T& operator[](int i) { return at(i); }
    const T& operator[](int i) const { return at(i); }

    // True when n more elements still fit.
    bool hasRoomFor(int n) const { return n >= 0 && n <= kMaxCount - static_cast<int>(items_.size()); }

    // Adds at the end and returns the new element's position; 0 when the collection is full
    // (nothing is added).
    int16_t append(T item) {
        if (!hasRoomFor(1))
            return 0;
        items_.push_back(std::move(item));
        return count();
    }
    // Inserts so that the item takes the given position; false when the collection is full.
    bool insert(int position, T item) {
        if (!hasRoomFor(1))
            return false;
        items_.insert(items_.begin() + (position - 1), std::move(item));
        return true;
    }
    // Removes element i; later elements move down one place and, when given, the
    // callback renumbers each element that took a new position.
    void removeAt(int i, const std::function<void(T&, int16_t)>& renumber = {}) {
        items_.erase(items_.begin() + (i - 1));
        if (renumber) {
            for (int k = i; k <= count(); ++k)
                renumber(at(k), static_cast<int16_t>(k));
        }
    }
    void clear() { items_.clear(); }
    void swap(int a, int b) { std::swap(at(a), at(b)); }
    // Stable: elements that compare equal keep their order.
    template <typename Less> void stableSort(Less less) { std::stable_sort(items_.begin(), items_.end(), less); }
    void reserve(size_t n) { items_.reserve(n); }

    // Iteration in position order.
    auto begin() { return items_.begin(); }
    auto end() { return items_.end(); }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

    bool operator==(const Collection&) const = default;

private:
    std::vector<T> items_;
};
