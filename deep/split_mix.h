// The hash keys of positions, the region graph's and the search's alike.
#pragma once

#include <cstdint>

namespace deep {

// SplitMix64's output function: distinct small numbers (a region, a side, a
// colour) come out as keys whose bits look independent, so that a sum of
// keys by exclusive or rarely collides.
constexpr std::uint64_t splitMix64(std::uint64_t x) {
    x += 0x9e3779b97f4a7c15ull;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
    return x ^ (x >> 31);
}

}  // namespace deep
