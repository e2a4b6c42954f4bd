// Sizes as people write and read them: "4G", "300M", "512K" or a number of
// bytes, and "4 GiB" in messages.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pfshost {

// A whole number with an optional suffix K, M, G or T (powers of 1024, in
// either case, with or without a following "iB" or "B"); nullopt for
// anything else or a size past 2^64 - 1.
std::optional<std::uint64_t> ParseByteSize(std::string_view text);

// In the largest unit that says it exactly, or rounded down in one that
// counts ten or more: "4 GiB", "1536 KiB", "15 GiB" for 15.3 GiB, "10 bytes".
std::string ByteSizeText(std::uint64_t bytes);

}  // namespace pfshost
