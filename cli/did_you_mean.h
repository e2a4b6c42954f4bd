// The option an unknown one was most likely meant to be, for the message
// that refuses it.
#pragma once

#include <span>
#include <string_view>

namespace pfsconv {

// Of the known long options, the one unknown (a long option as written,
// "--outdir") was most likely meant to be: one a letter or two away (a
// typo, "--froce"), else the shortest that holds all its letters in
// order (a shortening, "--outdir" of "--output-dir"); "" when none is.
std::string_view LikelyOption(std::string_view unknown, std::span<const std::string_view> known);

}  // namespace pfsconv
