#include "host/writers/package/package_libraries.h"

#include <string>

#include "host/platform/system_library.h"
#include "host/writers/odf/odt_writer.h"

// The sonames the build linked against (host/CMakeLists.txt reads them
// from the libraries themselves).
#ifndef PFSHOST_XML_LIBRARY
#define PFSHOST_XML_LIBRARY "libxml2.so.2"
#endif
#ifndef PFSHOST_ZIP_LIBRARY
#define PFSHOST_ZIP_LIBRARY "libminizip.so.1"
#endif

namespace pfshost {

namespace {

// A library opened for its functions, or why it could not be.
class Opened {
public:
    Opened(const char* soname, const char* package) : soname_(soname), package_(package) {
        handle_ = loader::OpenSystem(soname, why_);
    }

    // Sets f to the function name, of f's own type; notes the first missing one.
    template <typename F>
    void Take(F& f, const char* name) {
        f = nullptr;
        if (handle_ == nullptr) return;
        f = reinterpret_cast<F>(loader::Find(handle_, name));
        if (f == nullptr && why_.empty()) why_ = std::string("it has no function ") + name;
    }

    // Throws WriteError when anything was missing.
    void Check() const {
        if (why_.empty()) return;
        throw WriteError(std::string("this output needs ") + soname_ + ", which cannot be loaded (" + why_ +
                         "); install Debian's " + package_ + " package, or choose a format without it (text, "
                         "markdown, html or json)");
    }

private:
    const char* soname_;
    const char* package_;
    void* handle_ = nullptr;
    std::string why_;
};

#define PFSHOST_TAKE(lib, table, name) lib.Take(table.name, #name)

struct XmlLoaded {
    XmlFunctions f{};
    Opened lib{PFSHOST_XML_LIBRARY, "libxml2"};
    XmlLoaded() {
        PFSHOST_TAKE(lib, f, xmlSetGenericErrorFunc);
        PFSHOST_TAKE(lib, f, xmlSetStructuredErrorFunc);
        PFSHOST_TAKE(lib, f, xmlOutputBufferCreateIO);
        PFSHOST_TAKE(lib, f, xmlOutputBufferClose);
        PFSHOST_TAKE(lib, f, xmlNewTextWriter);
        PFSHOST_TAKE(lib, f, xmlFreeTextWriter);
        PFSHOST_TAKE(lib, f, xmlTextWriterStartDocument);
        PFSHOST_TAKE(lib, f, xmlTextWriterEndDocument);
        PFSHOST_TAKE(lib, f, xmlTextWriterStartElement);
        PFSHOST_TAKE(lib, f, xmlTextWriterEndElement);
        PFSHOST_TAKE(lib, f, xmlTextWriterWriteAttribute);
        PFSHOST_TAKE(lib, f, xmlTextWriterWriteString);
        PFSHOST_TAKE(lib, f, xmlTextWriterWriteRawLen);
        PFSHOST_TAKE(lib, f, xmlTextWriterFlush);
    }
};

struct ZipLoaded {
    ZipFunctions f{};
    Opened lib{PFSHOST_ZIP_LIBRARY, "libminizip1"};
    ZipLoaded() {
        PFSHOST_TAKE(lib, f, zipOpen2_64);
        PFSHOST_TAKE(lib, f, zipOpenNewFileInZip4_64);
        PFSHOST_TAKE(lib, f, zipWriteInFileInZip);
        PFSHOST_TAKE(lib, f, zipCloseFileInZip);
        PFSHOST_TAKE(lib, f, zipClose);
    }
};

#undef PFSHOST_TAKE

}  // namespace

const XmlFunctions& Xml() {
    static const XmlLoaded loaded;
    loaded.lib.Check();
    return loaded.f;
}

const ZipFunctions& Zip() {
    static const ZipLoaded loaded;
    loaded.lib.Check();
    return loaded.f;
}

}  // namespace pfshost
