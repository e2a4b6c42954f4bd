// Every output with room for metadata records where it came from: the
// source's name, size and SHA-256, the kind and type id, the code page and
// whether it looked truncated; a date only when SOURCE_DATE_EPOCH gives
// one, so that two runs give the same bytes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "pfshost/convert.h"
#include "host/platform/digest.h"
#include "support/docbuilder.h"

namespace {

using pfshost::Format;
using pfstest::Bytes;

// Returns the whole output, or an empty string when the conversion fails; message then tells
// callers why. The name passed here is the one the source-name fact must show, and the fixed
// generator string lets the test look for an exact value.
std::string Convert(const Bytes& doc, Format format, std::string& message) {
    pfshost::ConvertOptions o;
    o.format = format;
    o.generator = "pfsconv/9.8.7";
    std::ostringstream s;
    const auto r = pfshost::ConvertBytes(doc, "LETTER.DOC", s, o);
    message = r.message;
    return r.Ok() ? s.str() : "";
}

// How each format writes one named fact.
std::string Fact(Format format, const std::string& name, const std::string& type, const std::string& value) {
    // Each string runs on past the value, to the next "<" or the closing quote, so a longer value
    // such as 10130 cannot pass for 1013.
    switch (format) {
        case Format::Fodt:
            return "<meta:user-defined meta:name=\"" + name + "\" meta:value-type=\"" + type + "\">" + value + "<";
        case Format::Html: return "<meta name=\"" + name + "\" content=\"" + value + "\">";
        default: return "";
    }
}

// One input and the truncation flag its conversions must record; what only labels failures.
struct Doc {
    const char* what;
    Bytes bytes;
    bool truncated;
};

TEST(Provenance, EveryMetadataFormatRecordsTheSource) {
    pfstest::WriteDoc w;
    w.docType = 2;
    w.body = pfstest::B("\rA memo.\r\x0e");
    const Bytes full = w.Build();
    // The second document lacks just its last byte. Its size and digest are expected to be those
    // of the shortened bytes, not of the complete document.
    const Doc docs[] = {
        {"complete", full, false},
        {"truncated", pfstest::Truncate(full, full.size() - 1), true},
    };
    ::unsetenv("SOURCE_DATE_EPOCH");
    // The variable is cleared before the loop, since a value inherited from the environment would
    // put a date in the output and fail the check for none.
    for (const Doc& d : docs) {
        pfshost::Sha256 digest;
        digest.Update(std::string_view(reinterpret_cast<const char*>(d.bytes.data()), d.bytes.size()));
        const std::string sha = digest.Hex();
        // SHA-256 gives 32 bytes, hence 64 hex digits. Stopping here keeps an empty digest from
        // weakening the searches below.
        ASSERT_EQ(sha.size(), 64u);
        for (const Format format : {Format::Fodt, Format::Html}) {
            SCOPED_TRACE(std::string(d.what) + " " + std::string(pfshost::FormatName(format)));
            std::string message;
            const std::string out = Convert(d.bytes, format, message);
            ASSERT_FALSE(out.empty()) << message;
            const std::vector<std::string> expected = {
                Fact(format, "source-name", "string", "LETTER.DOC"),
                Fact(format, "source-size", "float", std::to_string(d.bytes.size())),
                Fact(format, "source-sha256", "string", sha),
                Fact(format, "source-kind", "string", "PFS: WRITE B"),
                Fact(format, "source-type-id", "float", "1013"),
                Fact(format, "source-code-page", "string", "CP437"),
                Fact(format, "source-truncated", "boolean", d.truncated ? "true" : "false"),
            };
            for (const std::string& fact : expected) EXPECT_NE(out.find(fact), std::string::npos) << fact;
            EXPECT_NE(out.find(format == Format::Fodt ? "<meta:generator>pfsconv/9.8.7<" : "content=\"pfsconv/9.8.7\""),
                      std::string::npos);
            // The search covers the whole output, body text included, so neither the document nor
            // its name may contain "date" in lower case.
            EXPECT_EQ(out.find("date"), std::string::npos) << "a date without SOURCE_DATE_EPOCH";
            EXPECT_EQ(Convert(d.bytes, format, message), out) << "two runs differ";
        }
        std::string message;
        const std::string trace = Convert(d.bytes, Format::Json, message);
        // The digest and size must stand on the trace's first line, so only that line is searched
        // for them; the truncation flag may come anywhere in the trace.
        const std::string open = trace.substr(0, trace.find('\n'));
        EXPECT_NE(open.find("\"sha256\":\"" + sha + "\""), std::string::npos) << open;
        EXPECT_NE(open.find("\"size\":" + std::to_string(d.bytes.size())), std::string::npos) << open;
        EXPECT_NE(trace.find(d.truncated ? "\"truncated\":true" : "\"truncated\":false"), std::string::npos);
    }
}

TEST(Provenance, SourceDateEpochGivesTheDate) {
    pfstest::WriteDoc w;
    w.docType = 1;
    w.body = pfstest::B("\rDated.\r\x0e");
    const Bytes doc = w.Build();
    ::setenv("SOURCE_DATE_EPOCH", "1700000000", 1);
    // The environment belongs to the whole process, so both conversions run while the variable is
    // set, and it is unset before other tests can see it.
    std::string message;
    const std::string fodt = Convert(doc, Format::Fodt, message);
    const std::string html = Convert(doc, Format::Html, message);
    ::unsetenv("SOURCE_DATE_EPOCH");
    // 1700000000 seconds are 19675 whole days, which lead to 2023-11-14, and 80000 seconds more,
    // which are 22:13:20. The result is written in UTC, whatever the machine's time zone.
    EXPECT_NE(fodt.find("<meta:creation-date>2023-11-14T22:13:20Z</meta:creation-date>"), std::string::npos);
    EXPECT_NE(fodt.find("<dc:date>2023-11-14T22:13:20Z</dc:date>"), std::string::npos);
    EXPECT_NE(html.find("<meta name=\"date\" content=\"2023-11-14T22:13:20Z\">"), std::string::npos);
    ::setenv("SOURCE_DATE_EPOCH", "not a number", 1);
    // A value that does not parse as a number counts as no date at all.
    const std::string ignored = Convert(doc, Format::Fodt, message);
    ::unsetenv("SOURCE_DATE_EPOCH");
    EXPECT_EQ(ignored.find("creation-date"), std::string::npos);
}

}  // namespace
