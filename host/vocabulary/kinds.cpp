// Telling the seven document kinds apart from their bytes, so that the
// module is opened with the type id (and so the name) of the right kind.
#include "pfshost/kinds.h"

#include <cstring>

#include "pfsfilter/pfsfilter.h"

namespace pfshost {

namespace {

constexpr std::size_t kFirstChoiceSignature = 9;    // "GERBILDOC"
constexpr std::size_t kFirstChoiceVersion = 18;
constexpr std::size_t kWriteSignature = 641;        // six bytes
constexpr std::size_t kWriteVersion = 649;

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

std::optional<Identification> IdentifyBytes(std::span<const std::uint8_t> bytes) {
    if (Has(bytes, kFirstChoiceSignature, "GERBILDOC")) {
        const bool v3 = bytes.size() > kFirstChoiceVersion && bytes[kFirstChoiceVersion] == '3';
        return Make(v3 ? Kind::FirstChoice3 : Kind::FirstChoice2);
    }
    if (Has(bytes, kWriteSignature, "WRD PC") || Has(bytes, kWriteSignature, "TYPE 2")) {
        if (bytes.size() <= kWriteVersion) return std::nullopt;
        if (bytes[kWriteVersion] == '1') return Make(Kind::PfsWriteA);
        if (bytes[kWriteVersion] == '2') return Make(Kind::PfsWriteB);
        return std::nullopt;
    }
    if (Has(bytes, kWriteSignature, "IBM   ")) return Make(Kind::IbmWritingAssistant);
    if (Has(bytes, kWriteSignature, "TYPE 3")) return Make(Kind::ProfessionalWrite1);
    if (Has(bytes, kWriteSignature, "TYPE 4")) return Make(Kind::ProfessionalWrite2);
    return std::nullopt;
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
