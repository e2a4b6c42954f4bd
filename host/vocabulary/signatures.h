// The signature test alone, without the version byte that completes a
// Write-family identification: what a scan for documents looks for at
// each place it tries, before it judges the header found there.
#pragma once

#include <cstdint>
#include <span>

namespace pfshost {

// Whether head (the first bytes of a would-be document, up to
// kIdentifyBytes) carries one of the seven kinds' signature texts where
// IdentifyBytes looks for them, whatever its version byte holds, also
// when the version byte lies past head's end.  Every head IdentifyBytes
// answers carries one; a head that carries one may still be no document.
bool CarriesSignature(std::span<const std::uint8_t> head);

}  // namespace pfshost
