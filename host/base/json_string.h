// JSON string literals and hex for the host's and the converter's JSON
// outputs (the trace, --identify --json, --info, the batch report):
// JsonString, JsonName and Hex, part of the library's interface, declared in
// pfshost/text.h (defined in json_string.cpp).
#pragma once

#include "pfshost/text.h"
