// The JSON trace: JSON Lines, one record per callback in the order the
// module made them, with their arguments; opened by a record naming the
// file and its kind and closed by one with the counts.
#include <charconv>
#include <cstring>
#include <ostream>
#include <stdexcept>
#include <utility>

#include "host/base/json_string.h"
#include "host/document/provenance.h"
#include "host/output/in_place.h"
#include "host/writers/layout.h"
#include "host/writers/json_writer.h"

namespace pfshost {

namespace {

// The digest in hex, as the opening record holds it.
constexpr std::size_t kSha256HexDigits = 64;

// The cases are generated from the callback list, so a callback added there gets its name here
// without a further edit. An id outside the list gives null: Close tests for that, but Count hands
// the result straight to Put, so Count must only be given listed ids.
const char* CallbackName(int id) {
    switch (id) {
#define PFSHOST_NAME_CASE_(Name, Result, Id, Routine, ...) \
    case Id: return "So" #Name;
        PFSHOST_CALLBACKS(PFSHOST_NAME_CASE_)
#undef PFSHOST_NAME_CASE_
    default: return nullptr;
    }
}

// Null for a code without a name; the record then carries the number alone, with no "meaning"
// member.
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
    : out_(out), codePage_(codePage), facts_(facts), origin_(std::move(origin)), digestInPlace_(digestInPlace),
      buffer_(new char[kBuffer]), records_(std::make_unique<Records>()) {
    // The records that come by the million, each written once the general
    // way.
    for (std::uint16_t c = 0; c < 256; ++c) {
        // Each record is written at the start of an empty buffer_ and lifted out by Made before
        // the next one begins. One record is far too short to make End flush, so nothing reaches
        // out_ during construction.
        WriteChar(c);
        Made(records_->chars, c);
        WriteTypedChar(c, SO_CHAR_CLASS_TYPED);
        Made(records_->typedChars, c);
    }
    // The slot is attr * 2 + state, the same sum PutCharAttr uses to look it up: attribute 3 with
    // state 1 lies at 7.
    for (std::uint16_t attr = 0; attr < kAttrRecords; ++attr) {
        for (std::uint16_t state = SO_ATTR_OFF; state <= SO_ATTR_ON; ++state) {
            WriteCharAttr(attr, state);
            Made(records_->attrs, std::size_t{attr} * 2 + state);
        }
    }
    // Making the tables went through Count, which raised the counters. Without this reset Close
    // would report calls the module never made, 256 of SoPutChar among them.
    for (std::uint64_t& count : counts_) count = 0;
}

JsonTraceWriter::~JsonTraceWriter() = default;

// The record just written into the buffer, taken out of it into table at
// at; one longer than a slot stays written the general way.
template <class Table>
void JsonTraceWriter::Made(Table& table, std::size_t at) {
    // A size left at 0 is what sends the inline PutChar, PutTypedChar and PutCharAttr to the
    // general way. The slots are 64 and 96 bytes, so a size that passes this test also fits the
    // table's uint8_t.
    if (size_ <= Table::kSlot) {
        std::memcpy(table.records[at], buffer_.get(), size_);
        table.sizes[at] = static_cast<std::uint8_t>(size_);
    }
    // Drops the record from the buffer whether or not it was kept, so that it is never output and
    // the next one starts at offset 0.
    size_ = 0;
}

void JsonTraceWriter::Flush() {
    out_.write(buffer_.get(), static_cast<std::streamsize>(size_));
    size_ = 0;
}

void JsonTraceWriter::Put(std::string_view bytes) {
    // size_ never exceeds kBuffer, so the subtraction cannot wrap. With 262000 of the 262144 bytes
    // used, 144 are free: a piece of 200 bytes first flushes, then goes to the start of the
    // buffer. A record may therefore be split between two writes.
    if (bytes.size() > kBuffer - size_) {
        Flush();
        // A piece larger than the whole buffer goes directly to out_, which keeps the order
        // because the earlier bytes have just been flushed.
        if (bytes.size() > kBuffer) {
            out_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            return;
        }
    }
    std::memcpy(buffer_.get() + size_, bytes.data(), bytes.size());
    size_ += bytes.size();
}

void JsonTraceWriter::Num(std::int64_t v) {
    // The longest value, the lowest 64-bit integer, takes 20 characters with its sign, so to_chars
    // cannot run out of room and its error code needs no test.
    char digits[24];
    const auto r = std::to_chars(digits, digits + sizeof digits, v);
    Put(std::string_view(digits, static_cast<std::size_t>(r.ptr - digits)));
}

// Starts with a comma, so a member must already stand before it in the same object. The name is
// written unescaped and has to be plain text.
void JsonTraceWriter::Field(const char* name, std::int64_t v) {
    Put(",\"");
    Put(name);
    Put("\":");
    Num(v);
}

void JsonTraceWriter::Meaning(const char* name) {
    Put(",\"meaning\":\"");
    Put(name);
    Put("\"");
}

void JsonTraceWriter::End() {
    Put("}\n");
    // Keeps at least kSlot (96) bytes free between records. Copy relies on this: it copies a full
    // slot without checking for room and flushes by the same test afterwards.
    if (size_ > kBuffer - kSlot) Flush();
}

void JsonTraceWriter::Open(const DocumentFacts& f, const FilterInfo& info) {
    Put("{\"record\":\"open\"," + JsonName("file", f.fileName));
    Field("size", static_cast<std::int64_t>(f.fileSize));
    if (digestInPlace_) {
        Put(",\"sha256\":\"");
        // Taken after the member's opening quote and before the placeholder. tellp counts only
        // what out_ has received, so the bytes still in buffer_ are added: at position 0 with 60
        // bytes waiting, the digest begins at 60. If tellp fails, digestAt_ stays -1 and
        // FillDigest reports it.
        const std::int64_t at = out_.tellp();
        if (at >= 0) digestAt_ = at + static_cast<std::int64_t>(size_);
        // As many zeros as the digest has digits, so writing it later moves no other byte.
        Put(std::string(kSha256HexDigits, '0'));
        Put("\"");
    } else if (!f.sha256.empty()) {
        Put(",\"sha256\":\"" + f.sha256 + "\"");
    }
    if (f.readToDocumentEnd) Put(",\"readToDocumentEnd\":true");
    Field("typeId", f.typeId);
    Put(",\"kind\":" + JsonString(f.kindName));
    Field("docType", f.docType);
    if (IsFirstChoice(f.kind)) Field("firstChoiceVersion", f.firstChoiceVersion);
    // infoWord1 is the first member of its nested object, so its name is written out here; Field
    // would put a comma after the brace.
    Put(",\"encoding\":" + JsonString(f.encoding) + ",\"filterInfo\":{\"infoWord1\":");
    Num(info.infoWord1);
    Field("infoWord2", info.infoWord2);
    Put(",\"typeName\":" + JsonString(info.typeName) + "}");
    if (origin_) Origin(*origin_);
    End();
}

// Where the document lay, as the other outputs' provenance names it: one
// member an item, numbers and truth values as JSON has them.
void JsonTraceWriter::Origin(const SourceOrigin& origin) {
    Put(",\"origin\":{");
    bool first = true;
    for (const ProvenanceItem& item : OriginProvenance(origin)) {
        Put(first ? "" : ",");
        Put(JsonString(item.name) + ":");
        // Values that are not strings go out unquoted and must already be valid JSON text.
        Put(item.type == ProvenanceItem::Type::String ? JsonString(item.value) : item.value);
        first = false;
    }
    Put("}");
}

void JsonTraceWriter::Close(const DocumentFacts& f, const std::vector<std::string>& warnings) {
    std::uint64_t total = 0;
    // Only Count and Copy raise these counters, so the opening and closing records are not part of
    // the total.
    for (const std::uint64_t count : counts_) total += count;
    Put("{\"record\":\"close\"");
    Field("callbacks", static_cast<std::int64_t>(total));
    Put(",\"counts\":{");
    bool first = true;
    for (int id = 1; id <= SO_ID_COUNT; ++id) {
        const char* name = CallbackName(id);
        // Callbacks that were never made are left out of "counts" rather than listed as 0.
        if (!counts_[id] || !name) continue;
        Put(first ? "\"" : ",\"");
        Put(name);
        Put("\":");
        Num(static_cast<std::int64_t>(counts_[id]));
        first = false;
    }
    Put("}");
    // These four come from the facts passed to Close, not from counts_, so they must be filled in
    // before the call.
    Field("paragraphs", static_cast<std::int64_t>(f.paragraphs));
    Field("headerLines", static_cast<std::int64_t>(f.headerLines));
    Field("footerLines", static_cast<std::int64_t>(f.footerLines));
    Field("pageBreaks", static_cast<std::int64_t>(f.pageBreaks));
    Put(f.truncated ? ",\"truncated\":true" : ",\"truncated\":false");
    Put(",\"warnings\":[");
    for (std::size_t i = 0; i < warnings.size(); ++i) {
        if (i > 0) Put(",");
        Put(JsonString(warnings[i]));
    }
    Put("]");
    End();
    // Must come before FillDigest: in a short trace the opening record with its placeholder is
    // still in buffer_.
    Flush();
    if (digestInPlace_) FillDigest(f.sha256);
}

// The digest, now taken, in the place the opening record left for it.  An
// output that failed already, or fails here, is said as a failed write.
void JsonTraceWriter::FillDigest(const std::string& sha256) {
    if (!out_) return;
    // A shorter digest would leave zeros behind it and a longer one would overwrite the members
    // that follow.
    if (sha256.size() != kSha256HexDigits || digestAt_ < 0)
        throw std::runtime_error("the input's SHA-256 has no place in the trace's first record");
    WriteInPlace(out_, static_cast<std::uint64_t>(digestAt_), sha256);
}

// Counts the call and opens its record, leaving the object open for Field and Meaning; each record
// begun here must be finished with End.
void JsonTraceWriter::Count(int id) {
    ++counts_[id];
    Put("{\"cb\":\"");
    Put(CallbackName(id));
    Put("\"");
}

// A character's record the general way (a byte's is made once, Records).
void JsonTraceWriter::WriteChar(std::uint16_t ch) {
    Count(SO_ID_PUTCHAR);
    Field("ch", ch);
    // Only codes that fit a byte are turned into text; a larger one is recorded by its number
    // alone.
    if (ch <= 0xFF) Put(",\"text\":" + JsonString(codePage_.Utf8(ch)));
    End();
}

void JsonTraceWriter::WriteTypedChar(std::uint16_t ch, std::uint16_t charClass) {
    Count(SO_ID_PUTTYPEDCHAR);
    Field("ch", ch);
    Field("class", charClass);
    if (ch <= 0xFF) Put(",\"text\":" + JsonString(codePage_.Utf8(ch)));
    End();
}

void JsonTraceWriter::WriteCharAttr(std::uint16_t attr, std::uint16_t state) {
    Count(SO_ID_PUTCHARATTR);
    Field("attr", attr);
    Field("state", state);
    if (const char* n = AttrName(attr)) Meaning(n);
    End();
}

void JsonTraceWriter::PutSpecial(std::uint16_t code, std::uint16_t zero) {
    Count(SO_ID_PUTSPECIAL);
    Field("code", code);
    Field("zero", zero);
    if (code == SO_SPECIAL_PAGE_BREAK) Meaning("page-break");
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
    if (n) Meaning(n);
    End();
}

// The measures are signed and Num takes 64 bits, so a negative first line indent such as -360
// keeps its sign.
void JsonTraceWriter::PutParaIndents(std::int32_t left, std::int32_t right, std::int32_t firstLine) {
    Count(SO_ID_PUTPARAINDENTS);
    Field("left", left);
    Field("right", right);
    Field("firstLine", firstLine);
    End();
}

// With no arguments the record is just the callback's name, since Count and End together make a
// complete object.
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
    if (kind == SO_HDRFTR_HEADER || kind == SO_HDRFTR_FOOTER) Meaning(kind == SO_HDRFTR_HEADER ? "header" : "footer");
    End();
}

bool JsonTraceWriter::PutBreak(std::uint16_t code, std::uint16_t zero) {
    Count(SO_ID_PUTBREAK);
    Field("code", code);
    Field("zero", zero);
    if (const char* n = BreakName(code)) Meaning(n);
    // The literal 0 stands for the false returned below: this writer never asks the module to
    // stop. The two must be changed together.
    Put(",\"answer\":0");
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
