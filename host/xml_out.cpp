/*
 * Streams XML through libxml2's text writer into a ByteSink. The constructor starts the document,
 * Start, Attr, Text, Raw and End add to it, and Finish closes it and pushes out what libxml2 still
 * buffers. Attr and Text replace what XML cannot carry with U+FFFD and share one scratch string.
 * Because of the buffering, a sink's refusal may show only at a later call, where Check turns it
 * into a WriteError.
 */
#include "xml_out.h"

#include <libxml/xmlwriter.h>

#include "odt_writer.h"
#include "utf8.h"

namespace pfshost {

namespace {

// Answers as libxml2 expects: the count taken, or -1, which makes the writer's calls fail from
// then on.
extern "C" int WriteToSink(void* context, const char* buffer, int len) {
    auto* sink = static_cast<ByteSink*>(context);
    if (len <= 0) return 0;
    return sink->Write(buffer, static_cast<std::size_t>(len)) ? len : -1;
}

// The sink belongs to the caller, so closing the buffer leaves it alone.
extern "C" int CloseSink(void*) { return 0; }

bool AllowedInXml(char32_t cp) {
    if (cp == 0x09 || cp == 0x0A || cp == 0x0D) return true;
    if (cp < 0x20) return false;
    if (cp >= 0xD800 && cp <= 0xDFFF) return false;
    if (cp == 0xFFFE || cp == 0xFFFF) return false;
    return cp <= 0x10FFFF;
}

const xmlChar* X(const char* s) { return reinterpret_cast<const xmlChar*>(s); }

}  // namespace

namespace {

// Goes over text as XmlSafe does, handing each piece of safe UTF-8 (a run
// of printable ASCII, or one other character) to take.
template <class Take>
void ForEachSafePiece(std::string_view text, Take take) {
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t run = i;
        while (run < text.size() && static_cast<unsigned char>(text[run]) >= 0x20 &&
               static_cast<unsigned char>(text[run]) < 0x80) {
            ++run;
        }
        if (run > i) {
            take(text.substr(i, run - i));
            i = run;
            continue;
        }
        char32_t cp = 0xFFFD;
        std::size_t length = DecodeUtf8Form(text, i, cp);
        // Undecodable input costs one byte and yields one U+FFFD, so the loop still moves on.
        if (length == 0) {
            cp = 0xFFFD;
            length = 1;
        }
        if (!AllowedInXml(cp)) cp = 0xFFFD;
        if (cp == 0xFFFD || length == 1) {
            std::string one;
            AppendUtf8(one, cp);
            take(std::string_view(one));
        } else {
            take(text.substr(i, length));
        }
        i += length;
    }
}

}  // namespace

std::string XmlSafe(std::string_view text) {
    std::string out;
    // Only a first guess: a control byte such as 0x01 grows to the three bytes of U+FFFD.
    out.reserve(text.size());
    ForEachSafePiece(text, [&out](std::string_view piece) { out += piece; });
    return out;
}

void AppendXmlText(std::string& out, std::string_view text) {
    ForEachSafePiece(text, [&out](std::string_view piece) {
        std::size_t from = 0;
        for (std::size_t k = 0; k < piece.size(); ++k) {
            const char* entity = nullptr;
            switch (piece[k]) {
                case '&': entity = "&amp;"; break;
                case '<': entity = "&lt;"; break;
                case '>': entity = "&gt;"; break;
                case '\t': entity = "&#9;"; break;
                case '\n': entity = "&#10;"; break;
                case '\r': entity = "&#13;"; break;
                default: continue;
            }
            // For "a<b", k is 1 here: "a" goes out, then the entity, and from becomes 2, leaving
            // "b" for the append after the loop.
            out.append(piece.substr(from, k - from));
            out += entity;
            from = k + 1;
        }
        out.append(piece.substr(from));
    });
}

struct XmlOut::Writer {
    xmlTextWriterPtr w = nullptr;
};

XmlOut::XmlOut(ByteSink& sink) : sink_(sink), writer_(new Writer) {
    xmlOutputBufferPtr buffer = xmlOutputBufferCreateIO(&WriteToSink, &CloseSink, &sink_, nullptr);
    if (buffer == nullptr) throw WriteError("libxml2 cannot set up an output buffer (out of memory?)");
    writer_->w = xmlNewTextWriter(buffer);   // owns the buffer from here
    if (writer_->w == nullptr) {
        xmlOutputBufferClose(buffer);
        throw WriteError("libxml2 cannot set up an XML writer (out of memory?)");
    }
    Check(xmlTextWriterStartDocument(writer_->w, "1.0", "UTF-8", nullptr));
}

XmlOut::~XmlOut() {
    // Freeing the writer also closes its buffer, which may still write to the sink, so the sink
    // must outlive this object.
    if (writer_->w != nullptr) xmlFreeTextWriter(writer_->w);
    delete writer_;
}

void XmlOut::Check(int answer) {
    if (answer >= 0) return;
    const std::string why = sink_.Error();
    throw WriteError(why.empty() ? "libxml2 could not write the XML (out of memory?)" : why);
}

void XmlOut::Start(const char* name) { Check(xmlTextWriterStartElement(writer_->w, X(name))); }

void XmlOut::Attr(const char* name, std::string_view value) {
    // A NUL byte becomes U+FFFD here, so c_str() below is not cut short.
    scratch_ = XmlSafe(value);
    Check(xmlTextWriterWriteAttribute(writer_->w, X(name), X(scratch_.c_str())));
}

void XmlOut::Text(std::string_view utf8) {
    // Writing even an empty string would close the start tag; skipping it lets End write an empty
    // element as one tag.
    if (utf8.empty()) return;
    scratch_ = XmlSafe(utf8);
    Check(xmlTextWriterWriteString(writer_->w, X(scratch_.c_str())));
}

void XmlOut::End() { Check(xmlTextWriterEndElement(writer_->w)); }

// The bytes go out unescaped, so callers must pass finished markup, such as AppendXmlText builds.
// 2.5 GiB takes three calls.
void XmlOut::Raw(std::string_view xml) {
    constexpr std::size_t kPiece = std::size_t{1} << 30;   // what an int length holds, with room
    for (std::size_t at = 0; at < xml.size(); at += kPiece) {
        const std::string_view piece = xml.substr(at, kPiece);
        Check(xmlTextWriterWriteRawLen(writer_->w, reinterpret_cast<const xmlChar*>(piece.data()),
                                       static_cast<int>(piece.size())));
    }
}

// Ending the document closes elements still open; the flush lets a last refusal throw here, as the
// destructor reports nothing.
void XmlOut::Finish() {
    Check(xmlTextWriterEndDocument(writer_->w));
    Check(xmlTextWriterFlush(writer_->w));
}

}  // namespace pfshost
