#pragma once

#include <cstdint>

// A set of bytes from 0x80 on, as the vector walks look it up
// (byte_vectors::HighByteSet): 16 bytes by nibble, a byte being in the set
// when the bit for its high nibble (8-F as bits 0-7) is set in the entry of
// its low nibble.
namespace high_byte_set {

inline void Add(std::uint8_t (&lowNibbles)[16], unsigned byte) {
    lowNibbles[byte & 0xF] |= static_cast<std::uint8_t>(1u << ((byte >> 4) - 8));
}

} // namespace high_byte_set
