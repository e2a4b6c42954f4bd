// XML written as it is made, through libxml2's xmlTextWriter, into a byte
// sink: the parts of an OpenDocument file are written this way, so that no
// part is ever held whole in memory.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "host/base/xml_text.h"

namespace pfshost {

// Where written bytes go.  Write answers false when they cannot be kept;
// Error() then says why.
class ByteSink {
public:
    virtual ~ByteSink() = default;
    virtual bool Write(const char* data, std::size_t size) = 0;
    virtual std::string Error() const = 0;
};

class XmlOut {
public:
    // Starts a document (the XML declaration, UTF-8) on sink.
    explicit XmlOut(ByteSink& sink);
    ~XmlOut();
    XmlOut(const XmlOut&) = delete;
    XmlOut& operator=(const XmlOut&) = delete;

    // Each throws WriteError when the sink refuses the bytes.
    void Start(const char* name);
    void Attr(const char* name, std::string_view value);   // value: any bytes
    void Text(std::string_view utf8);                      // any bytes
    void End();        // an element without content gets the short form
    // Markup made by the caller (well formed, inside the open element), for
    // the body's paragraphs, which are assembled whole for speed.
    void Raw(std::string_view xml);
    // Closes every open element and hands the last bytes to the sink.
    void Finish();

private:
    struct Writer;
    void Check(int answer);
    ByteSink& sink_;
    std::unique_ptr<Writer> writer_;
    std::string scratch_;
};


}  // namespace pfshost
