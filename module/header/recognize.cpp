#include "header/recognize.h"

#include <cstring>

namespace pfs {

namespace {

constexpr std::uint32_t kFirstChoiceSignatureAt = 9;
constexpr std::uint32_t kWriteSignatureAt = 641;
constexpr int kFirstChoiceSignatureLength = 9;
constexpr int kWriteSignatureLength = 6;
// Bytes 641 to 652 are read as one block: the signature, then the version
// digit at 649.
constexpr int kWriteBlockLength = 12;
constexpr int kVersionInBlock = 649 - 641;

// A byte of a signature block.  Past the end of the file the byte reader's
// end-of-file value, kept in a byte, stands as 0xFF: no signature and no
// version digit holds it.
std::uint8_t SignatureByte(BufferedFile* file) {
    return static_cast<std::uint8_t>(GetByte(file) & 0xFF);
}

bool Equals(const std::uint8_t* bytes, const char* text, int length) {
    return std::memcmp(bytes, text, static_cast<std::size_t>(length)) == 0;
}

}  // namespace

bool RecognizeFormat(BufferedFile* file, ProcData* proc) {
    std::uint8_t gerbil[kFirstChoiceSignatureLength];
    SeekBufferedFile(file, kFirstChoiceSignatureAt);
    for (std::uint8_t& b : gerbil) b = SignatureByte(file);
    proc->doc.fcVersion = SignatureByte(file) == '3' ? 3 : 2;

    if (Equals(gerbil, "GERBILDOC", kFirstChoiceSignatureLength)) {
        proc->doc.docType = kDocFirstChoice;
        SeekBufferedFile(file, 0);
        return true;
    }

    std::uint8_t block[kWriteBlockLength];
    SeekBufferedFile(file, kWriteSignatureAt);
    for (std::uint8_t& b : block) b = SignatureByte(file);
    const std::uint8_t version = block[kVersionInBlock];

    DocType type = kDocNone;
    if (Equals(block, "WRD PC", kWriteSignatureLength) ||
        Equals(block, "TYPE 2", kWriteSignatureLength)) {
        if (version == '1') {
            type = kDocWriteA;
        } else if (version == '2') {
            type = kDocWriteB;
        } else {
            return false;
        }
    } else if (Equals(block, "IBM   ", kWriteSignatureLength)) {
        type = kDocIbm;
    } else if (Equals(block, "TYPE 3", kWriteSignatureLength)) {
        type = kDocProWrite1;
    } else if (Equals(block, "TYPE 4", kWriteSignatureLength)) {
        type = kDocProWrite2;
    } else {
        return false;
    }

    proc->doc.docType = type;
    SeekBufferedFile(file, 0);
    return true;
}

}  // namespace pfs
