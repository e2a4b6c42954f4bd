// The benchmark documents: one large generated document of each variant,
// built once per process with the test document builder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace pfsbench {

struct Variant {
    std::string_view name;   // short name used in benchmark names and by the generator
    std::int16_t typeId;     // the file-type id a host would pass to VwStreamOpen
    int docType;             // 1..5, or 6 for First Choice
    char fcVersion;          // '2' or '3' for First Choice, else 0
};

// DocTypes 1 to 5 and First Choice 2.0 and 3.0, in that order.
const std::vector<Variant>& Variants();
// The variant of that name, or null.
const Variant* FindVariant(std::string_view name);

// A whole document of the variant whose body holds about bodyBytes bytes.
std::vector<std::uint8_t> BuildDocument(const Variant& v, std::size_t bodyBytes);

// A DocType 1 document like BuildDocument's with every attribute taken
// off its characters: the same text without a single attribute change.
std::vector<std::uint8_t> BuildPlainWriteDocument(std::size_t bodyBytes);

// The same, generated on first use and kept for the life of the process.
const std::vector<std::uint8_t>& CachedDocument(const Variant& v, std::size_t bodyBytes);

}  // namespace pfsbench
