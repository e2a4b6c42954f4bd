// The seven document kinds as identified from their first bytes: names,
// type ids and MIME types, the one table every front end asks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "pfshost/document.h"
#include "pfshost/export.h"

namespace pfshost {

struct Identification {
    // The kind's family number (1..6) and First Choice version (2 or 3,
    // else 0), as --identify --json, --info and the trace write them.
    int docType = 0;
    int firstChoiceVersion = 0;
    Kind kind = Kind::PfsWriteA;
    std::uint16_t typeId = 0;   // the id handed to VwStreamOpen
    std::string kindName;       // "PFS: WRITE A", ...
    std::string mimeType;       // "application/x-pfs-write-a", ... (MimeType)
};

// The MIME type of each kind, the one table every front end asks:
// application/x-pfs-write-a, application/x-pfs-write-b,
// application/x-ibm-writing-assistant, application/x-professional-write-1,
// application/x-professional-write-2, application/x-first-choice-2,
// application/x-first-choice-3.
PFSHOST_API std::string_view MimeType(Kind kind);
// The kind a type id names (1012..1017, 1058); nullopt for any other.
PFSHOST_API std::optional<Kind> KindOfTypeId(std::uint16_t typeId);
// Every kind as IdentifyBytes answers it, in the order of Kind: the table
// the magic file, the MIME package and the LibreOffice extension are
// checked against or made from (tools/print_kinds.cpp prints it).
PFSHOST_API std::vector<Identification> EveryKind();

// The first bytes that identify a document: every signature and version
// byte stands in them.
inline constexpr std::size_t kIdentifyBytes = 652;

// Identifies a document from its first bytes (kIdentifyBytes are enough;
// fewer when the file is shorter).  nullopt: none of the seven kinds.
PFSHOST_API std::optional<Identification> IdentifyBytes(std::span<const std::uint8_t> bytes);

// Whether the first bytes of a file that IdentifyBytes refuses (all of
// them: the file is shorter than kIdentifyBytes) may be a document of the
// Write family cut short: the file ends within the header, before its
// signature and version byte are whole, and what it has looks like that
// header: page margins within 255 columns, the right one past the left,
// and tab slots of no other kind than none, ordinary or decimal.
PFSHOST_API bool LooksCutShort(std::span<const std::uint8_t> bytes);
// Why a file whose first bytes (head) IdentifyBytes refuses is no
// document, for messages about name: CutShortMessage when it looks cut
// short, else NotADocumentMessage (pfshost/messages.h).
PFSHOST_API std::string UnidentifiedMessage(const std::string& name, std::span<const std::uint8_t> head);

}  // namespace pfshost
