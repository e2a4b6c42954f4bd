// The JSON trace: JSON Lines, one record per callback in the order the
// module made them, with their arguments; opened by a record naming the
// file and its kind and closed by one with the counts.
#include <ostream>

#include "writers.h"

namespace pfshost {

// Works byte by byte: the quote, the backslash and five control characters get their two-character
// escapes, the other controls and DEL a numeric one, and the rest is copied. The quotes at both
// ends are part of the result, so callers stream it straight into a record. Empty text gives just
// the two quotes.
std::string JsonString(std::string_view s) {
    std::string out = "\"";
    // Read as unsigned, since a byte of 0x80 or more could otherwise be negative and pass the c <
    // 0x20 test below.
    for (unsigned char c : s) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\f': out += "\\f"; break;
        case '\b': out += "\\b"; break;
        default:
            if (c < 0x20 || c == 0x7F) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    return out + "\"";
}

namespace {

// Answers null for an id it does not list. Close tests for that, but Count streams the name
// untested, so Count may be given only ids listed here.
const char* CallbackName(int id) {
    switch (id) {
    case SO_ID_PUTCHAR: return "SoPutChar";
    case SO_ID_PUTTYPEDCHAR: return "SoPutTypedChar";
    case SO_ID_PUTSPECIAL: return "SoPutSpecial";
    case SO_ID_PUTCHARATTR: return "SoPutCharAttr";
    case SO_ID_PUTCHARSIZE: return "SoPutCharSize";
    case SO_ID_PUTPARAALIGN: return "SoPutParaAlign";
    case SO_ID_PUTPARAINDENTS: return "SoPutParaIndents";
    case SO_ID_STARTTABS: return "SoStartTabs";
    case SO_ID_ENDTABS: return "SoEndTabs";
    case SO_ID_PUTTABSTOP: return "SoPutTabStop";
    case SO_ID_PUTMARGINS: return "SoPutMargins";
    case SO_ID_PUTHDRFTRKIND: return "SoPutHdrFtrKind";
    case SO_ID_PUTBREAK: return "SoPutBreak";
    case SO_ID_PUTSECTIONKIND: return "SoPutSectionKind";
    case SO_ID_PUTPARASPACING: return "SoPutParaSpacing";
    default: return nullptr;
    }
}

// Null means the code has no name; PutCharAttr then writes the number alone.
const char* AttrName(std::uint16_t code) {
    switch (code) {
    case 2: return "bold";
    case 3: return "italic";
    case 4: return "underline";
    case 10: return "subscript";
    case 11: return "superscript";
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

// Texts go through JsonString because a quote or line break in a file name would otherwise end the
// literal early or split the record over two lines.
void JsonTraceWriter::Open(const DocumentFacts& f, const FilterInfo& info) {
    out_ << "{\"record\":\"open\",\"file\":" << JsonString(f.fileName) << ",\"size\":" << f.fileSize
         << ",\"typeId\":" << f.typeId << ",\"kind\":" << JsonString(f.kindName) << ",\"docType\":" << f.docType;
    // The key is present for docType 6 only, so a reader of the trace has to treat it as optional.
    if (f.docType == 6) out_ << ",\"firstChoiceVersion\":" << f.firstChoiceVersion;
    out_ << ",\"encoding\":" << JsonString(f.encoding) << ",\"filterInfo\":{\"infoWord1\":" << info.infoWord1
         << ",\"infoWord2\":" << info.infoWord2 << ",\"typeName\":" << JsonString(info.typeName) << "}}\n";
}

// Writes the tallies that Count has kept, so it has to come after the last callback.
void JsonTraceWriter::Close(const DocumentFacts& f, const std::vector<std::string>& warnings) {
    out_ << "{\"record\":\"close\",\"callbacks\":" << total_ << ",\"counts\":{";
    bool first = true;
    // Ids run from 1 up to and including SO_ID_COUNT, so counts_ needs SO_ID_COUNT + 1 entries. A
    // callback that never came is left out instead of being listed with 0.
    for (int id = 1; id <= SO_ID_COUNT; ++id) {
        if (!counts_[id]) continue;
        const char* name = CallbackName(id);
        if (!name) continue;
        // The comma depends on what was written before, not on the id, because skipped ids may
        // come first: with only ids 3 and 5 counted, 3 gets no comma and 5 gets one.
        out_ << (first ? "" : ",") << '"' << name << "\":" << counts_[id];
        first = false;
    }
    out_ << "},\"paragraphs\":" << f.paragraphs << ",\"headerLines\":" << f.headerLines
         << ",\"footerLines\":" << f.footerLines << ",\"pageBreaks\":" << f.pageBreaks
         << ",\"truncated\":" << (f.truncated ? "true" : "false") << ",\"warnings\":[";
    for (std::size_t i = 0; i < warnings.size(); ++i) out_ << (i ? "," : "") << JsonString(warnings[i]);
    out_ << "]}\n";
}

// The callback methods call this first. It tallies the callback and leaves the record's object
// open; the caller adds its arguments, each led by a comma, and must write the closing brace and
// line end, or the next record would run on in the same line.
void JsonTraceWriter::Count(int id) {
    ++counts_[id];
    ++total_;
    out_ << "{\"cb\":\"" << CallbackName(id) << '"';
}

// Finishes the record that Count opened. The argument extra is ready-made JSON that brings its own
// leading comma, or null for none.
void JsonTraceWriter::Char(const char* name, std::uint16_t ch, const char* extra) {
    out_ << ",\"" << name << "\":" << ch;
    if (extra) out_ << extra;
    // Only a value that fits in one byte is turned into text through the code page; 300, for
    // example, is written as its number alone.
    if (ch <= 0xFF) out_ << ",\"text\":" << JsonString(codePage_.Utf8(ch));
    out_ << "}\n";
}

void JsonTraceWriter::PutChar(std::uint16_t ch) {
    Count(SO_ID_PUTCHAR);
    Char("ch", ch, nullptr);
}

void JsonTraceWriter::PutTypedChar(std::uint16_t ch, std::uint16_t charClass) {
    Count(SO_ID_PUTTYPEDCHAR);
    const std::string cls = ",\"class\":" + std::to_string(charClass);
    Char("ch", ch, cls.c_str());
}

void JsonTraceWriter::PutSpecial(std::uint16_t code, std::uint16_t zero) {
    Count(SO_ID_PUTSPECIAL);
    out_ << ",\"code\":" << code << ",\"zero\":" << zero;
    if (code == 4) out_ << ",\"meaning\":\"page-break\"";
    out_ << "}\n";
}

void JsonTraceWriter::PutCharAttr(std::uint16_t attr, std::uint16_t state) {
    Count(SO_ID_PUTCHARATTR);
    out_ << ",\"attr\":" << attr << ",\"state\":" << state;
    if (const char* n = AttrName(attr)) out_ << ",\"meaning\":\"" << n << '"';
    out_ << "}\n";
}

void JsonTraceWriter::PutCharSize(std::uint16_t size) {
    Count(SO_ID_PUTCHARSIZE);
    out_ << ",\"size\":" << size << "}\n";
}

void JsonTraceWriter::PutParaAlign(std::uint16_t align) {
    Count(SO_ID_PUTPARAALIGN);
    out_ << ",\"align\":" << align;
    // Values other than 1 to 3 keep their number and get no meaning.
    const char* n = align == 1 ? "left" : align == 2 ? "right" : align == 3 ? "centre" : nullptr;
    if (n) out_ << ",\"meaning\":\"" << n << '"';
    out_ << "}\n";
}

void JsonTraceWriter::PutParaIndents(std::int32_t left, std::int32_t right, std::int32_t firstLine) {
    Count(SO_ID_PUTPARAINDENTS);
    out_ << ",\"left\":" << left << ",\"right\":" << right << ",\"firstLine\":" << firstLine << "}\n";
}

void JsonTraceWriter::StartTabs() {
    Count(SO_ID_STARTTABS);
    out_ << "}\n";
}

void JsonTraceWriter::EndTabs() {
    Count(SO_ID_ENDTABS);
    out_ << "}\n";
}

void JsonTraceWriter::PutTabStop(const TabStopRec& s) {
    Count(SO_ID_PUTTABSTOP);
    out_ << ",\"kind\":" << s.kind << ",\"alignChar\":" << s.alignChar << ",\"zero\":" << s.zero
         << ",\"position\":" << s.position << "}\n";
}

void JsonTraceWriter::PutMargins(std::int32_t left, std::int32_t right) {
    Count(SO_ID_PUTMARGINS);
    out_ << ",\"left\":" << left << ",\"right\":" << right << "}\n";
}

void JsonTraceWriter::PutHdrFtrKind(std::uint16_t kind, std::uint16_t three) {
    Count(SO_ID_PUTHDRFTRKIND);
    out_ << ",\"kind\":" << kind << ",\"three\":" << three;
    // The outer test is needed because the inner choice would call every kind but 1 a footer.
    if (kind == 1 || kind == 2) out_ << ",\"meaning\":\"" << (kind == 1 ? "header" : "footer") << '"';
    out_ << "}\n";
}

bool JsonTraceWriter::PutBreak(std::uint16_t code, std::uint16_t zero) {
    Count(SO_ID_PUTBREAK);
    out_ << ",\"code\":" << code << ",\"zero\":" << zero;
    if (const char* n = BreakName(code)) out_ << ",\"meaning\":\"" << n << '"';
    // The 0 recorded here stands for the false returned below, so the two must change together.
    out_ << ",\"answer\":0}\n";
    return false;
}

void JsonTraceWriter::PutSectionKind(std::uint16_t zero) {
    Count(SO_ID_PUTSECTIONKIND);
    out_ << ",\"zero\":" << zero << "}\n";
}

void JsonTraceWriter::PutParaSpacing(std::uint16_t kind, std::int32_t lineSpacing, std::int32_t before,
                                     std::int32_t after) {
    Count(SO_ID_PUTPARASPACING);
    out_ << ",\"kind\":" << kind << ",\"lineSpacing\":" << lineSpacing << ",\"before\":" << before
         << ",\"after\":" << after << "}\n";
}

}  // namespace pfshost
