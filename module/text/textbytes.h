// Bytes that mean the same in the text of every variant.
#pragma once
#include <cstdint>

namespace pfs {

inline constexpr std::uint16_t kSpace = 0x20;
inline constexpr std::uint16_t kHighBit = 0x80;
inline constexpr std::uint16_t kEndOfText = 0x0E;
inline constexpr std::uint16_t kBlankChar = 0xFF;  // sent as a space where the reader says so

}  // namespace pfs
