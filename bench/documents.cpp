/*
 * Generates benchmark documents in memory from a fixed table of variants. A caller picks a row
 * from the table, by name or by walking it, and passes it on to be built; the row's docType
 * decides which of two test builders assembles the header texts, tab stops and sample body. The
 * cached route builds a document once for each variant and size and then hands out references to
 * it, while the other routes return a fresh copy on every call.
 */
#include "documents.h"

#include <map>
#include <utility>

#include "support/docbuilder.h"

namespace pfsbench {

// The table is static, so pointers to its rows stay valid for the whole run; benchmarks are
// registered with such pointers and use them later.
const std::vector<Variant>& Variants() {
    static const std::vector<Variant> all = {
        {"DocType1", 1012, 1, 0},
        {"DocType2", 1013, 2, 0},
        {"DocType3", 1016, 3, 0},
        {"DocType4", 1014, 4, 0},
        {"DocType5", 1015, 5, 0},
        {"FirstChoice2", 1017, 6, '2'},
        {"FirstChoice3", 1058, 6, '3'},
    };
    return all;
}

const Variant* FindVariant(std::string_view name) {
    for (const Variant& v : Variants()) {
        if (v.name == name) return &v;
    }
    return nullptr;
}

// fcVersion is read only for docType 6; the other rows pass their docType straight to the builder.
std::vector<std::uint8_t> BuildDocument(const Variant& v, std::size_t bodyBytes) {
    if (v.docType == 6) {
        pfstest::FirstChoiceDoc doc;
        doc.version = v.fcVersion;
        doc.hfText = {"Quarterly report", "", "Page footer", ""};
        doc.tabColumns = {15, 20, 25, 30, 40};
        doc.body = pfstest::SampleFirstChoiceBody(v.fcVersion, bodyBytes);
        return doc.Build();
    }
    pfstest::WriteDoc doc;
    doc.docType = v.docType;
    doc.hfText = {"Quarterly report", "", "Page footer", ""};
    doc.tabSlots = {{15, 15}, {15, 20}, {15, 25}, {16, 30}, {15, 40}};   // 15 ordinary, 16 decimal
    doc.body = pfstest::SampleWriteBody(v.docType, bodyBytes);
    return doc.Build();
}

std::vector<std::uint8_t> BuildPlainWriteDocument(std::size_t bodyBytes) {
    pfstest::WriteDoc doc;
    doc.docType = 1;
    doc.hfText = {"Quarterly report", "", "Page footer", ""};
    doc.tabSlots = {{15, 15}, {15, 20}, {15, 25}, {16, 30}, {15, 40}};
    const pfstest::Bytes body = pfstest::SampleWriteBody(1, bodyBytes);
    // An attributed character is the character with bit 7 and then its
    // attribute byte.
    doc.body.reserve(body.size());
    // The bytes 41 C2 01 43 come out as 41 42 43: C2 loses bit 7 and the 01 after it is skipped.
    // The body therefore ends up shorter than bodyBytes by one byte for each attribute removed.
    for (std::size_t i = 0; i < body.size(); ++i) {
        // A marked byte at the very end has no attribute byte after it and is copied unchanged;
        // the bound also keeps the skip inside the body.
        if ((body[i] & 0x80) != 0 && i + 1 < body.size()) {
            doc.body.push_back(static_cast<std::uint8_t>(body[i] & 0x7F));
            ++i;
        } else {
            doc.body.push_back(body[i]);
        }
    }
    return doc.Build();
}

const std::vector<std::uint8_t>& CachedDocument(const Variant& v, std::size_t bodyBytes) {
    static std::map<std::pair<std::string_view, std::size_t>, std::vector<std::uint8_t>> cache;
    // The key holds only a view of the name, so that text must outlive the cache; the names in
    // Variants() are literals and do. Map entries do not move when others are added, so references
    // returned earlier stay valid. There is no lock: calls must not overlap between threads.
    const auto key = std::make_pair(v.name, bodyBytes);
    auto it = cache.find(key);
    if (it == cache.end()) it = cache.emplace(key, BuildDocument(v, bodyBytes)).first;
    return it->second;
}

}  // namespace pfsbench
