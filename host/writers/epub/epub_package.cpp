/*
 * Writes the parts of the book that surround its content documents, each as one zip entry opened
 * and closed before the next. The style sheet is built as one string from the paragraph and span
 * styles collected during conversion, so it can only be written when no more styles will be added.
 * The package and navigation documents are generated from nothing but the count of sections: names
 * and ids are computed again from the numbers 1 to that count, by the same functions that named
 * the entries. Manifest, spine, navigation and zip entries therefore agree as long as all take
 * their names from SectionId and the functions built on it.
 */
#include "host/writers/epub/epub_package.h"

#include <cstdio>
#include <string_view>

#include "host/document/provenance.h"
#include "host/writers/odf/style_format.h"
#include "host/writers/package/xml_out.h"

namespace pfshost {

namespace {

constexpr const char* kPackageDocument = "content.opf";
constexpr const char* kNavigation = "toc.xhtml";
// EPUB 3 requires a modification date; without SOURCE_DATE_EPOCH it is
// the zip entries' own fixed time, so that every run gives the same book.
constexpr const char* kFixedDate = "1980-01-01T00:00:00Z";

// One class's rule: its declarations, "name: value" each.
class Rule {
public:
    // Opens the rule at once, and the destructor closes it, so a Rule lives in a scope of its own:
    // text added to css meanwhile would land between the braces, and a second Rule would nest in
    // the first. The string must outlive the Rule.
    Rule(std::string& css, const std::string& name) : css_(css) {
        css_ += '.';
        css_ += name;
        css_ += " {\n";
    }
    ~Rule() { css_ += "}\n"; }
    // A copy would write a second closing brace when it is destroyed.
    Rule(const Rule&) = delete;
    Rule& operator=(const Rule&) = delete;

    void Declare(const char* property, const std::string& value) {
        css_ += "  ";
        css_ += property;
        css_ += ": ";
        css_ += value;
        css_ += ";\n";
    }

private:
    std::string& css_;
};

// A paragraph class: its margins, indent, alignment, spacing and page
// break (tab stops are left to the spaces that stand for tabs).
void ParagraphRule(std::string& css, const std::string& name, const ParagraphFormat& f) {
    // Only what departs from the defaults is declared. The sheet's general p rule has zeroed the
    // margins, and a class selector outranks it, so a paragraph with a gap before it gets
    // margin-top alone and its other margins stay 0.
    Rule rule(css, name);
    if (f.gap == Gap::Before) rule.Declare("margin-top", BlockGapText());
    if (f.gap == Gap::After) rule.Declare("margin-bottom", BlockGapText());
    if (f.marginLeft != 0) rule.Declare("margin-left", InchesText(f.marginLeft));
    if (f.marginRight != 0) rule.Declare("margin-right", InchesText(f.marginRight));
    if (f.textIndent != 0) rule.Declare("text-indent", InchesText(f.textIndent));
    if (f.align == Align::Centre) rule.Declare("text-align", "center");
    if (f.align == Align::Right) rule.Declare("text-align", "right");
    if (f.lineSpacing != kSingleSpacing) rule.Declare("line-height", LineHeightText(f.lineSpacing));
    if (f.breakBefore) rule.Declare("page-break-before", "always");
}

// A span class: the fixed-pitch font, its size and the attributes.
void SpanRule(std::string& css, const std::string& name, const SpanFormat& f) {
    Rule rule(css, name);
    if (f.command) rule.Declare("color", kCommandColour);
    // Font and size are declared for every span class, unlike the attributes around them: the
    // spaces written in place of tabs reach their stops only in a fixed pitch. The generic
    // monospace serves readers that lack the named font.
    rule.Declare("font-family", std::string("'") + kFixedPitchFont + "', monospace");
    rule.Declare("font-size", PointsText(f.halfPoints));
    if (f.bold) rule.Declare("font-weight", "bold");
    if (f.italic) rule.Declare("font-style", "italic");
    if (f.underline) rule.Declare("text-decoration", "underline");
    if (f.position == TextPosition::Super) rule.Declare("vertical-align", "super");
    if (f.position == TextPosition::Sub) rule.Declare("vertical-align", "sub");
}

void Element(XmlOut& xml, const char* name, const std::string& text) {
    xml.Start(name);
    xml.Text(text);
    xml.End();
}

// Writes one XML part from start to end. The callbacks below return with outer elements still open
// and rely on Finish to end them, which must happen before the entry is closed.
template <class F>
void Part(ZipOut& zip, const std::string& name, F&& write) {
    XmlOut xml(zip.Open(name.c_str(), false));
    write(xml);
    xml.Finish();
    zip.CloseEntry();
}

std::string SectionId(std::size_t n) {
    // Four digits are a minimum, not a limit: 7 gives section0007 and 12345 gives section12345.
    // Even a 20-digit number fits, with 7 letters and the final null making 28 of the 32 bytes.
    char id[32];
    std::snprintf(id, sizeof id, "section%04zu", n);
    return id;
}

// The title, identifier, language, date and maker, then the source's
// provenance as dc:source and one meta element a fact.
void Metadata(XmlOut& xml, const DocumentFacts& facts, const ConvertOptions& options) {
    xml.Start("metadata");
    xml.Start("dc:identifier");
    // The package element's unique-identifier attribute refers to this id, so the two must stay
    // the same.
    xml.Attr("id", "unique-identifier");
    // The book is named by its source's content, the same for every
    // conversion of the same file.
    xml.Text(facts.sha256.empty() ? "urn:pfsconv:" + facts.fileName : "urn:sha256:" + facts.sha256);
    xml.End();
    Element(xml, "dc:title", facts.fileName);
    Element(xml, "dc:language", "und");   // these documents say nothing of their language
    xml.Start("meta");
    xml.Attr("property", "dcterms:modified");
    xml.Text(SourceDate().value_or(kFixedDate));
    xml.End();
    xml.Start("meta");
    xml.Attr("name", "generator");
    xml.Attr("content", GeneratorOf(options));
    xml.End();
    Element(xml, "dc:source", facts.fileName);
    for (const ProvenanceItem& item : ProvenanceOf(facts, options.origin)) {
        xml.Start("meta");
        xml.Attr("name", item.name);
        xml.Attr("content", item.value);
        xml.End();
    }
    xml.End();
}

void Item(XmlOut& xml, const std::string& id, const std::string& href, const char* type, const char* properties) {
    xml.Start("item");
    xml.Attr("id", id);
    xml.Attr("href", href);
    xml.Attr("media-type", type);
    // A null properties leaves the attribute out.
    if (properties != nullptr) xml.Attr("properties", properties);
    xml.End();
}

}  // namespace

// Section 3 is sections/section0003.xhtml here and OEBPS/sections/section0003.xhtml as a zip
// entry. The package and navigation documents both lie directly in that folder, so one relative
// name serves both.
std::string EpubSectionHref(std::size_t n) { return "sections/" + SectionId(n) + ".xhtml"; }

std::string EpubSectionEntry(std::size_t n) { return kEpubFolder + EpubSectionHref(n); }

void WriteEpubContainer(ZipOut& zip) {
    Part(zip, "META-INF/container.xml", [](XmlOut& xml) {
        xml.Start("container");
        xml.Attr("version", "1.0");
        xml.Attr("xmlns", "urn:oasis:names:tc:opendocument:xmlns:container");
        xml.Start("rootfiles");
        xml.Start("rootfile");
        // Counted from the root of the zip, so the folder is part of it, unlike the hrefs in the
        // package document.
        xml.Attr("full-path", std::string(kEpubFolder) + kPackageDocument);
        xml.Attr("media-type", "application/oebps-package+xml");
    });
}

void WriteEpubStyleSheet(ZipOut& zip, const ParagraphStyles& paragraphs, const SpanStyles& spans, PageGeometry page) {
    // Reading systems give paragraphs room above and below; the classes
    // set what the document asks for.
    std::string css = "p {\n  margin: 0;\n}\n";
    // The class names come from the same style collections that the content documents took theirs
    // from; a collection numbered afresh would leave the paragraphs without their rules.
    for (std::size_t i = 0; i < paragraphs.Size(); ++i)
        ParagraphRule(css, paragraphs.NameAt(i), FormatOf(paragraphs.At(i), page));
    for (std::size_t i = 0; i < spans.Size(); ++i) SpanRule(css, spans.NameAt(i), FormatOf(spans.At(i)));
    zip.Add((std::string(kEpubFolder) + kEpubStyleSheet).c_str(), css, false);
}

// sections must be the number of content documents really written, since each number up to it is
// listed unchecked. EpubWriter opens an empty section when the body showed nothing, so it passes
// at least 1.
void WriteEpubPackage(ZipOut& zip, const DocumentFacts& facts, const ConvertOptions& options, std::size_t sections) {
    Part(zip, std::string(kEpubFolder) + kPackageDocument, [&](XmlOut& xml) {
        xml.Start("package");
        xml.Attr("xmlns", "http://www.idpf.org/2007/opf");
        xml.Attr("xmlns:dc", "http://purl.org/dc/elements/1.1/");
        xml.Attr("version", "3.0");
        xml.Attr("unique-identifier", "unique-identifier");
        Metadata(xml, facts, options);
        xml.Start("manifest");
        // The nav property is how a reading system finds the table of contents; EPUB 3 wants it on
        // exactly one manifest item.
        Item(xml, "toc.xhtml", kNavigation, "application/xhtml+xml", "nav");
        Item(xml, "stylesheet.css", kEpubStyleSheet, "text/css", nullptr);
        for (std::size_t n = 1; n <= sections; ++n)
            Item(xml, SectionId(n), EpubSectionHref(n), "application/xhtml+xml", nullptr);
        xml.End();
        xml.Start("spine");
        // The spine sets the reading order, here that of the numbers. Each idref must match a
        // manifest id, hence SectionId in both loops; the navigation document is left out of the
        // reading order.
        for (std::size_t n = 1; n <= sections; ++n) {
            xml.Start("itemref");
            xml.Attr("idref", SectionId(n));
            xml.End();
        }
    });
    // Every content document is a section of the table of contents.
    Part(zip, std::string(kEpubFolder) + kNavigation, [&](XmlOut& xml) {
        xml.Start("html");
        xml.Attr("xmlns", "http://www.w3.org/1999/xhtml");
        xml.Attr("xmlns:epub", "http://www.idpf.org/2007/ops");
        xml.Start("head");
        Element(xml, "title", facts.fileName);
        xml.End();
        xml.Start("body");
        xml.Start("nav");
        xml.Attr("epub:type", "toc");
        xml.Start("ol");
        for (std::size_t n = 1; n <= sections; ++n) {
            xml.Start("li");
            xml.Start("a");
            xml.Attr("href", EpubSectionHref(n));
            xml.Text("Section " + std::to_string(n));
            // Ends the a, then the li, so that the next section's entry is a sibling and not
            // nested in this one.
            xml.End();
            xml.End();
        }
    });
}

}  // namespace pfshost
