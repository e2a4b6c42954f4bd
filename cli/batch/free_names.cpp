/*
 * Works out the free names in two passes. The first gathers hashes of the names every placed input
 * could be given, its first choice and its fallback; the second looks each first choice up among
 * them, sorted. Inputs without a place stay not free.
 */
#include "free_names.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "names.h"

namespace pfsconv {

namespace {

std::uint64_t HashOf(const std::string& rel) { return static_cast<std::uint64_t>(std::hash<std::string>{}(rel)); }

}  // namespace

std::vector<bool> FreeOutputNames(const BatchInputs& inputs, pfshost::Format format) {
    const std::size_t count = inputs.list.size();
    const std::string extension(pfshost::FormatExtension(format));
    // Every name each input could be given, and the first one of each.
    std::vector<std::uint64_t> taken;
    std::vector<std::uint64_t> first(count, 0);
    std::vector<bool> named(count, false);
    taken.reserve(2 * count);
    for (std::size_t i = 0; i < count; ++i) {
        std::vector<std::string> dirs = inputs.PlaceOf(i);
        if (dirs.empty()) continue;
        const std::string inputName = dirs.back();
        dirs.pop_back();
        std::string relDir;
        for (const std::string& d : dirs) relDir = JoinPath(relDir, d);
        const std::string name = OutputName(inputName, format);
        first[i] = HashOf(JoinPath(relDir, name));
        named[i] = true;
        taken.push_back(first[i]);
        // The fallback is added only when it differs from the first name; otherwise the input
        // would meet itself and never be free.
        if (inputName + extension != name) taken.push_back(HashOf(JoinPath(relDir, inputName + extension)));
    }
    std::sort(taken.begin(), taken.end());
    std::vector<bool> free(count, false);
    for (std::size_t i = 0; i < count; ++i) {
        if (!named[i]) continue;
        const auto [from, to] = std::equal_range(taken.begin(), taken.end(), first[i]);
        // One match is the input's own entry. Two inputs whose first name is a/x.txt give two
        // matches, so neither is free.
        free[i] = to - from == 1;
    }
    return free;
}

}  // namespace pfsconv
