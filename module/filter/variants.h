// The document variants the module reads, one row each: what tells it apart
// in the file, how its stream opens and how its body is read, and how the
// host knows it.  A new variant is a new row.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

#include "filter/procdata.h"
#include "filter/textstart.h"
#include "text/fc2text.h"
#include "text/fc3text.h"
#include "text/types45text.h"
#include "text/writetext.h"

namespace pfs {

// Where signatures stand: a block of bytes read at a fixed offset, with the
// version byte inside it.
struct SignaturePlace {
    std::uint32_t at;
    std::uint8_t length;     // bytes read
    std::uint8_t versionAt;  // the version byte's index in the block
};
inline constexpr SignaturePlace kFirstChoicePlace{9, 10, 9};     // version byte at 18
inline constexpr SignaturePlace kWritePlace{641, 12, 649 - 641};  // version digit at 649
inline constexpr std::uint8_t kLongestPlace = std::max(kFirstChoicePlace.length, kWritePlace.length);

enum class VersionRule : std::uint8_t { kAny, kIs, kIsNot };

// A block that opens with one of the texts (an empty one is none), and
// whose version byte is or is not version, or is any.
struct Signature {
    const SignaturePlace* place;
    std::array<std::string_view, 2> texts;
    VersionRule rule;
    std::uint8_t version;
};

using StreamStage = void (*)(BufferedFile* file, ProcData* proc);

struct Variant {
    Signature signature;
    StreamStage readHeader;  // reads the header and leaves the file at the text
    StreamStage readBody;    // one read's conversion
    std::uint16_t typeId;
    const char* typeName;    // at most 40 characters
    DocType docType;
};

// In the order the module declares its types to the host.
inline constexpr std::array<Variant, 7> kVariants{{
    {{&kWritePlace, {"WRD PC", "TYPE 2"}, VersionRule::kIs, '1'}, OpenWriteText, ReadWriteText,
     VW_TYPE_PFS_WRITE_A, "PFS: WRITE A", kDocWriteA},
    {{&kWritePlace, {"WRD PC", "TYPE 2"}, VersionRule::kIs, '2'}, OpenWriteText, ReadWriteText,
     VW_TYPE_PFS_WRITE_B, "PFS: WRITE B", kDocWriteB},
    {{&kWritePlace, {"TYPE 3", ""}, VersionRule::kAny, 0}, OpenWriteText, ReadTypes4And5Text,
     VW_TYPE_PROFESSIONAL_WRITE_1, "Professional Write 1", kDocProWrite1},
    {{&kWritePlace, {"TYPE 4", ""}, VersionRule::kAny, 0}, OpenWriteText, ReadTypes4And5Text,
     VW_TYPE_PROFESSIONAL_WRITE_2, "Professional Write 2", kDocProWrite2},
    {{&kWritePlace, {"IBM   ", ""}, VersionRule::kAny, 0}, OpenWriteText, ReadWriteText,
     VW_TYPE_IBM_WRITING_ASSISTANT, "IBM Writing Assistant", kDocIbm},
    {{&kFirstChoicePlace, {"GERBILDOC", ""}, VersionRule::kIsNot, '3'}, OpenFirstChoiceText,
     ReadFirstChoice2Text, VW_TYPE_FIRST_CHOICE_2, "PFS: First Choice 2.0", kDocFirstChoice},
    {{&kFirstChoicePlace, {"GERBILDOC", ""}, VersionRule::kIs, '3'}, OpenFirstChoiceText,
     ReadFirstChoice3Text, VW_TYPE_FIRST_CHOICE_3, "PFS: First Choice 3.0", kDocFirstChoice},
}};
inline constexpr int kVariantCount = static_cast<int>(kVariants.size());

constexpr bool SignaturesFitTheirPlaces() {
    for (const Variant& v : kVariants) {
        for (std::string_view text : v.signature.texts) {
            if (text.size() > v.signature.place->versionAt) return false;
        }
    }
    return true;
}
static_assert(SignaturesFitTheirPlaces(), "a signature ends before its version byte");

// The row a host's type id selects: its own, or the last one when it names
// none.
inline const Variant& VariantForTypeId(std::int16_t typeId) {
    for (const Variant& v : kVariants) {
        if (v.typeId == typeId) return v;
    }
    return kVariants.back();
}

}  // namespace pfs
