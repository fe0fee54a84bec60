#pragma once

#include <atspi/atspi-constants.h>

#include <cstdint>

// An object's states as the tree keeps them: one bit a state, numbered as at-spi2-core numbers
// them, sent on the bus as two 32-bit words.
namespace atspi
{
    constexpr std::uint64_t stateBit (AtspiStateType state) noexcept { return std::uint64_t { 1 } << state; }

    constexpr bool hasState (std::uint64_t states, AtspiStateType state) noexcept { return (states & stateBit (state)) != 0; }
}
