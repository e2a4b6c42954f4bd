// One call for a document of a kind with a given body and header and
// footer lines, for the host's and the converter's tests.
#pragma once

#include <array>
#include <string>

#include "support/docbuilder.h"

namespace pfstest {

// A Write-family document (docType 1..5): header 1, header 2, footer 1,
// footer 2 in hf; the body as given (add 0x0E yourself).
Bytes WriteDocument(int docType, Bytes body, std::array<std::string, 4> hf = {});
// A First Choice document of version '2' or '3' (others read as 2.0).
Bytes FirstChoiceDocument(char version, Bytes body, std::array<std::string, 4> hf = {});

}  // namespace pfstest
