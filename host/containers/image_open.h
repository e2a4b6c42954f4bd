// Opening an image with TSK: the outermost by its file (or the files of a
// split image), whose type TSK tells (raw, E01, VMDK, VHD); an image found
// inside another level through the Input it is read by, as a raw image.
#pragma once

#include <string>
#include <vector>

#include "host/containers/walk_state.h"

namespace pfshost {

// The files of the image at path, in order: name.001 and the .002, .003,
// ... beside it, else path alone.
std::vector<std::string> ImageSegments(const std::string& path);

// Walks the image made of segments; false (message says why, naming the
// image, and what to do) when TSK cannot open it.  Sets where's first
// level type from the image's.
bool WalkImageFiles(WalkState& state, const std::vector<std::string>& segments, SourceOrigin& where,
                    std::string& message);

}  // namespace pfshost
