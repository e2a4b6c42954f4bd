// What the C interface's opaque handles hold (host/pfshost.h): the C++
// options, and a result with its message, kind, bytes, warnings, what the
// format lost and the model.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "pfshost/convert.h"
#include "pfshost/document.h"
#include "pfshost/pfshost.h"

struct pfshost_options {
    pfshost::ConvertOptions convert;
    std::string message;    // why the last set failed
};

struct pfshost_paragraph {
    pfshost::Paragraph value;
};

struct pfshost_result {
    int status = PFSHOST_OK;
    std::string message;
    std::string kind;
    int typeId = 0;
    std::string data;
    std::vector<std::string> warnings;
    std::vector<std::string> lost;      // of a conversion
    // Body, header and footer, indexed by PFSHOST_BODY, _HEADER, _FOOTER.
    std::array<std::vector<pfshost_paragraph>, 3> blocks;
};
