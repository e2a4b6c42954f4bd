#include "host/writers/package/package_libraries.h"

#include <string>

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

// The functions of a library its list names, or why they could not all be
// taken.
template <typename Functions>
struct Loaded {
    Functions functions{};
    loader::OpenedLibrary library;
    const char* package;   // Debian's, that installs it
    Loaded(const char* soname, const char* debianPackage) : library(soname), package(debianPackage) {}

    // Throws WriteError when anything was missing.
    const Functions& Checked() const {
        if (library.Why().empty()) return functions;
        throw WriteError(std::string("this output needs ") + library.Soname() + ", which cannot be loaded (" +
                         library.Why() + "); install Debian's " + package +
                         " package, or choose a format without it (text, markdown, html or json)");
    }
};

struct XmlLoaded : Loaded<XmlFunctions> {
    XmlLoaded() : Loaded(PFSHOST_XML_LIBRARY, "libxml2") { PFSHOST_XML_FUNCTIONS(PFSHOST_FUNCTION_TAKE) }
};

struct ZipLoaded : Loaded<ZipFunctions> {
    ZipLoaded() : Loaded(PFSHOST_ZIP_LIBRARY, "libminizip1") { PFSHOST_ZIP_FUNCTIONS(PFSHOST_FUNCTION_TAKE) }
};

}  // namespace

const XmlFunctions& Xml() {
    static const XmlLoaded loaded;
    return loaded.Checked();
}

const ZipFunctions& Zip() {
    static const ZipLoaded loaded;
    return loaded.Checked();
}

}  // namespace pfshost
