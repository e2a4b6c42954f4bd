// The report's building blocks: JSON strings from any bytes, UTF-8
// checking, digests, and what each format cannot keep of a document.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/batch/report.h"
#include "host/base/json_string.h"
#include "host/document/lost_features.h"
#include "host/base/utf8.h"

namespace {

using pfshost::Format;
using pfshost::RunKind;

TEST(Report, JsonStringsFromAnyBytes) {
    struct Case {
        const char* what;
        std::string in, out;
    };
    const Case cases[] = {
        {"plain", "letters/a.doc", "\"letters/a.doc\""},
        {"quote and backslash", "a\"b\\c", "\"a\\\"b\\\\c\""},
        {"line ends and tab", "a\nb\rc\td", "\"a\\nb\\rc\\td\""},
        {"other controls", std::string("\x01\x1f\x7f", 3), "\"\\u0001\\u001f\\u007f\""},
        {"a NUL", std::string("a\0b", 3), "\"a\\u0000b\""},
        {"UTF-8 kept", "caf\xC3\xA9 \xE2\x95\x94", "\"caf\xC3\xA9 \xE2\x95\x94\""},
        {"a stray byte", "odd\xFF", "\"odd\xEF\xBF\xBD\""},
        {"a cut sequence", "cut\xE2\x95", "\"cut\xEF\xBF\xBD\xEF\xBF\xBD\""},
        {"an overlong form", "\xC0\xAF", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},
        {"a surrogate", "\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(pfshost::JsonString(c.in), c.out);
        EXPECT_TRUE(pfshost::ValidUtf8(pfshost::JsonString(c.in)));
    }
}

TEST(Report, Utf8CheckAndDigests) {
    EXPECT_TRUE(pfshost::ValidUtf8(""));
    EXPECT_TRUE(pfshost::ValidUtf8("\xF0\x9F\x93\x84"));
    EXPECT_FALSE(pfshost::ValidUtf8("\xF4\x90\x80\x80"));   // beyond U+10FFFF
    EXPECT_FALSE(pfshost::ValidUtf8("\x80"));
    EXPECT_EQ(pfshost::Hex(std::string("\x00\xAB\xFF", 3)), "00abff");
    EXPECT_EQ(pfsconv::Sha256Bytes(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(pfsconv::Sha256Bytes("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

// A CSV cell a spreadsheet would run as a formula is quoted and made text
// with a leading "'"; other cells are quoted only where CSV needs it.
TEST(Report, CsvCellsNeverRunAsFormulas) {
    struct Case {
        const char* what;
        std::string path, cell;
    };
    const Case cases[] = {
        {"equals", "=1+2.pfs", "\"'=1+2.pfs\""},
        {"plus", "+SUM(A1).doc", "\"'+SUM(A1).doc\""},
        {"minus", "-2+3.doc", "\"'-2+3.doc\""},
        {"at", "@cmd.doc", "\"'@cmd.doc\""},
        {"tab", "\t=1.doc", "\"'\t=1.doc\""},
        {"carriage return", "\r=1.doc", "\"'\r=1.doc\""},
        {"a formula with a quote and a comma", "=\"a\",b.doc", "\"'=\"\"a\"\",b.doc\""},
        {"a sign inside the name", "a=b+c.doc", "a=b+c.doc"},
        {"a comma only", "a,b.doc", "\"a,b.doc\""},
        {"a path", "letters/=1.doc", "letters/=1.doc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pfsconv::ReportRecord r;
        r.path = c.path;
        r.message = c.path + " is not a document";
        const std::string line = pfsconv::RecordCsv(r);
        EXPECT_EQ(line.substr(0, c.cell.size() + 1), c.cell + ",");
    }
    pfsconv::ReportRecord r;
    r.path = "a.doc";
    r.message = "=HYPERLINK(\"http://example.com\")";
    r.warnings = {"-1 page"};
    const std::string line = pfsconv::RecordCsv(r);
    EXPECT_NE(line.find(",\"'=HYPERLINK(\"\"http://example.com\"\")\","), std::string::npos) << line;
    EXPECT_NE(line.find(",\"'-1 page\","), std::string::npos) << line;
}

TEST(Report, WhatEachFormatCannotKeep) {
    pfshost::Document doc;
    doc.facts.leftMargin = 1440;
    doc.facts.rightMargin = 10080;
    pfshost::Paragraph centred;
    centred.align = pfshost::Align::Centre;
    centred.runs.push_back({RunKind::Text, "Title", {}});
    doc.header.push_back(centred);
    pfshost::Paragraph body;
    pfshost::Attributes bold;
    bold.bold = true;
    body.leftIndent = 288;
    body.tabs.push_back({2880, pfshost::TabKind::Decimal, U'.'});
    body.runs = {{RunKind::Text, "Total", bold}, {RunKind::Tab, "", {}}, {RunKind::Text, "12.50", {}},
                 {RunKind::PageBreak, "", {}}, {RunKind::Command, "*NEW PAGE*", {}}};
    doc.body.push_back(body);

    struct Case {
        const char* what;
        Format format;
        int width;
        bool headers, commands;
        std::vector<std::string> lost;
    };
    const Case cases[] = {
        // Text expands tabs to the document's stops.
        {"text", Format::Text, 0, true, true, {"bold", "alignment", "indents", "margins"}},
        {"wrapped text", Format::Text, 72, true, true, {"bold", "margins"}},
        {"markdown", Format::Markdown, 0, true, true, {"alignment", "indents", "tab stops", "margins", "page breaks"}},
        {"html", Format::Html, 0, true, true, {}},
        {"odt", Format::Odt, 0, true, true, {}},
        {"odt without headers", Format::Odt, 0, false, true, {"header and footer"}},
        {"fodt without commands", Format::Fodt, 0, true, false, {"embedded commands"}},
        {"json", Format::Json, 0, true, true, {}},
        {"json keeps every callback", Format::Json, 0, false, false, {}},
        {"epub", Format::Epub, 0, true, true, {"tab stops"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pfshost::ConvertOptions options;
        options.format = c.format;
        options.width = c.width;
        options.headers = c.headers;
        options.commands = c.commands;
        EXPECT_EQ(pfshost::LostFeatures(doc, c.format, options), c.lost);
    }

    // One line a paragraph keeps a first-line indent as leading spaces.
    pfshost::Document indented;
    pfshost::Paragraph first;
    first.firstLineIndent = 720;
    first.runs.push_back({RunKind::Text, "Indented", {}});
    indented.body.push_back(first);
    pfshost::ConvertOptions text;
    EXPECT_EQ(pfshost::LostFeatures(indented, Format::Text, text), std::vector<std::string>{});
    EXPECT_EQ(pfshost::LostFeatures(indented, Format::Markdown, text), std::vector<std::string>{"indents"});
}

}  // namespace
