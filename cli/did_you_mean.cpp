#include "did_you_mean.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace pfsconv {

namespace {

// Letters inserted, removed or replaced to make a into b.
std::size_t EditDistance(std::string_view a, std::string_view b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// Whether every letter of part stands in whole, in the same order.
bool InOrder(std::string_view part, std::string_view whole) {
    std::size_t at = 0;
    for (const char c : whole) {
        if (at < part.size() && part[at] == c) ++at;
    }
    return at == part.size();
}

}  // namespace

std::string_view LikelyOption(std::string_view unknown, std::span<const std::string_view> known) {
    // Fewer letters than this say too little to guess from.
    constexpr std::size_t kShortest = 3;
    constexpr std::size_t kTypo = 2;
    if (!unknown.starts_with("--") || unknown.size() < 2 + kShortest) return {};
    std::string_view typo, shortening;
    std::size_t nearest = kTypo + 1;
    for (const std::string_view name : known) {
        if (!name.starts_with("--")) continue;
        const std::size_t distance = EditDistance(unknown, name);
        if (distance < nearest) {
            nearest = distance;
            typo = name;
        }
        if (InOrder(unknown.substr(2), name.substr(2)) && (shortening.empty() || name.size() < shortening.size())) {
            shortening = name;
        }
    }
    return !typo.empty() ? typo : shortening;
}

}  // namespace pfsconv
