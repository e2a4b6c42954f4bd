// Text made fit for XML element content: what markup takes is escaped,
// line ends and tabs are kept as character references, and what XML
// cannot carry becomes U+FFFD, whatever the bytes around it.
#include <gtest/gtest.h>

#include <string>

#include "host/base/xml_text.h"

namespace {

TEST(XmlText, ElementContentIsEscapedAndMadeSafe) {
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"plain words, no markup", "plain words, no markup"},
        {"a < b & c > d", "a &lt; b &amp; c &gt; d"},
        {"&&<<>>", "&amp;&amp;&lt;&lt;&gt;&gt;"},
        {"tab\there\nline\rend", "tab&#9;here&#10;line&#13;end"},
        {"caf\xC3\xA9 \xE2\x82\xAC", "caf\xC3\xA9 \xE2\x82\xAC"},
        {"ctl\x01x\x1F", "ctl\xEF\xBF\xBDx\xEF\xBF\xBD"},
        {"bad \xFF byte", "bad \xEF\xBF\xBD byte"},
        {"surrogate \xED\xA0\x80.", "surrogate \xEF\xBF\xBD."},
        {"not a character \xEF\xBF\xBE.", "not a character \xEF\xBF\xBD."},
        {"del \x7F kept", "del \x7F kept"},
        {std::string("nul\0in", 6), "nul\xEF\xBF\xBDin"},
    };
    for (const auto& [text, want] : cases) {
        SCOPED_TRACE(text);
        std::string out = "kept:";
        pfshost::AppendXmlText(out, text);
        EXPECT_EQ(out, "kept:" + want);
    }
}

}  // namespace
