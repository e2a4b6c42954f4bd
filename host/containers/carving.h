// Carving from the walk (WalkOptions::carve): over a file system's
// unallocated blocks, over ranges of an image (a partition table's
// unallocated space), or over the whole image.
#pragma once

#include <vector>

#include "host/containers/carve.h"
#include "host/containers/tsk_walk.h"

namespace pfshost {

void Carve(WalkState& state, TSK_IMG_INFO* image, std::vector<ByteRange> ranges, const SourceOrigin& where);
void CarveWholeImage(WalkState& state, TSK_IMG_INFO* image, const SourceOrigin& where);
void CarveUnallocatedBlocks(WalkState& state, TSK_FS_INFO* fileSystem, const SourceOrigin& base);

}  // namespace pfshost
