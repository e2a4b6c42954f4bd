// Opening an image with TSK: the outermost by its file (or the files of a
// split image), whose type TSK tells (raw, E01, VMDK, VHD); an image found
// inside another level through the Input it is read by, as a raw image.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "host/containers/walk_state.h"

namespace pfshost {

// The files of the image at path, in order: name.001 and the .002, .003,
// ... beside it, else path alone.
std::vector<std::string> ImageSegments(const std::string& path);

// The image types TSK is asked to open, as the image's own bytes show them.
enum class ImageType { Raw, Ewf, Vmdk, Vhd };

// The type of the image whose first bytes are head and whose last 512
// bytes (a fixed VHD's footer, when the file is one) are tail.  TSK's own
// detection is not used: on every image that is none of them it tries the
// VMDK and VHD libraries, which then leak what they allocated.
ImageType ImageTypeOf(std::span<const std::uint8_t> head, std::span<const std::uint8_t> tail);

// Walks the image made of segments; false (message says why, naming the
// image, and what to do) when TSK cannot open it.  Sets where's first
// level type from the image's.  With volumes false, the image is carved
// whole and no partition table or file system is looked for (a raw dump).
bool WalkImageFiles(WalkState& state, const std::vector<std::string>& segments, ImageType type,
                    SourceOrigin& where, std::string& message, bool volumes = true);

}  // namespace pfshost
