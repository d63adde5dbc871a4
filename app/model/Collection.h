#pragma once
// A 1-based collection with a count, as every table of the data model is addressed.
// Elements are values, so copying a collection copies its records deeply.

#include <cstdint>
#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

template <typename T> class Collection {
public:
    int16_t count() const { return static_cast<int16_t>(items_.size()); }
    bool empty() const { return items_.empty(); }
    bool valid(int i) const { return i >= 1 && i <= count(); }

    T& at(int i) { return items_.at(static_cast<size_t>(i - 1)); }
    const T& at(int i) const { return items_.at(static_cast<size_t>(i - 1)); }
    T& operator[](int i) { return at(i); }
    const T& operator[](int i) const { return at(i); }

    // Adds at the end and returns the new element's position.
    int16_t append(T item) {
        items_.push_back(std::move(item));
        return count();
    }
    void insert(int position, T item) {
        items_.insert(items_.begin() + (position - 1), std::move(item));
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
