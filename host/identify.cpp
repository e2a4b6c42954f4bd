// Telling the seven document kinds apart from their bytes, so that the
// module is opened with the type id (and so the name) of the right kind.
#include "identify.h"

#include <cstring>

#include "messages.h"
#include "pfsfilter/pfsfilter.h"

namespace pfshost {

namespace {

constexpr std::size_t kFirstChoiceSignature = 9;    // "GERBILDOC"
// The signature fills bytes 9 to 17, so this is the byte right after it.
constexpr std::size_t kFirstChoiceVersion = 18;
constexpr std::size_t kWriteSignature = 641;        // six bytes
// The signature ends at byte 646; bytes 647 and 648 lie between it and the version and are not
// looked at.
constexpr std::size_t kWriteVersion = 649;

// The length is tested before the comparison, so an input too short for the whole text does not
// match: a signature at 641 needs at least 647 bytes.
bool Has(std::span<const std::uint8_t> bytes, std::size_t at, std::string_view text) {
    return bytes.size() >= at + text.size() && std::memcmp(bytes.data() + at, text.data(), text.size()) == 0;
}

Identification Make(Kind kind, int docType, int fcVersion, std::uint16_t typeId, const char* name) {
    Identification id;
    id.kind = kind;
    id.docType = docType;
    id.firstChoiceVersion = fcVersion;
    id.typeId = typeId;
    id.kindName = name;
    return id;
}

}  // namespace

// The first match wins: bytes that carry GERBILDOC are First Choice whatever stands at 641. The
// later tests compare the same six bytes, so no two of them can both match.
std::optional<Identification> IdentifyBytes(std::span<const std::uint8_t> bytes) {
    if (Has(bytes, kFirstChoiceSignature, "GERBILDOC")) {
        // Any byte but '3', or an input that ends with the signature, counts as 2.0; an unknown
        // version is not refused here as it is for PFS: WRITE.
        const bool v3 = bytes.size() > kFirstChoiceVersion && bytes[kFirstChoiceVersion] == '3';
        return v3 ? Make(Kind::FirstChoice3, 6, 3, VW_TYPE_FIRST_CHOICE_3, "PFS: First Choice 3.0")
                  : Make(Kind::FirstChoice2, 6, 2, VW_TYPE_FIRST_CHOICE_2, "PFS: First Choice 2.0");
    }
    if (Has(bytes, kWriteSignature, "WRD PC") || Has(bytes, kWriteSignature, "TYPE 2")) {
        // An input of 647 to 649 bytes can hold the signature and still end before the version
        // digit.
        if (bytes.size() <= kWriteVersion) return std::nullopt;
        if (bytes[kWriteVersion] == '1') return Make(Kind::PfsWriteA, 1, 0, VW_TYPE_PFS_WRITE_A, "PFS: WRITE A");
        if (bytes[kWriteVersion] == '2') return Make(Kind::PfsWriteB, 2, 0, VW_TYPE_PFS_WRITE_B, "PFS: WRITE B");
        return std::nullopt;
    }
    if (Has(bytes, kWriteSignature, "IBM   ")) return Make(Kind::IbmWritingAssistant, 3, 0, VW_TYPE_IBM_WRITING_ASSISTANT, "IBM Writing Assistant");
    if (Has(bytes, kWriteSignature, "TYPE 3")) return Make(Kind::ProfessionalWrite1, 4, 0, VW_TYPE_PROFESSIONAL_WRITE_1, "Professional Write 1");
    if (Has(bytes, kWriteSignature, "TYPE 4")) return Make(Kind::ProfessionalWrite2, 5, 0, VW_TYPE_PROFESSIONAL_WRITE_2, "Professional Write 2");
    return std::nullopt;
}

// A failed read and an unknown kind both answer nullopt; the caller tells them apart by
// in.Failed().
std::optional<Identification> IdentifySource(InputSource& in) {
    std::uint8_t prefix[kIdentifyBytes] = {};
    const std::int64_t n = in.ReadAt(0, prefix, sizeof prefix);
    // Checked before the cast below, which would turn -1 into a huge length.
    if (n < 0) return std::nullopt;
    return IdentifyBytes(std::span<const std::uint8_t>(prefix, static_cast<std::size_t>(n)));
}

IdentifyResult IdentifyFile(const std::string& path) {
    IdentifyResult r;
    OpenedInput in = OpenInput(path);
    if (!in.source) {
        r.status = in.notADocument ? Status::NotADocument : Status::InputError;
        r.message = in.error;
        return r;
    }
    r.kind = IdentifySource(*in.source);
    // Tested before the missing kind, because a failed read also leaves no kind and would
    // otherwise be reported as not a document.
    if (in.source->Failed()) {
        r.status = Status::InputError;
        r.message = in.source->Error();
        r.kind.reset();
    } else if (!r.kind) {
        r.status = Status::NotADocument;
        r.message = NotADocumentMessage(path == "-" ? "standard input" : path);
    }
    return r;
}

}  // namespace pfshost
