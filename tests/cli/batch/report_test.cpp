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

// Pins down the report's output byte for byte: escaped strings, digests, CSV cells, the features
// each format loses, and the order of fields. Records and documents are built in memory and handed
// to the rendering functions, so no document is read from disk. Since whole texts and ordered
// lists are compared, a renamed, moved or differently quoted field fails here. The last test
// renders one record with and without its origin, to show that the origin only adds fields at the
// end.
TEST(Report, JsonStringsFromAnyBytes) {
    struct Case {
        const char* what;
        std::string in, out;
    };
    // Each byte that belongs to no valid sequence becomes a U+FFFD of its own (EF BF BD): the cut
    // sequence E2 95 gives two, the surrogate ED A0 80 three. DEL is escaped like the other
    // controls. Strings with a NUL are built with their length, or they would end at it.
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
        // The result must be valid UTF-8 even where the input is not, or a JSON reader could
        // refuse the whole report.
        EXPECT_TRUE(pfshost::ValidUtf8(pfshost::JsonString(c.in)));
    }
}

TEST(Report, Utf8CheckAndDigests) {
    EXPECT_TRUE(pfshost::ValidUtf8(""));
    EXPECT_TRUE(pfshost::ValidUtf8("\xF0\x9F\x93\x84"));
    EXPECT_FALSE(pfshost::ValidUtf8("\xF4\x90\x80\x80"));   // beyond U+10FFFF
    // A continuation byte with no lead byte before it.
    EXPECT_FALSE(pfshost::ValidUtf8("\x80"));
    // The length is given because the first byte is a NUL, which would otherwise leave an empty
    // string. Each byte gives two lower-case digits, leading zero included.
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
    // Only the first character of the whole cell decides: =, +, -, @, tab or CR gets the "'" and
    // the quotes. The same signs further in, even after a slash, change nothing. A quote inside a
    // quoted cell is doubled.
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
        // The path is the first column, so the line must begin with the cell. The comma after it
        // is compared too, which shows that the cell ends there.
        EXPECT_EQ(line.substr(0, c.cell.size() + 1), c.cell + ",");
    }
    pfsconv::ReportRecord r;
    r.path = "a.doc";
    // The message and the warnings take text from elsewhere and need the same guard as the path.
    // The commas around each searched text show that it fills its whole cell.
    r.message = "=HYPERLINK(\"http://example.com\")";
    r.warnings = {"-1 page"};
    const std::string line = pfsconv::RecordCsv(r);
    EXPECT_NE(line.find(",\"'=HYPERLINK(\"\"http://example.com\"\")\","), std::string::npos) << line;
    EXPECT_NE(line.find(",\"'-1 page\","), std::string::npos) << line;
}

TEST(Report, WhatEachFormatCannotKeep) {
    // The document holds something for each loss named in the table: a header, a centred
    // paragraph, bold, an indent, a decimal tab stop, a page break, a command and margins.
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
    // The lists are compared in order. Wrapping at 72 lets text keep alignment and indents, which
    // it loses at width 0. Headers or commands switched off count as lost even in a format that
    // can hold them, except in JSON, which keeps them whatever the options say.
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
    // Both calls use these default options, so only the format argument makes the difference.
    pfshost::ConvertOptions text;
    EXPECT_EQ(pfshost::LostFeatures(indented, Format::Text, text), std::vector<std::string>{});
    EXPECT_EQ(pfshost::LostFeatures(indented, Format::Markdown, text), std::vector<std::string>{"indents"});
}

}  // namespace

namespace {

// The fields of an entry of a disk image follow every field a record had
// before, in JSON and CSV, so that scripts reading the earlier ones read on;
// a file of its own has none of them in JSON and empty cells in CSV.
TEST(Report, AnImagesEntryNamesWhereItLiesAfterTheOtherFields) {
    const std::string before =
        "path,pathHex,size,sha256,kind,typeId,mimeType,status,message,warnings,output,outputHex,outputSha256,"
        "format,lost,seconds,tool,toolVersion";
    const std::string header = pfsconv::CsvHeader();
    ASSERT_EQ(header.substr(0, before.size() + 1), before + ",");
    // The rest begins with the comma that follows toolVersion and must match to the end, so a new
    // column fails here until it is added to this list.
    EXPECT_EQ(header.substr(before.size()),
              ",image,imageSha256,imageType,within,fileSystem,partition,partitionOffset,pathInside,address,"
              "storedSize,modified,modifiedLocal,accessed,accessedLocal,created,createdLocal,deleted,nameGuessed,"
              "carvedOffset");

    pfsconv::ReportRecord plain;
    plain.path = "a.pfs";
    plain.outcome = pfsconv::Outcome::Converted;
    const std::string plainJson = pfsconv::RecordJson(plain);
    EXPECT_EQ(plainJson.find("\"image\""), std::string::npos);
    // One comma stands before each of the 19 added columns, and all of them are empty. The 19 has
    // to change with the number of columns, here and in the last comparison.
    EXPECT_EQ(pfsconv::RecordCsv(plain).substr(pfsconv::RecordCsv(plain).size() - 19), std::string(19, ','));

    // Copied from plain, so only the path and the origin differ.
    pfsconv::ReportRecord entry = plain;
    entry.path = "floppy.img/DOCS/LETTER.DOC";
    pfshost::SourceOrigin o;
    // The first level fills image, imageType and imageSha256. The second gives only its name, to
    // within; its type does not appear in the output.
    o.levels = {{"floppy.img", "raw", "ab12"}, {"OLD.ZIP", "zip", ""}};
    o.fileSystem = "fat12";
    o.partition = 1;
    o.partitionOffset = 32256;
    o.path = {"DOCS", "LETTER.DOC"};
    o.address = 5;
    o.size = 2084;
    // The flag beside the time comes out as modifiedLocal. Accessed and created are left unset, so
    // both they and their flags are null in JSON.
    o.modified = {"1991-03-04T10:15:30", true};
    o.deleted = true;
    entry.origin = o;
    const std::string json = pfsconv::RecordJson(entry);
    const std::size_t tool = json.find("\"toolVersion\"");
    // Without this stop, a missing field would make substr throw instead of giving a plain
    // failure.
    ASSERT_NE(tool, std::string::npos);
    // The cut starts at the first comma after toolVersion, so the version's own value does not
    // matter as long as it holds no comma.
    EXPECT_EQ(json.substr(json.find(',', tool)),
              ",\"image\":\"floppy.img\",\"imageSha256\":\"ab12\",\"imageType\":\"raw\",\"within\":[\"OLD.ZIP\"],"
              "\"fileSystem\":\"fat12\",\"partition\":1,\"partitionOffset\":32256,\"pathInside\":\"DOCS/LETTER.DOC\","
              "\"address\":5,\"storedSize\":2084,\"modified\":\"1991-03-04T10:15:30\",\"modifiedLocal\":true,"
              "\"accessed\":null,\"accessedLocal\":null,\"created\":null,\"createdLocal\":null,\"deleted\":true,"
              "\"nameGuessed\":false,\"carvedOffset\":null}");
    const std::string csv = pfsconv::RecordCsv(entry);
    // The same values as in the JSON, with an empty cell for each null: four between modifiedLocal
    // and deleted, and the last one for carvedOffset.
    const std::string tail = ",floppy.img,ab12,raw,OLD.ZIP,fat12,1,32256,DOCS/LETTER.DOC,5,2084,1991-03-04T10:15:30,"
                             "true,,,,,true,false,";
    // Keeps the subtraction below from wrapping around when the line is shorter than the expected
    // tail.
    ASSERT_GT(csv.size(), tail.size());
    EXPECT_EQ(csv.substr(csv.size() - tail.size()), tail);
    pfsconv::ReportRecord bare = entry;
    bare.origin.reset();
    const std::string bareCsv = pfsconv::RecordCsv(bare);
    // With the tail cut from one line and the 19 commas from the other, the earlier cells must be
    // identical: an origin may not alter them.
    EXPECT_EQ(csv.substr(0, csv.size() - tail.size()), bareCsv.substr(0, bareCsv.size() - 19));
}

}  // namespace
