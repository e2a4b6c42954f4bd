// The form in which a file name is shown in messages, warnings and progress
// lines: PrintableName, part of the library's interface, declared in
// pfshost/text.h (defined in printable.cpp).
#pragma once

#include "pfshost/text.h"
