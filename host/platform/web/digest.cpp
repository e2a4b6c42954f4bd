// The page's build has no digest of its own (no Nettle): the page makes
// the input's digest itself (crypto.subtle) and hands it in the options, so
// every digest here fails at once and is "".
#include "host/platform/digest.h"

namespace pfshost {

struct Sha256::Context {};

Sha256::Sha256() : failed_(true) {}
Sha256::~Sha256() = default;
bool Sha256::Update(std::string_view) { return !failed_; }
std::string Sha256::Hex() { return ""; }

}  // namespace pfshost
