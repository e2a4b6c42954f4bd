#include "host/writers/epub/epub_package.h"

#include <cstdio>
#include <string_view>

#include "host/document/provenance.h"
#include "host/writers/package/xml_out.h"

namespace pfshost {

namespace {

constexpr const char* kPackageDocument = "content.opf";
constexpr const char* kNavigation = "toc.xhtml";
// EPUB 3 requires a modification date; without SOURCE_DATE_EPOCH it is
// the zip entries' own fixed time, so that every run gives the same book.
constexpr const char* kFixedDate = "1980-01-01T00:00:00Z";

// The CSS of an OpenDocument property the book keeps; nullptr for the rest
// (tab stops, the Asian and complex-script variants, line breaking).
const char* CssName(std::string_view odf) {
    static constexpr std::pair<std::string_view, const char*> kNames[] = {
        {"fo:margin-top", "margin-top"},
        {"fo:margin-bottom", "margin-bottom"},
        {"fo:margin-left", "margin-left"},
        {"fo:margin-right", "margin-right"},
        {"fo:text-indent", "text-indent"},
        {"fo:text-align", "text-align"},
        {"fo:line-height", "line-height"},
        {"fo:break-before", "page-break-before"},
        {"fo:color", "color"},
        {"style:font-name", "font-family"},
        {"fo:font-size", "font-size"},
        {"fo:font-weight", "font-weight"},
        {"fo:font-style", "font-style"},
        {"style:text-underline-style", "text-decoration"},
        {"style:text-position", "vertical-align"},
    };
    for (const auto& [from, to] : kNames) {
        if (from == odf) return to;
    }
    return nullptr;
}

// The CSS value of an OpenDocument one.
std::string CssValue(std::string_view css, const std::string& value) {
    if (css == "text-align" && value == "end") return "right";
    if (css == "page-break-before") return "always";
    if (css == "font-family") return "'" + value + "', monospace";
    if (css == "text-decoration") return "underline";
    if (css == "vertical-align") return value.substr(0, value.find(' '));   // "super 58%"
    return value;
}

void Rule(std::string& css, const std::string& name, const std::vector<Property>& properties) {
    css += '.';
    css += name;
    css += " {\n";
    for (const Property& p : properties) {
        const char* property = CssName(p.name);
        if (property == nullptr) continue;
        css += "  ";
        css += property;
        css += ": ";
        css += CssValue(property, p.value);
        css += ";\n";
    }
    css += "}\n";
}

void Element(XmlOut& xml, const char* name, const std::string& text) {
    xml.Start(name);
    xml.Text(text);
    xml.End();
}

template <class F>
void Part(ZipOut& zip, const std::string& name, F&& write) {
    XmlOut xml(zip.Open(name.c_str(), false));
    write(xml);
    xml.Finish();
    zip.CloseEntry();
}

std::string SectionId(std::size_t n) {
    char id[32];
    std::snprintf(id, sizeof id, "section%04zu", n);
    return id;
}

// The title, identifier, language, date and maker, then the source's
// provenance as dc:source and one meta element a fact.
void Metadata(XmlOut& xml, const DocumentFacts& facts, const ConvertOptions& options) {
    xml.Start("metadata");
    xml.Start("dc:identifier");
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
    for (const ProvenanceItem& item : ProvenanceOf(facts)) {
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
    if (properties != nullptr) xml.Attr("properties", properties);
    xml.End();
}

}  // namespace

std::string EpubSectionHref(std::size_t n) { return "sections/" + SectionId(n) + ".xhtml"; }

std::string EpubSectionEntry(std::size_t n) { return kEpubFolder + EpubSectionHref(n); }

void WriteEpubContainer(ZipOut& zip) {
    Part(zip, "META-INF/container.xml", [](XmlOut& xml) {
        xml.Start("container");
        xml.Attr("version", "1.0");
        xml.Attr("xmlns", "urn:oasis:names:tc:opendocument:xmlns:container");
        xml.Start("rootfiles");
        xml.Start("rootfile");
        xml.Attr("full-path", std::string(kEpubFolder) + kPackageDocument);
        xml.Attr("media-type", "application/oebps-package+xml");
    });
}

void WriteEpubStyleSheet(ZipOut& zip, const ParagraphStyles& paragraphs, const SpanStyles& spans, PageGeometry page) {
    // Reading systems give paragraphs room above and below; the classes
    // set what the document asks for.
    std::string css = "p {\n  margin: 0;\n}\n";
    for (std::size_t i = 0; i < paragraphs.Size(); ++i)
        Rule(css, paragraphs.NameAt(i), PropertiesOf(paragraphs.At(i), page).properties);
    for (std::size_t i = 0; i < spans.Size(); ++i) Rule(css, spans.NameAt(i), PropertiesOf(spans.At(i)));
    zip.Add((std::string(kEpubFolder) + kEpubStyleSheet).c_str(), css, false);
}

void WriteEpubPackage(ZipOut& zip, const DocumentFacts& facts, const ConvertOptions& options, std::size_t sections) {
    Part(zip, std::string(kEpubFolder) + kPackageDocument, [&](XmlOut& xml) {
        xml.Start("package");
        xml.Attr("xmlns", "http://www.idpf.org/2007/opf");
        xml.Attr("xmlns:dc", "http://purl.org/dc/elements/1.1/");
        xml.Attr("version", "3.0");
        xml.Attr("unique-identifier", "unique-identifier");
        Metadata(xml, facts, options);
        xml.Start("manifest");
        Item(xml, "toc.xhtml", kNavigation, "application/xhtml+xml", "nav");
        Item(xml, "stylesheet.css", kEpubStyleSheet, "text/css", nullptr);
        for (std::size_t n = 1; n <= sections; ++n)
            Item(xml, SectionId(n), EpubSectionHref(n), "application/xhtml+xml", nullptr);
        xml.End();
        xml.Start("spine");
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
            xml.End();
            xml.End();
        }
    });
}

}  // namespace pfshost
