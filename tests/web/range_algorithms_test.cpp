// The web build's std::ranges algorithms (libc++ 13 has none) against the native library's, in
// the forms the engine and its words call them: with and without comparisons and projections,
// on ties (where the first or the last of equals must win), empty ranges and unequal lengths.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "libcxx13/range_algorithms.h"

namespace {

namespace ours = velmora_libcxx13;

// Box pairs a width with its id, so comparing whole vectors shows where each of several equal
// widths ended up.
struct Box {
    int width = 0;
    int id = 0;
    bool operator==(const Box&) const = default;
};

// The sets are empty, single, a tie for the largest (7, 7), all equal, and alternating equal
// extremes, so the choice between first and last of equals shows.
const std::vector<std::vector<Box>> kBoxes = {
    {}, {{5, 0}}, {{3, 0}, {7, 1}, {7, 2}, {1, 3}}, {{2, 0}, {2, 1}, {2, 2}}, {{9, 0}, {1, 1}, {9, 2}, {1, 3}}};

TEST(RangeAlgorithms, ExtremesAndSortsKeepTheNativeLibrarysOrderOfEquals)
{
    for (const std::vector<Box>& boxes : kBoxes) {
        EXPECT_EQ(ours::max_element(boxes, {}, &Box::width) - boxes.begin(),
                  std::ranges::max_element(boxes, {}, &Box::width) - boxes.begin());
        // The distance from 4 creates ties. In {9, 1, 9, 1} the distances are 5, 3, 5, 3, so
        // min_element must pick index 1, the first of the tied minima.
        const auto distance = [](const Box& b) { return std::abs(b.width - 4); };
        EXPECT_EQ(ours::min_element(boxes, {}, distance) - boxes.begin(),
                  std::ranges::min_element(boxes, {}, distance) - boxes.begin());

        std::vector<Box> a = boxes;
        std::vector<Box> b = boxes;
        // A stable sort must keep equal keys in input order. For {3, 7, 7, 1} the keys 1, 3, 3, 3
        // leave the order unchanged.
        ours::stable_sort(a, {}, [](const Box& box) { return std::abs(box.width - 4); });
        std::ranges::stable_sort(b, {}, [](const Box& box) { return std::abs(box.width - 4); });
        EXPECT_EQ(a, b);

        a = boxes;
        b = boxes;
        const auto wide = [](const Box& box) { return box.width > 4; };
        ours::stable_partition(a, wide);
        std::ranges::stable_partition(b, wide);
        EXPECT_EQ(a, b);

        EXPECT_EQ(ours::find(boxes, 7, &Box::width) - boxes.begin(),
                  std::ranges::find(boxes, 7, &Box::width) - boxes.begin());
        EXPECT_EQ(ours::any_of(boxes, wide), std::ranges::any_of(boxes, wide));
    }
}

TEST(RangeAlgorithms, ComparisonsAndSearchesMatchTheNativeLibrary)
{
    // The predicate folds ASCII case by setting bit 0x20, so "jpg" equals "JPG". Pairs of unequal
    // length, like "jp" and "jpg", must compare unequal.
    const auto sameLetter = [](char x, char y) { return (x | 0x20) == (y | 0x20); };
    const std::string_view texts[] = {"", "jpg", "JPG", "jpeg", "jp", "png"};
    for (const std::string_view a : texts)
        for (const std::string_view b : texts)
            EXPECT_EQ(ours::equal(a, b, sameLetter), std::ranges::equal(a, b, sameLetter)) << a << " " << b;

    const std::vector<int> sorted = {2, 5, 5, 9};
    for (const int value : {0, 2, 5, 6, 9, 10})
        EXPECT_EQ(ours::binary_search(sorted, value), std::ranges::binary_search(sorted, value)) << value;

    // A byte span is compared with a char string through a mixed-type predicate. A span shorter
    // than the string must give false.
    const std::array<std::uint8_t, 3> bytes = {'a', 'b', 'c'};
    const std::string_view stamp = "abc";
    const auto same = [](std::uint8_t byte, char c) { return byte == static_cast<std::uint8_t>(c); };
    EXPECT_TRUE(ours::equal(std::span(bytes).last(3), stamp, same));
    EXPECT_FALSE(ours::equal(std::span(bytes).last(2), stamp, same));

    std::string upper = "PhOtO.JPG";
    std::string expected = upper;
    const auto lower = [](unsigned char c) { return static_cast<char>(std::tolower(c)); };
    // transform writes back over its own input, the in-place form.
    ours::transform(upper, upper.begin(), lower);
    std::ranges::transform(expected, expected.begin(), lower);
    EXPECT_EQ(upper, expected);
}

}  // namespace
