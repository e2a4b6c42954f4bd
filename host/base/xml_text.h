// Text made fit for XML: what every XML and HTML output of the host writes.
#pragma once

#include <string>
#include <string_view>

namespace pfshost {

// Text as well-formed UTF-8 of characters XML allows: malformed sequences
// and characters XML cannot carry (most controls, surrogates, U+FFFE and
// U+FFFF) become U+FFFD.
std::string XmlSafe(std::string_view text);
// Appends text made safe so (XmlSafe), escaped for element content.
void AppendXmlText(std::string& out, std::string_view text);

}  // namespace pfshost
