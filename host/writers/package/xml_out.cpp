#include "host/writers/package/xml_out.h"

#include <new>

#include "host/writers/odf/odt_writer.h"
#include "host/base/xml_text.h"
#include "host/writers/package/package_libraries.h"

namespace pfshost {

namespace {

// Called by libxml2 (C): nothing may be thrown through it, so memory that
// runs out is noted and raised again once libxml2 has answered.
struct SinkContext {
    ByteSink* sink;
    bool outOfMemory;
};

extern "C" int WriteToSink(void* context, const char* buffer, int len) {
    auto* c = static_cast<SinkContext*>(context);
    if (len <= 0) return 0;
    try {
        return c->sink->Write(buffer, static_cast<std::size_t>(len)) ? len : -1;
    } catch (const std::bad_alloc&) {
        c->outOfMemory = true;
        return -1;
    } catch (...) {
        return -1;
    }
}

extern "C" int CloseSink(void*) { return 0; }

// libxml2 would print its own line for a write that fails; the writer's
// caller says what failed, naming the output.
extern "C" void IgnoreGenericError(void*, const char*, ...) {}
extern "C" void IgnoreStructuredError(void*, xmlErrorPtr) {}

const xmlChar* X(const char* s) { return reinterpret_cast<const xmlChar*>(s); }

}  // namespace

struct XmlOut::Writer {
    const XmlFunctions& lib = Xml();   // throws WriteError when libxml2 cannot be loaded
    xmlTextWriterPtr w = nullptr;
    SinkContext context{};
};

XmlOut::XmlOut(ByteSink& sink) : sink_(sink), writer_(std::make_unique<Writer>()) {
    writer_->context = SinkContext{&sink_, false};
    const XmlFunctions& lib = writer_->lib;
    lib.xmlSetGenericErrorFunc(nullptr, &IgnoreGenericError);
    lib.xmlSetStructuredErrorFunc(nullptr, &IgnoreStructuredError);
    xmlOutputBufferPtr buffer = lib.xmlOutputBufferCreateIO(&WriteToSink, &CloseSink, &writer_->context, nullptr);
    if (buffer == nullptr) throw WriteError("libxml2 cannot set up an output buffer (out of memory?)");
    writer_->w = lib.xmlNewTextWriter(buffer);   // owns the buffer from here
    if (writer_->w == nullptr) {
        lib.xmlOutputBufferClose(buffer);
        throw WriteError("libxml2 cannot set up an XML writer (out of memory?)");
    }
    Check(writer_->lib.xmlTextWriterStartDocument(writer_->w, "1.0", "UTF-8", nullptr));
}

XmlOut::~XmlOut() {
    if (writer_->w != nullptr) writer_->lib.xmlFreeTextWriter(writer_->w);
}

void XmlOut::Check(int answer) {
    if (writer_->context.outOfMemory) throw std::bad_alloc();
    if (answer >= 0) return;
    const std::string why = sink_.Error();
    throw WriteError(why.empty() ? "libxml2 could not write the XML (out of memory?)" : why);
}

void XmlOut::Start(const char* name) { Check(writer_->lib.xmlTextWriterStartElement(writer_->w, X(name))); }

void XmlOut::Attr(const char* name, std::string_view value) {
    scratch_ = XmlSafe(value);
    Check(writer_->lib.xmlTextWriterWriteAttribute(writer_->w, X(name), X(scratch_.c_str())));
}

void XmlOut::Text(std::string_view utf8) {
    if (utf8.empty()) return;
    scratch_ = XmlSafe(utf8);
    Check(writer_->lib.xmlTextWriterWriteString(writer_->w, X(scratch_.c_str())));
}

void XmlOut::End() { Check(writer_->lib.xmlTextWriterEndElement(writer_->w)); }

void XmlOut::Raw(std::string_view xml) {
    // A large piece goes to the sink as it is, past libxml2's buffer, once
    // a start tag left open is closed and what the buffer holds has gone.
    constexpr std::size_t kDirectAt = std::size_t{1} << 16;
    if (xml.size() >= kDirectAt) {
        Check(writer_->lib.xmlTextWriterWriteRawLen(writer_->w, X(""), 0));
        Check(writer_->lib.xmlTextWriterFlush(writer_->w));
        if (!sink_.Write(xml.data(), xml.size())) Check(-1);
        return;
    }
    constexpr std::size_t kPiece = std::size_t{1} << 30;   // what an int length holds, with room
    for (std::size_t at = 0; at < xml.size(); at += kPiece) {
        const std::string_view piece = xml.substr(at, kPiece);
        Check(writer_->lib.xmlTextWriterWriteRawLen(writer_->w, reinterpret_cast<const xmlChar*>(piece.data()),
                                       static_cast<int>(piece.size())));
    }
}

void XmlOut::Finish() {
    Check(writer_->lib.xmlTextWriterEndDocument(writer_->w));
    Check(writer_->lib.xmlTextWriterFlush(writer_->w));
}

}  // namespace pfshost
