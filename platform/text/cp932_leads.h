#pragma once

#include <cstdint>

namespace cp932_leads {

// The lead bytes among the bytes that may lead a pair (bit i for byte i),
// for bytes that start at a character: within each run of such bytes, those
// an even number of places from the run's start. (Every byte that may lead
// may also follow a lead byte, and no byte that cannot follow one may lead.)
constexpr std::uint64_t LeadsOf(std::uint64_t mayLead) {
    constexpr std::uint64_t kEven = 0x5555555555555555;
    const std::uint64_t starts = mayLead & ~(mayLead << 1);
    // Adding a run's start clears the run: what stays set is the runs with
    // odd starts. (A carry out of the top bit is a run's end, dropped.)
    const std::uint64_t evenStarted = mayLead & ~(mayLead + (starts & kEven));
    const std::uint64_t oddStarted = mayLead & ~evenStarted;
    return (evenStarted & kEven) | (oddStarted & ~kEven);
}

static_assert(LeadsOf(0b0111) == 0b0101 && LeadsOf(0b0110) == 0b0010);
static_assert(LeadsOf(~std::uint64_t{0}) == 0x5555555555555555);

} // namespace cp932_leads
