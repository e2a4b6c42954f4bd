// Telling the seven document kinds apart from their bytes, so that the
// module is opened with the type id (and so the name) of the right kind.
#include "pfshost/kinds.h"

#include <cstring>

#include "host/vocabulary/signatures.h"
#include "pfsfilter/pfsfilter.h"
#include "pfshost/messages.h"

namespace pfshost {

namespace {

constexpr std::size_t kFirstChoiceSignature = 9;    // "GERBILDOC"
constexpr std::size_t kFirstChoiceVersion = 18;
constexpr std::size_t kWriteSignature = 641;        // six bytes
constexpr std::size_t kWriteVersion = 649;
// The Write family's header: the page margins as words (the column plus
// one) and the kinds of the tab slots, one every other byte.
constexpr std::size_t kWriteLeftMargin = 10;
constexpr std::size_t kWriteRightMargin = 12;
constexpr std::size_t kWriteTabKinds = 16;
constexpr std::size_t kWriteTabSlots = 78;
constexpr std::uint8_t kNoTab = 0, kOrdinaryTab = 15, kDecimalTab = 16;

// The signatures at kWriteSignature, in the order they are tried: the
// first two take their kind from the version byte.
struct WriteSignature {
    std::string_view text;
    std::optional<Kind> kind;
};
constexpr WriteSignature kWriteSignatures[] = {
    {"WRD PC", std::nullopt},
    {"TYPE 2", std::nullopt},
    {"IBM   ", Kind::IbmWritingAssistant},
    {"TYPE 3", Kind::ProfessionalWrite1},
    {"TYPE 4", Kind::ProfessionalWrite2},
};

bool Has(std::span<const std::uint8_t> bytes, std::size_t at, std::string_view text) {
    return bytes.size() >= at + text.size() && std::memcmp(bytes.data() + at, text.data(), text.size()) == 0;
}

// Each kind once: what the module and the outputs call it, and the MIME
// type archives and desktops know it by.
struct KindTraits {
    Kind kind;
    int docType;
    int firstChoiceVersion;
    std::uint16_t typeId;
    const char* name;
    const char* mimeType;
};
constexpr KindTraits kKinds[] = {
    {Kind::PfsWriteA, 1, 0, VW_TYPE_PFS_WRITE_A, "PFS: WRITE A", "application/x-pfs-write-a"},
    {Kind::PfsWriteB, 2, 0, VW_TYPE_PFS_WRITE_B, "PFS: WRITE B", "application/x-pfs-write-b"},
    {Kind::IbmWritingAssistant, 3, 0, VW_TYPE_IBM_WRITING_ASSISTANT, "IBM Writing Assistant",
     "application/x-ibm-writing-assistant"},
    {Kind::ProfessionalWrite1, 4, 0, VW_TYPE_PROFESSIONAL_WRITE_1, "Professional Write 1",
     "application/x-professional-write-1"},
    {Kind::ProfessionalWrite2, 5, 0, VW_TYPE_PROFESSIONAL_WRITE_2, "Professional Write 2",
     "application/x-professional-write-2"},
    {Kind::FirstChoice2, 6, 2, VW_TYPE_FIRST_CHOICE_2, "PFS: First Choice 2.0", "application/x-first-choice-2"},
    {Kind::FirstChoice3, 6, 3, VW_TYPE_FIRST_CHOICE_3, "PFS: First Choice 3.0", "application/x-first-choice-3"},
};

const KindTraits& TraitsOf(Kind kind) {
    for (const KindTraits& k : kKinds)
        if (k.kind == kind) return k;
    return kKinds[0];
}

Identification Make(Kind kind) {
    const KindTraits& k = TraitsOf(kind);
    Identification id;
    id.kind = kind;
    id.docType = k.docType;
    id.firstChoiceVersion = k.firstChoiceVersion;
    id.typeId = k.typeId;
    id.kindName = k.name;
    id.mimeType = k.mimeType;
    return id;
}

}  // namespace

bool LooksCutShort(std::span<const std::uint8_t> bytes) {
    const bool signatureWhole = bytes.size() >= kWriteSignature + 6;
    const bool versionWhole = bytes.size() > kWriteVersion;
    if (versionWhole || bytes.size() < kWriteRightMargin + 2) return false;
    // Cut between the signature and the version byte of PFS:Write.
    if (signatureWhole) return Has(bytes, kWriteSignature, "WRD PC") || Has(bytes, kWriteSignature, "TYPE 2");
    const auto word = [&](std::size_t at) { return bytes[at] | (bytes[at + 1] << 8); };
    const int left = word(kWriteLeftMargin), right = word(kWriteRightMargin);
    if (left < 1 || right <= left || right > 256) return false;
    for (std::size_t slot = 0; slot < kWriteTabSlots; ++slot) {
        const std::size_t at = kWriteTabKinds + 2 * slot;
        if (at >= bytes.size()) break;
        if (bytes[at] != kNoTab && bytes[at] != kOrdinaryTab && bytes[at] != kDecimalTab) return false;
    }
    return true;
}

std::string UnidentifiedMessage(const std::string& name, std::span<const std::uint8_t> head) {
    return LooksCutShort(head) ? CutShortMessage(name, head.size()) : NotADocumentMessage(name);
}

std::optional<Identification> IdentifyBytes(std::span<const std::uint8_t> bytes) {
    if (Has(bytes, kFirstChoiceSignature, "GERBILDOC")) {
        const bool v3 = bytes.size() > kFirstChoiceVersion && bytes[kFirstChoiceVersion] == '3';
        return Make(v3 ? Kind::FirstChoice3 : Kind::FirstChoice2);
    }
    for (const WriteSignature& s : kWriteSignatures) {
        if (!Has(bytes, kWriteSignature, s.text)) continue;
        if (s.kind) return Make(*s.kind);
        if (bytes.size() <= kWriteVersion) return std::nullopt;
        if (bytes[kWriteVersion] == '1') return Make(Kind::PfsWriteA);
        if (bytes[kWriteVersion] == '2') return Make(Kind::PfsWriteB);
        return std::nullopt;
    }
    return std::nullopt;
}

bool CarriesSignature(std::span<const std::uint8_t> head) {
    if (Has(head, kFirstChoiceSignature, "GERBILDOC")) return true;
    for (const WriteSignature& s : kWriteSignatures)
        if (Has(head, kWriteSignature, s.text)) return true;
    return false;
}

std::string_view MimeType(Kind kind) { return TraitsOf(kind).mimeType; }

std::vector<Identification> EveryKind() {
    std::vector<Identification> kinds;
    for (const KindTraits& k : kKinds) kinds.push_back(Make(k.kind));
    return kinds;
}

std::optional<Kind> KindOfTypeId(std::uint16_t typeId) {
    for (const KindTraits& k : kKinds)
        if (k.typeId == typeId) return k.kind;
    return std::nullopt;
}

}  // namespace pfshost
