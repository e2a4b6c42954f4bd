// The JSON trace: JSON Lines, one record per callback in the order the
// module made them, with their arguments; opened by a record naming the
// file and its kind and closed by one with the counts.
#include <charconv>
#include <ostream>
#include <stdexcept>
#include <utility>

#include "host/base/json_string.h"
#include "host/document/provenance.h"
#include "host/output/in_place.h"
#include "host/writers/layout.h"
#include "host/writers/writers.h"

namespace pfshost {

namespace {

// The digest in hex, as the opening record holds it.
constexpr std::size_t kSha256HexDigits = 64;

const char* CallbackName(int id) {
    switch (id) {
#define PFSHOST_NAME_CASE_(Name, Result, Id, Routine, ...) \
    case Id: return "So" #Name;
        PFSHOST_CALLBACKS(PFSHOST_NAME_CASE_)
#undef PFSHOST_NAME_CASE_
    default: return nullptr;
    }
}

const char* AttrName(std::uint16_t code) {
    switch (code) {
    case SO_ATTR_BOLD: return "bold";
    case SO_ATTR_ITALIC: return "italic";
    case SO_ATTR_UNDERLINE: return "underline";
    case SO_ATTR_SUBSCRIPT: return "subscript";
    case SO_ATTR_SUPERSCRIPT: return "superscript";
    default: return nullptr;
    }
}

const char* BreakName(std::uint16_t code) {
    switch (code) {
    case SO_BREAK_PARAGRAPH: return "paragraph";
    case SO_BREAK_DOCUMENT: return "document";
    case SO_BREAK_HDRFTR_BEGIN: return "hdrftr-begin";
    case SO_BREAK_HDRFTR_END: return "hdrftr-end";
    default: return nullptr;
    }
}

}  // namespace

JsonTraceWriter::JsonTraceWriter(std::ostream& out, const CodePage& codePage, const DocumentFacts& facts,
                                 std::optional<SourceOrigin> origin, bool digestInPlace)
    : out_(out), codePage_(codePage), facts_(facts), origin_(std::move(origin)), digestInPlace_(digestInPlace) {
    for (int c = 0; c < 256; ++c) {
        const std::string text = JsonString(codePage_.Utf8(static_cast<std::uint16_t>(c)));
        charRecord_[c] = "{\"cb\":\"SoPutChar\",\"ch\":" + std::to_string(c) + ",\"text\":" + text + "}\n";
        typedCharRecord_[c] =
            "{\"cb\":\"SoPutTypedChar\",\"ch\":" + std::to_string(c) + ",\"class\":" + std::to_string(SO_CHAR_CLASS_TYPED) + ",\"text\":" + text + "}\n";
    }
    // The records of the attributes going on and off, written once the
    // general way.
    for (std::uint16_t attr = 0; attr < kAttrRecords; ++attr) {
        for (std::uint16_t state = SO_ATTR_OFF; state <= SO_ATTR_ON; ++state) {
            WriteCharAttr(attr, state);
            attrRecord_[attr][state].swap(buf_);
        }
    }
    counts_[SO_ID_PUTCHARATTR] = 0;
    total_ = 0;
    buf_.reserve(1 << 16);
}

void JsonTraceWriter::Flush() {
    out_.write(buf_.data(), static_cast<std::streamsize>(buf_.size()));
    buf_.clear();
}

void JsonTraceWriter::Num(std::int64_t v) {
    char tmp[24];
    const auto r = std::to_chars(tmp, tmp + sizeof tmp, v);
    buf_.append(tmp, r.ptr);
}

void JsonTraceWriter::Field(const char* name, std::int64_t v) {
    buf_ += ",\"";
    buf_ += name;
    buf_ += "\":";
    Num(v);
}

void JsonTraceWriter::End() {
    buf_ += "}\n";
    if (buf_.size() >= (1 << 16) - 512) Flush();
}

void JsonTraceWriter::Open(const DocumentFacts& f, const FilterInfo& info) {
    buf_ += "{\"record\":\"open\"," + JsonName("file", f.fileName);
    Field("size", static_cast<std::int64_t>(f.fileSize));
    if (digestInPlace_) {
        buf_ += ",\"sha256\":\"";
        const std::int64_t at = out_.tellp();
        if (at >= 0) digestAt_ = at + static_cast<std::int64_t>(buf_.size());
        buf_.append(kSha256HexDigits, '0');
        buf_ += '"';
    } else if (!f.sha256.empty()) {
        buf_ += ",\"sha256\":\"" + f.sha256 + "\"";
    }
    if (f.readToDocumentEnd) buf_ += ",\"readToDocumentEnd\":true";
    Field("typeId", f.typeId);
    buf_ += ",\"kind\":" + JsonString(f.kindName);
    Field("docType", f.docType);
    if (IsFirstChoice(f.kind)) Field("firstChoiceVersion", f.firstChoiceVersion);
    buf_ += ",\"encoding\":" + JsonString(f.encoding) + ",\"filterInfo\":{\"infoWord1\":";
    Num(info.infoWord1);
    Field("infoWord2", info.infoWord2);
    buf_ += ",\"typeName\":" + JsonString(info.typeName) + "}";
    if (origin_) Origin(*origin_);
    End();
}

// Where the document lay, as the other outputs' provenance names it: one
// member an item, numbers and truth values as JSON has them.
void JsonTraceWriter::Origin(const SourceOrigin& origin) {
    buf_ += ",\"origin\":{";
    bool first = true;
    for (const ProvenanceItem& item : OriginProvenance(origin)) {
        buf_ += first ? "" : ",";
        buf_ += JsonString(item.name) + ":";
        buf_ += item.type == ProvenanceItem::Type::String ? JsonString(item.value) : item.value;
        first = false;
    }
    buf_ += "}";
}

void JsonTraceWriter::Close(const DocumentFacts& f, const std::vector<std::string>& warnings) {
    buf_ += "{\"record\":\"close\"";
    Field("callbacks", static_cast<std::int64_t>(total_));
    buf_ += ",\"counts\":{";
    bool first = true;
    for (int id = 1; id <= SO_ID_COUNT; ++id) {
        const char* name = CallbackName(id);
        if (!counts_[id] || !name) continue;
        buf_ += first ? "\"" : ",\"";
        buf_ += name;
        buf_ += "\":";
        Num(static_cast<std::int64_t>(counts_[id]));
        first = false;
    }
    buf_ += "}";
    Field("paragraphs", static_cast<std::int64_t>(f.paragraphs));
    Field("headerLines", static_cast<std::int64_t>(f.headerLines));
    Field("footerLines", static_cast<std::int64_t>(f.footerLines));
    Field("pageBreaks", static_cast<std::int64_t>(f.pageBreaks));
    buf_ += f.truncated ? ",\"truncated\":true" : ",\"truncated\":false";
    buf_ += ",\"warnings\":[";
    for (std::size_t i = 0; i < warnings.size(); ++i) buf_ += (i ? "," : "") + JsonString(warnings[i]);
    buf_ += "]";
    End();
    Flush();
    if (digestInPlace_) FillDigest(f.sha256);
}

// The digest, now taken, in the place the opening record left for it.  An
// output that failed already, or fails here, is said as a failed write.
void JsonTraceWriter::FillDigest(const std::string& sha256) {
    if (!out_) return;
    if (sha256.size() != kSha256HexDigits || digestAt_ < 0)
        throw std::runtime_error("the input's SHA-256 has no place in the trace's first record");
    WriteInPlace(out_, static_cast<std::uint64_t>(digestAt_), sha256);
}

void JsonTraceWriter::Count(int id) {
    ++counts_[id];
    ++total_;
    buf_ += "{\"cb\":\"";
    buf_ += CallbackName(id);
    buf_ += '"';
}

void JsonTraceWriter::PutChar(std::uint16_t ch) {
    if (ch <= 0xFF) {
        ++counts_[SO_ID_PUTCHAR];
        ++total_;
        buf_ += charRecord_[ch];
        if (buf_.size() >= (1 << 16) - 512) Flush();
        return;
    }
    Count(SO_ID_PUTCHAR);
    Field("ch", ch);
    End();
}

void JsonTraceWriter::PutTypedChar(std::uint16_t ch, std::uint16_t charClass) {
    if (ch <= 0xFF && charClass == SO_CHAR_CLASS_TYPED) {
        ++counts_[SO_ID_PUTTYPEDCHAR];
        ++total_;
        buf_ += typedCharRecord_[ch];
        if (buf_.size() >= (1 << 16) - 512) Flush();
        return;
    }
    Count(SO_ID_PUTTYPEDCHAR);
    Field("ch", ch);
    Field("class", charClass);
    if (ch <= 0xFF) buf_ += ",\"text\":" + JsonString(codePage_.Utf8(ch));
    End();
}

void JsonTraceWriter::PutSpecial(std::uint16_t code, std::uint16_t zero) {
    Count(SO_ID_PUTSPECIAL);
    Field("code", code);
    Field("zero", zero);
    if (code == SO_SPECIAL_PAGE_BREAK) buf_ += ",\"meaning\":\"page-break\"";
    End();
}

void JsonTraceWriter::PutCharAttr(std::uint16_t attr, std::uint16_t state) {
    if (attr < kAttrRecords && state <= 1) {
        ++counts_[SO_ID_PUTCHARATTR];
        ++total_;
        buf_ += attrRecord_[attr][state];
        if (buf_.size() >= (1 << 16) - 512) Flush();
        return;
    }
    WriteCharAttr(attr, state);
}

void JsonTraceWriter::WriteCharAttr(std::uint16_t attr, std::uint16_t state) {
    Count(SO_ID_PUTCHARATTR);
    Field("attr", attr);
    Field("state", state);
    if (const char* n = AttrName(attr)) {
        buf_ += ",\"meaning\":\"";
        buf_ += n;
        buf_ += '"';
    }
    End();
}

void JsonTraceWriter::PutCharSize(std::uint16_t size) {
    Count(SO_ID_PUTCHARSIZE);
    Field("size", size);
    End();
}

void JsonTraceWriter::PutParaAlign(std::uint16_t align) {
    Count(SO_ID_PUTPARAALIGN);
    Field("align", align);
    const char* n = align == SO_ALIGN_LEFT ? "left" : align == SO_ALIGN_RIGHT ? "right" : align == SO_ALIGN_CENTRE ? "centre" : nullptr;
    if (n) {
        buf_ += ",\"meaning\":\"";
        buf_ += n;
        buf_ += '"';
    }
    End();
}

void JsonTraceWriter::PutParaIndents(std::int32_t left, std::int32_t right, std::int32_t firstLine) {
    Count(SO_ID_PUTPARAINDENTS);
    Field("left", left);
    Field("right", right);
    Field("firstLine", firstLine);
    End();
}

void JsonTraceWriter::StartTabs() {
    Count(SO_ID_STARTTABS);
    End();
}

void JsonTraceWriter::EndTabs() {
    Count(SO_ID_ENDTABS);
    End();
}

void JsonTraceWriter::PutTabStop(const TabStopRec& s) {
    Count(SO_ID_PUTTABSTOP);
    Field("kind", s.kind);
    Field("alignChar", s.alignChar);
    Field("zero", s.zero);
    Field("position", s.position);
    End();
}

void JsonTraceWriter::PutMargins(std::int32_t left, std::int32_t right) {
    Count(SO_ID_PUTMARGINS);
    Field("left", left);
    Field("right", right);
    End();
}

void JsonTraceWriter::PutHdrFtrKind(std::uint16_t kind, std::uint16_t three) {
    Count(SO_ID_PUTHDRFTRKIND);
    Field("kind", kind);
    Field("three", three);
    if (kind == SO_HDRFTR_HEADER || kind == SO_HDRFTR_FOOTER)
        buf_ += kind == SO_HDRFTR_HEADER ? ",\"meaning\":\"header\"" : ",\"meaning\":\"footer\"";
    End();
}

bool JsonTraceWriter::PutBreak(std::uint16_t code, std::uint16_t zero) {
    Count(SO_ID_PUTBREAK);
    Field("code", code);
    Field("zero", zero);
    if (const char* n = BreakName(code)) {
        buf_ += ",\"meaning\":\"";
        buf_ += n;
        buf_ += '"';
    }
    buf_ += ",\"answer\":0";
    End();
    return false;
}

void JsonTraceWriter::PutSectionKind(std::uint16_t zero) {
    Count(SO_ID_PUTSECTIONKIND);
    Field("zero", zero);
    End();
}

void JsonTraceWriter::PutParaSpacing(std::uint16_t kind, std::int32_t lineSpacing, std::int32_t before,
                                     std::int32_t after) {
    Count(SO_ID_PUTPARASPACING);
    Field("kind", kind);
    Field("lineSpacing", lineSpacing);
    Field("before", before);
    Field("after", after);
    End();
}

}  // namespace pfshost
