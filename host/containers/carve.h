// Carving: the documents that lie in an image's space without a file of
// their own (unallocated blocks, or a whole image with no file system it
// can read), found by their signatures at sector boundaries and handed to
// the walk's visitor as entries of their own, read where they lie.
#pragma once

#include <cstdint>
#include <span>

#include "pfshost/containers.h"
#include "pfshost/input.h"
#include "pfshost/origin.h"

namespace pfshost {

struct ByteRange {
    std::uint64_t offset, length;
};

// Finds the documents whose first byte lies at a sectorSize boundary of the
// image inside one of ranges (image offsets, sorted, not overlapping),
// takes each one's length from where its text ends (never past the end of
// its range), and hands each to visitor.Entry with an origin copied from
// imageOrigin plus carved = true, carvedOffset, size and path =
// {"OFFSET.EXT"}: the offset in decimal, 12 digits at least, so that names
// sort, and ".pfs", the extension of every kind.  Candidates that do not
// open as documents are told once, as one CarvedUnopened problem counting
// them and naming the first few offsets.  The image is read in large
// blocks and never held whole; an entry's content reads the image itself.
// A read of the image that fails ends the carving with one ReadError
// problem; a visitor that answers false ends it at once.
void CarveRanges(Input& image, std::span<const ByteRange> ranges, std::uint32_t sectorSize,
                 const SourceOrigin& imageOrigin, ContainerVisitor& visitor);

}  // namespace pfshost
