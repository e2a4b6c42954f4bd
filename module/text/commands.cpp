// Embedded commands: words written between two stars in the body text, such
// as a page break.  A recognised command is echoed to the host as typed
// characters; anything else leaves the star to be sent as a character.
#include "text/commands.h"

#include <cstring>

namespace pfs {
namespace {

constexpr int kMaxWordBytes = 9;

enum : std::int16_t {
    kWordN = 1,
    kWordNew = 2,
    kWordPage = 3,
    kWordJustify = 4,
    kWordJy = 5,
    kWordYes = 6,
    kWordY = 7,
    kWordNo = 8,
};

constexpr std::uint16_t kSpace = 0x20;

// Control bytes of the body text that no command spans.
bool AbortsWord(std::uint16_t v) {
    return v == 0x00 || v == 0x01 || v == 0x02 || v == 0x03 || v == 0x07 || v == 0x0E ||
           v == kEndOfFile;
}

enum class Command { kNone, kPlain, kPageBreak };

Command Recognise(BufferedFile* file) {
    std::uint8_t word[kMaxWordBytes + 1];
    const std::int16_t first = ScanCommandWord(file, word);
    switch (first) {
        case 0: return Command::kNone;
        case kWordN: return Command::kPageBreak;
        case kWordNew:
            return ScanCommandWord(file, word) == kWordPage ? Command::kPageBreak : Command::kNone;
        case kWordJustify:
        case kWordJy: {
            const std::int16_t answer = ScanCommandWord(file, word);
            return answer == kWordN || answer == kWordYes || answer == kWordY || answer == kWordNo
                       ? Command::kPlain
                       : Command::kNone;
        }
        default: return Command::kPlain;
    }
}

}  // namespace

std::int16_t ScanCommandWord(BufferedFile* file, std::uint8_t* word) {
    int length = 0;
    while (length < kMaxWordBytes) {
        const std::uint16_t v = GetByte(file);
        // The end of the file cuts a word short like a control byte.
        if (AbortsWord(v)) return 0;
        const auto byte = static_cast<std::uint8_t>(v);
        word[length++] = (byte >= 'a' && byte <= 'z') ? static_cast<std::uint8_t>(byte - 0x20) : byte;
        if (v == kSpace || v == kStar) break;
    }
    word[length] = 0;
    for (int i = 0; i < kCommandWords; ++i) {
        if (std::strcmp(reinterpret_cast<const char*>(word), CommandWordTable[i]) == 0) {
            return static_cast<std::int16_t>(i + 1);
        }
    }
    return 0;
}

bool HandleEmbeddedCommand(BufferedFile* file, std::int16_t* column, ProcData* proc) {
    const std::uint32_t start = TellBufferedFile(file);
    const Command command = Recognise(file);
    SeekBufferedFile(file, start);
    if (command == Command::kNone) return false;

    if (command == Command::kPageBreak) PutSpecial(proc, SO_SPECIAL_PAGE_BREAK);

    // Echo the command as written, stars included, through the next star.
    // A file that ends before that star ends the echo; the end-of-file value
    // is not a character: it is not sent, and left unread.
    PutTypedChar(proc, kStar);
    *column = static_cast<std::int16_t>(*column + 1);
    for (;;) {
        const std::uint16_t v = GetByte(file);
        if (v == kEndOfFile) {
            UngetByte(file);
            break;
        }
        PutTypedChar(proc, v);
        *column = static_cast<std::int16_t>(*column + 1);
        if (v == kStar) break;
    }
    return true;
}

}  // namespace pfs
