// The std::ranges algorithms the engine and its words call, for libc++ before version 15, over
// the classic algorithms: whole ranges, comparisons and projections as the standard's. Plain
// function objects, so that the native build tests them against its own std::ranges.
#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <iterator>
#include <utility>

namespace velmora_libcxx13 {

// The standard's default comparison, in a form every C++20 library has.
struct Less {
    // Takes both operands as forwarding references and hands them to operator< unchanged, so two
    // different types compare however their own operator< allows, with no conversion to a common
    // type first.
    template <typename A, typename B>
    constexpr bool operator()(A&& a, B&& b) const
    {
        return std::forward<A>(a) < std::forward<B>(b);
    }
};

// Returns its argument with its value category kept, so the default projection adds no copy.
struct Identity {
    template <typename T>
    constexpr T&& operator()(T&& value) const noexcept
    {
        return std::forward<T>(value);
    }
};

// Captures compare and project by reference, so the returned lambda must not outlive the
// operator() call that made it; each caller below uses it only inside one classic algorithm call.
template <typename Compare, typename Project>
auto Projected(Compare& compare, Project& project)
{
    return [&](auto&& a, auto&& b) {
        // Both sides are projected before compare sees them: with a projection to size, comparing
        // "ab" with "c" becomes comparing 2 with 1.
        return std::invoke(compare, std::invoke(project, a), std::invoke(project, b));
    };
}

inline constexpr struct {
    template <typename Range, typename Compare = Less, typename Project = Identity>
    auto operator()(Range&& range, Compare compare = {}, Project project = {}) const
    {
        // On ties std::max_element returns the first largest element; an empty range gives
        // std::end(range).
        return std::max_element(std::begin(range), std::end(range), Projected(compare, project));
    }
} max_element{};

inline constexpr struct {
    template <typename Range, typename Compare = Less, typename Project = Identity>
    auto operator()(Range&& range, Compare compare = {}, Project project = {}) const
    {
        // On ties std::min_element returns the first smallest element; an empty range gives
        // std::end(range).
        return std::min_element(std::begin(range), std::end(range), Projected(compare, project));
    }
} min_element{};

inline constexpr struct {
    template <typename Range, typename Compare = Less, typename Project = Identity>
    auto operator()(Range&& range, Compare compare = {}, Project project = {}) const
    {
        std::stable_sort(std::begin(range), std::end(range), Projected(compare, project));
        // The classic stable_sort returns nothing, so only the end iterator is returned.
        return std::end(range);
    }
} stable_sort{};

inline constexpr struct {
    template <typename Range, typename Predicate, typename Project = Identity>
    auto operator()(Range&& range, Predicate predicate, Project project = {}) const
    {
        // The predicate sees the projected value, and the elements keep their relative order in
        // both halves.
        const auto middle = std::stable_partition(std::begin(range), std::end(range), [&](auto&& value) {
            return std::invoke(predicate, std::invoke(project, value));
        });
        // The pair is the second half, [middle, end), the elements for which the predicate was
        // false.
        return std::pair(middle, std::end(range));
    }
} stable_partition{};

inline constexpr struct {
    template <typename Range, typename Output, typename Operation, typename Project = Identity>
    auto operator()(Range&& range, Output output, Operation operation, Project project = {}) const
    {
        const auto end = std::transform(std::begin(range), std::end(range), output, [&](auto&& value) {
            return std::invoke(operation, std::invoke(project, value));
        });
        // The pair holds the input's end and one past the last output written.
        return std::pair(std::end(range), end);
    }
} transform{};

// Equal lengths and equal elements, as std::ranges::equal of two sized ranges.
inline constexpr struct {
    template <typename Range1, typename Range2, typename Predicate = std::equal_to<>, typename Project1 = Identity,
              typename Project2 = Identity>
    bool operator()(Range1&& a, Range2&& b, Predicate predicate = {}, Project1 project1 = {},
                    Project2 project2 = {}) const
    {
        // The four-iterator std::equal returns false whenever the lengths differ, so a shorter
        // range never counts as equal to a longer one.
        return std::equal(std::begin(a), std::end(a), std::begin(b), std::end(b), [&](auto&& x, auto&& y) {
            return std::invoke(predicate, std::invoke(project1, x), std::invoke(project2, y));
        });
    }
} equal{};

inline constexpr struct {
    template <typename Range, typename Value, typename Compare = Less, typename Project = Identity>
    bool operator()(Range&& range, const Value& value, Compare compare = {}, Project project = {}) const
    {
        auto first = std::begin(range);
        const auto last = std::end(range);
        // The range must already be sorted by compare on the projected values; lower_bound stops
        // at the first element whose projection is not less than value.
        first = std::lower_bound(first, last, value, [&](auto&& element, const Value& v) {
            return std::invoke(compare, std::invoke(project, element), v);
        });
        // Found only when value is not less than that projection either: for projections {1, 3, 5}
        // and value 3, first points at 3 and compare(3, 3) is false, so the result is true.
        return first != last && !std::invoke(compare, value, std::invoke(project, *first));
    }
} binary_search{};

inline constexpr struct {
    template <typename Range, typename Value, typename Project = Identity>
    auto operator()(Range&& range, const Value& value, Project project = {}) const
    {
        // Matches with == on the projected element; returns the end iterator when no element
        // matches.
        return std::find_if(std::begin(range), std::end(range),
                            [&](auto&& element) { return std::invoke(project, element) == value; });
    }
} find{};

inline constexpr struct {
    template <typename Range, typename Predicate, typename Project = Identity>
    bool operator()(Range&& range, Predicate predicate, Project project = {}) const
    {
        // Stops at the first match; an empty range gives false.
        return std::any_of(std::begin(range), std::end(range),
                           [&](auto&& element) { return std::invoke(predicate, std::invoke(project, element)); });
    }
} any_of{};

}  // namespace velmora_libcxx13
