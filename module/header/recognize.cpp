#include "header/recognize.h"

#include <cstring>

#include "filter/variants.h"

namespace pfs {

namespace {

// The block of a signature place.  Past the end of the file the byte
// reader's end-of-file value, kept in a byte, stands as 0xFF: no signature
// and no version byte holds it.
void ReadPlace(BufferedFile* file, const SignaturePlace& place, std::uint8_t* block) {
    SeekBufferedFile(file, place.at);
    for (std::uint8_t i = 0; i < place.length; ++i) {
        block[i] = static_cast<std::uint8_t>(GetByte(file) & 0xFF);
    }
}

bool Matches(const Signature& signature, const std::uint8_t* block) {
    const std::uint8_t version = block[signature.place->versionAt];
    if (signature.rule == VersionRule::kIs && version != signature.version) return false;
    if (signature.rule == VersionRule::kIsNot && version == signature.version) return false;
    for (std::string_view text : signature.texts) {
        if (!text.empty() && std::memcmp(block, text.data(), text.size()) == 0) return true;
    }
    return false;
}

// The row whose signature stands in the block read at place, or -1.
int MatchAt(const SignaturePlace& place, const std::uint8_t* block) {
    for (int i = 0; i < kVariantCount; ++i) {
        const Signature& signature = kVariants[static_cast<std::size_t>(i)].signature;
        if (signature.place == &place && Matches(signature, block)) return i;
    }
    return -1;
}

}  // namespace

bool RecognizeFormat(BufferedFile* file, ProcData* proc) {
    // The First Choice place is read for every file, and its version byte
    // kept whatever the file turns out to be; the Write place only when
    // the file is no First Choice document.
    std::uint8_t block[kLongestPlace];
    ReadPlace(file, kFirstChoicePlace, block);
    proc->doc.fcVersion = block[kFirstChoicePlace.versionAt] == '3' ? 3 : 2;
    int row = MatchAt(kFirstChoicePlace, block);
    if (row < 0) {
        ReadPlace(file, kWritePlace, block);
        row = MatchAt(kWritePlace, block);
    }
    if (row < 0) return false;

    proc->doc.docType = kVariants[static_cast<std::size_t>(row)].docType;
    proc->doc.variant = static_cast<std::uint8_t>(row);
    SeekBufferedFile(file, 0);
    return true;
}

}  // namespace pfs
