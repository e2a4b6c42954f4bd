// What the C interface's opaque handles hold (host/pfshost.h): the C++
// options, a result with its message, kind, bytes, warnings, what the
// format lost and the model, and an image's walk with its current entry.
#pragma once

#include <array>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "host/api/image_walk.h"
#include "host/document/provenance.h"
#include "pfshost/containers.h"
#include "pfshost/convert.h"
#include "pfshost/document.h"
#include "pfshost/pfshost.h"

struct pfshost_options {
    pfshost::ConvertOptions convert;
    pfshost::WalkOptions walk;  // "deleted" and "carve", for images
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

// The current step of an image's walk as the accessors answer it.
struct pfshost_image_entry {
    const pfshost::WalkStep* step = nullptr;
    int status = PFSHOST_OK;
    std::string message;
    std::string path;       // the inner levels, then the path, "/" between
    std::string name;       // in messages: the image's path, then path
    std::vector<pfshost::ProvenanceItem> origin;
};

struct pfshost_image {
    int status = PFSHOST_OK;
    std::string message;
    std::string path;
    std::unique_ptr<pfshost::ImageWalk> walk;
    pfshost_image_entry entry;
    bool current = false;     // entry is the walk's current step
    // What open took of the walk to learn whether the image opened: the
    // problems before the first file (copies: a problem has no content),
    // then that file, the walk's current step, handed out after them.
    std::deque<pfshost::WalkStep> ahead;
    const pfshost::WalkStep* firstFile = nullptr;
    pfshost::WalkStep problem;   // the problem entry points to, once taken from ahead
};
