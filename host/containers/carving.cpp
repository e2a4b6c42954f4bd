// What the walk hands to carving: the ranges of an image that no file
// holds (a file system's unallocated blocks, the space a partition table
// leaves unallocated) or the whole image, in image offsets, merged where
// they touch.  The carver's entries and problems reach the caller through
// the walk, counted and stopping it like any other.
#include "host/containers/carving.h"

#include <algorithm>

#include "host/containers/carve.h"
#include "host/containers/image_input.h"

namespace pfshost {
namespace {

class WalkVisitor final : public ContainerVisitor {
public:
    explicit WalkVisitor(WalkState& state) : state_(state) {}
    bool Entry(const SourceOrigin& origin, Input& content) override {
        ++state_.entries;
        if (!state_.visitor.Entry(origin, content)) state_.stopped = true;
        return !state_.stopped;
    }
    void Problem(const ContainerProblem& problem) override {
        Report(state_, problem.kind, problem.where, problem.message);
    }

private:
    WalkState& state_;
};

struct BlockRanges {
    std::uint64_t start;      // the file system's first byte in the image
    std::uint64_t blockSize;
    std::vector<ByteRange> ranges;
};

void Add(std::vector<ByteRange>& ranges, std::uint64_t offset, std::uint64_t length) {
    if (!ranges.empty() && ranges.back().offset + ranges.back().length == offset) ranges.back().length += length;
    else ranges.push_back({offset, length});
}

TSK_WALK_RET_ENUM OneBlock(const TSK_FS_BLOCK* block, void* data) {
    auto& found = *static_cast<BlockRanges*>(data);
    Add(found.ranges, found.start + block->addr * found.blockSize, found.blockSize);
    return TSK_WALK_CONT;
}

}  // namespace

void Carve(WalkState& state, TSK_IMG_INFO* image, std::vector<ByteRange> ranges, const SourceOrigin& where) {
    if (ranges.empty() || state.stopped) return;
    std::sort(ranges.begin(), ranges.end(), [](const ByteRange& a, const ByteRange& b) { return a.offset < b.offset; });
    std::vector<ByteRange> merged;
    const auto size = static_cast<std::uint64_t>(image->size);
    for (const ByteRange& range : ranges) {
        if (range.offset >= size) continue;
        const std::uint64_t end = std::max(range.offset, merged.empty() ? 0 : merged.back().offset + merged.back().length);
        const std::uint64_t last = std::min(range.offset + range.length, size);
        if (last > end) Add(merged, end, last - end);
    }
    ImageInput bytes(*image, LevelName(where));
    WalkVisitor visitor(state);
    CarveRanges(bytes, merged, image->sector_size != 0 ? image->sector_size : 512, where, visitor);
}

void CarveWholeImage(WalkState& state, TSK_IMG_INFO* image, const SourceOrigin& where) {
    Carve(state, image, {{0, static_cast<std::uint64_t>(image->size)}}, where);
}

void CarveUnallocatedBlocks(WalkState& state, TSK_FS_INFO* fileSystem, const SourceOrigin& base) {
    BlockRanges found{static_cast<std::uint64_t>(fileSystem->offset), fileSystem->block_size, {}};
    const auto flags =
        static_cast<TSK_FS_BLOCK_WALK_FLAG_ENUM>(TSK_FS_BLOCK_WALK_FLAG_UNALLOC | TSK_FS_BLOCK_WALK_FLAG_AONLY);
    const TSK_DADDR_T first = fileSystem->first_block, last = fileSystem->last_block;
    if (fileSystem->block_count > 0 && Tsk().tsk_fs_block_walk(fileSystem, first, last, flags, OneBlock, &found) != 0) {
        Tsk().tsk_error_reset();  // what was found before the walk broke off is still carved
    }
    Carve(state, fileSystem->img_info, std::move(found.ranges), base);
}

}  // namespace pfshost
