// The input's digest in the WebAssembly build, which has no libcrypto: the
// page makes it itself (crypto.subtle) and hands it in the options.
#include "digest.h"

namespace pfshost {

std::string Sha256Of(InputSource&) { return ""; }

}  // namespace pfshost
