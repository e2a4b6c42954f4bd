// OpenDocument text output: the document model is replayed as calls of
// librevenge's text interface into libodfgen's OdtGenerator, whose XML
// streams are serialised here and packaged with libzip.
//
// Layout choices: a US Letter page (8.5 by 11 inches) whose left and right
// margins are the document's first margins in force; paragraphs whose
// margins differ get the difference as paragraph indents. Every run is set
// in a 12 pt (or the document's size) fixed-pitch font. A page break inside
// a paragraph splits it, the second part starting on a new page.
//
// The output is deterministic: nothing depends on the clock, the locale,
// the time zone or the machine.
#include "odt_writer.h"

#include <libodfgen/libodfgen.hxx>
#include <librevenge/librevenge.h>
#include <zip.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "utf8.h"

namespace pfshost {
namespace {

using librevenge::RVNGPropertyList;
using librevenge::RVNGPropertyListVector;
using librevenge::RVNGString;

constexpr std::int32_t kTwipsPerInch = 1440;
constexpr std::int32_t kPageWidth = 8 * kTwipsPerInch + kTwipsPerInch / 2;   // 8.5 in
constexpr double kPageHeightInches = 11.0;
constexpr double kTopBottomMarginInches = 1.0;
constexpr std::int32_t kDefaultLeftMargin = 10 * kTwipsPerColumn;   // 1 in
constexpr std::int32_t kDefaultRightMargin = 75 * kTwipsPerColumn;  // 7.5 in from the left edge
constexpr std::int32_t kNarrowestBody = 5 * kTwipsPerColumn;        // half an inch of text at least
constexpr const char* kFixedPitchFont = "Courier New";
constexpr const char* kCommandColour = "#666666";

double Inches(std::int64_t twips) { return static_cast<double>(twips) / kTwipsPerInch; }

// A paragraph indent kept between 0 and the page's width.
std::int64_t OnPage(std::int64_t twips) { return std::clamp<std::int64_t>(twips, 0, kPageWidth); }

// ---------------------------------------------------------------------------
// XML serialisation of one stream of the generator.

// XML 1.0 allows neither most C0 controls nor surrogates nor U+FFFE/FFFF.
bool AllowedInXml(char32_t cp) {
    if (cp == 0x09 || cp == 0x0A || cp == 0x0D) return true;
    if (cp < 0x20) return false;
    if (cp >= 0xD800 && cp <= 0xDFFF) return false;
    if (cp == 0xFFFE || cp == 0xFFFF) return false;
    return cp <= 0x10FFFF;
}

// Decodes UTF-8 into code points; malformed sequences and characters that
// XML cannot carry become U+FFFD, so the document stays well formed
// whatever the text held.
template <typename Sink>
void ForEachCodePoint(std::string_view text, Sink sink) {
    std::size_t i = 0;
    while (i < text.size()) {
        char32_t cp = 0xFFFD;
        std::size_t length = DecodeUtf8Form(text, i, cp);
        if (length == 0) {
            cp = 0xFFFD;
            length = 1;
        }
        if (!AllowedInXml(cp)) cp = 0xFFFD;
        sink(cp);
        i += length;
    }
}

// Text as well-formed UTF-8 of characters XML allows.
std::string Sanitised(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    ForEachCodePoint(text, [&out](char32_t cp) { AppendUtf8(out, cp); });
    return out;
}

// Escapes text for element content or a double-quoted attribute value.
void AppendEscaped(std::string& out, std::string_view text) {
    ForEachCodePoint(text, [&out](char32_t cp) {
        switch (cp) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case 0x09: out += "&#9;"; break;
            case 0x0A: out += "&#10;"; break;
            case 0x0D: out += "&#13;"; break;
            default: AppendUtf8(out, cp); break;
        }
    });
}

// Collects one XML stream. Elements without content are written in their
// short form; attributes come in the (sorted) order of the property list.
class XmlStream final : public OdfDocumentHandler {
public:
    void startDocument() override { xml_ = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"; }
    void endDocument() override {
        CloseStartTag();
        xml_ += '\n';
    }
    void startElement(const char* name, const RVNGPropertyList& attributes) override {
        CloseStartTag();
        xml_ += '<';
        xml_ += name;
        RVNGPropertyList::Iter it(attributes);
        for (it.rewind(); it.next();) {
            if (it.child() != nullptr || it() == nullptr) continue;
            AppendAttribute(it.key(), it()->getStr().cstr());
        }
        // The fixed-pitch font is declared as such, so that a reader that
        // lacks it substitutes another monospaced face.
        if (std::string_view(name) == "style:font-face") {
            const librevenge::RVNGProperty* faceName = attributes["style:name"];
            if (faceName != nullptr && faceName->getStr() == kFixedPitchFont &&
                attributes["style:font-pitch"] == nullptr) {
                AppendAttribute("style:font-family-generic", "modern");
                AppendAttribute("style:font-pitch", "fixed");
            }
        }
        startTagOpen_ = true;
    }
    void endElement(const char* name) override {
        if (startTagOpen_) {
            xml_ += "/>";
            startTagOpen_ = false;
            return;
        }
        xml_ += "</";
        xml_ += name;
        xml_ += '>';
    }
    void characters(const RVNGString& text) override {
        if (text.empty()) return;
        CloseStartTag();
        AppendEscaped(xml_, std::string_view(text.cstr(), text.size()));
    }

    const std::string& Xml() const { return xml_; }

private:
    void CloseStartTag() {
        if (!startTagOpen_) return;
        xml_ += '>';
        startTagOpen_ = false;
    }
    void AppendAttribute(const char* key, const char* value) {
        xml_ += ' ';
        xml_ += key;
        xml_ += "=\"";
        AppendEscaped(xml_, value);
        xml_ += '"';
    }

    std::string xml_;
    bool startTagOpen_ = false;
};

// ---------------------------------------------------------------------------
// The document model as text-interface calls.

struct PageGeometry {
    std::int32_t left = kDefaultLeftMargin;         // page margin, twips
    std::int32_t rightEdge = kDefaultRightMargin;   // where text ends, from the left edge
};

// The page's margins from the document's first margins, kept on the page
// and leaving room for some text whatever the document says.
PageGeometry PageFor(const DocumentFacts& facts) {
    PageGeometry page;
    if (facts.leftMargin > 0 || facts.rightMargin > 0) {
        page.left = std::clamp(facts.leftMargin, 0, kPageWidth - kNarrowestBody);
        page.rightEdge = std::clamp(facts.rightMargin, page.left + kNarrowestBody, kPageWidth);
    }
    return page;
}

// Room above and below a paragraph, in inches.
struct Gap {
    double before = 0, after = 0;
};
constexpr Gap kBlockGapAfter{0, 1.0 / 6};    // one 12 pt line
constexpr Gap kBlockGapBefore{1.0 / 6, 0};

class ModelReplay {
public:
    ModelReplay(librevenge::RVNGTextInterface& out, const Document& doc, const ConvertOptions& options)
        : out_(out), doc_(doc), options_(options), page_(PageFor(doc.facts)) {}

    void Replay() {
        out_.setDocumentMetaData(RVNGPropertyList());
        out_.startDocument(RVNGPropertyList());

        RVNGPropertyList pageProps;
        pageProps.insert("fo:page-width", Inches(kPageWidth));
        pageProps.insert("fo:page-height", kPageHeightInches);
        pageProps.insert("fo:margin-left", Inches(page_.left));
        pageProps.insert("fo:margin-right", Inches(kPageWidth - page_.rightEdge));
        pageProps.insert("fo:margin-top", kTopBottomMarginInches);
        pageProps.insert("fo:margin-bottom", kTopBottomMarginInches);
        out_.openPageSpan(pageProps);

        if (options_.headers) {
            HeaderOrFooter(doc_.header, true);
            HeaderOrFooter(doc_.footer, false);
        }

        for (const Paragraph& para : doc_.body) BodyParagraph(para);
        if (doc_.body.empty()) {
            // The page style travels with the first paragraph; a document
            // without text still has its page.
            OpenParagraph(Paragraph{});
            out_.closeParagraph();
        }
        if (breakPending_) {
            // A page break after the last paragraph still starts a page.
            OpenParagraph(doc_.body.empty() ? Paragraph{} : doc_.body.back());
            out_.closeParagraph();
        }

        out_.closePageSpan();
        out_.endDocument();
    }

private:
    void HeaderOrFooter(const std::vector<Paragraph>& lines, bool header) {
        if (lines.empty()) return;
        RVNGPropertyList props;
        props.insert("librevenge:occurrence", "all");
        if (header) out_.openHeader(props); else out_.openFooter(props);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const Paragraph& para = lines[i];
            // A blank line's room between the block and the body, as the
            // lines were printed; page breaks mean nothing in the block.
            const bool apart = header ? i + 1 == lines.size() : i == 0;
            OpenParagraph(para, apart ? (header ? kBlockGapAfter : kBlockGapBefore) : Gap{});
            ParagraphContent(para, 0, para.runs.size());
            out_.closeParagraph();
        }
        if (header) out_.closeHeader(); else out_.closeFooter();
    }

    // A body paragraph, split at its page breaks: the text after a break
    // opens a paragraph on the next page; a break with nothing to show
    // after it (the paragraph's end, or commands left out) is left to the
    // paragraph that follows.  As in text and HTML, the first piece that
    // shows anything carries the first-line indent, and an empty paragraph
    // (an empty line of the document) is kept.
    void BodyParagraph(const Paragraph& para) {
        std::size_t start = 0;
        for (std::size_t i = 0; i < para.runs.size(); ++i) {
            if (para.runs[i].kind != RunKind::PageBreak) continue;
            if (Shows(para, start, i)) {
                OpenParagraph(para);
                ParagraphContent(para, start, i);
                out_.closeParagraph();
                firstPiece_ = false;
            }
            breakPending_ = true;
            start = i + 1;
        }
        if (para.runs.empty() || Shows(para, start, para.runs.size())) {
            OpenParagraph(para);
            ParagraphContent(para, start, para.runs.size());
            out_.closeParagraph();
        }
        firstPiece_ = true;
    }

    // Whether runs [from, to) hold anything the output keeps.
    bool Shows(const Paragraph& para, std::size_t from, std::size_t to) const {
        for (std::size_t i = from; i < to; ++i) {
            if (para.runs[i].kind != RunKind::Command || options_.commands) return true;
        }
        return false;
    }

    void OpenParagraph(const Paragraph& para, Gap gap = {}) {
        RVNGPropertyList props;
        if (gap.before > 0) props.insert("fo:margin-top", gap.before);
        if (gap.after > 0) props.insert("fo:margin-bottom", gap.after);
        // Measured in 64 bits and kept within the page: the model's values
        // are whatever the module sent.
        const bool ownMargins = para.leftMargin > 0 || para.rightMargin > 0;
        const std::int64_t paraLeft = ownMargins ? para.leftMargin : page_.left;
        const std::int64_t paraRight = ownMargins ? para.rightMargin : page_.rightEdge;
        const std::int64_t marginLeft = OnPage(paraLeft - page_.left + para.leftIndent);
        const std::int64_t marginRight = OnPage(page_.rightEdge - paraRight + para.rightIndent);
        if (marginLeft != 0) props.insert("fo:margin-left", Inches(marginLeft));
        if (marginRight != 0) props.insert("fo:margin-right", Inches(marginRight));
        // The first-line indent applies to the paragraph's first line only,
        // not to the part after a page break.
        const std::int64_t textIndent =
            firstPiece_ ? std::int64_t{para.firstLineIndent} - std::int64_t{para.leftIndent} : 0;
        if (textIndent != 0 && marginLeft + textIndent >= 0 && marginLeft + textIndent <= kPageWidth) {
            props.insert("fo:text-indent", Inches(textIndent));
        }
        switch (para.align) {
            case Align::Left: break;
            case Align::Centre: props.insert("fo:text-align", "center"); break;
            case Align::Right: props.insert("fo:text-align", "end"); break;
        }
        if (para.lineSpacing > 0 && para.lineSpacing != kSingleSpacing) {
            const std::int32_t spacing = std::min(para.lineSpacing, 10 * kSingleSpacing);
            props.insert("fo:line-height", static_cast<double>(spacing) / kSingleSpacing,
                         librevenge::RVNG_PERCENT);
        }
        // Tab positions are counted from the paragraph's left indent; stops
        // at or before it cannot be reached and are left out.
        std::vector<TabStop> tabs = para.tabs;
        std::stable_sort(tabs.begin(), tabs.end(),
                         [](const TabStop& a, const TabStop& b) { return a.position < b.position; });
        RVNGPropertyListVector stops;
        std::int64_t last = 0;
        for (const TabStop& tab : tabs) {
            const std::int64_t position = std::int64_t{tab.position} - page_.left - marginLeft;
            if (position <= last || position > kPageWidth) continue;
            last = position;
            RVNGPropertyList stop;
            if (tab.kind == TabKind::Decimal) {
                stop.insert("style:type", "char");
                std::string alignChar;
                AppendUtf8(alignChar, tab.alignChar != 0 ? tab.alignChar : U'.');
                stop.insert("style:char", alignChar.c_str());
            } else {
                stop.insert("style:type", "left");
            }
            stop.insert("style:position", Inches(position));
            stops.append(stop);
        }
        if (stops.count() > 0) props.insert("style:tab-stops", stops);
        if (breakPending_) {
            props.insert("fo:break-before", "page");
            breakPending_ = false;
        }
        out_.openParagraph(props);
        leadingSpace_ = true;
    }

    void ParagraphContent(const Paragraph& para, std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i) {
            const Run& run = para.runs[i];
            switch (run.kind) {
                case RunKind::PageBreak: break;
                case RunKind::Tab:
                    OpenSpan(run.attrs);
                    out_.insertTab();
                    out_.closeSpan();
                    leadingSpace_ = false;
                    break;
                case RunKind::Command:
                    if (!options_.commands) break;
                    [[fallthrough]];
                case RunKind::Text:
                case RunKind::TypedSpace:
                    if (run.text.empty()) break;
                    OpenSpan(run.attrs, run.kind == RunKind::Command);
                    Text(run.text);
                    out_.closeSpan();
                    break;
            }
        }
    }

    // ODF collapses runs of white space, so every space that follows
    // another (or opens the paragraph) is sent as a space of its own.
    void Text(const std::string& text) {
        std::string pending;
        auto flush = [&] {
            if (!pending.empty()) out_.insertText(RVNGString(pending.c_str()));
            pending.clear();
        };
        for (char c : Sanitised(text)) {
            if (c == ' ') {
                if (leadingSpace_) {
                    flush();
                    out_.insertSpace();
                } else {
                    pending += c;
                    leadingSpace_ = true;
                }
            } else if (c == '\t') {
                flush();
                out_.insertTab();
                leadingSpace_ = false;
            } else if (c == '\n' || c == '\r') {
                flush();
                out_.insertLineBreak();
                leadingSpace_ = true;
            } else {
                pending += c;
                leadingSpace_ = false;
            }
        }
        flush();
    }

    // Embedded commands were instructions to the printer, not text of the
    // page: they are kept, in grey.
    void OpenSpan(const Attributes& attrs, bool command = false) {
        RVNGPropertyList props;
        if (command) props.insert("fo:color", kCommandColour);
        props.insert("style:font-name", kFixedPitchFont);
        const int halfPoints = attrs.size > 0 ? attrs.size : kDefaultCharSize;
        props.insert("fo:font-size", halfPoints / 2.0, librevenge::RVNG_POINT);
        if (attrs.bold) props.insert("fo:font-weight", "bold");
        if (attrs.italic) props.insert("fo:font-style", "italic");
        if (attrs.underline) {
            props.insert("style:text-underline-type", "single");
            props.insert("style:text-underline-style", "solid");
            props.insert("style:text-underline-width", "auto");
            props.insert("style:text-underline-color", "font-color");
        }
        if (attrs.superscript) props.insert("style:text-position", "super 58%");
        else if (attrs.subscript) props.insert("style:text-position", "sub 58%");
        out_.openSpan(props);
    }

    librevenge::RVNGTextInterface& out_;
    const Document& doc_;
    const ConvertOptions& options_;
    PageGeometry page_;
    bool breakPending_ = false;
    bool firstPiece_ = true;
    bool leadingSpace_ = true;
};

// ---------------------------------------------------------------------------
// Packaging.

// 1980-01-01 00:00:00, the earliest time a zip entry can carry: the same
// for every run, in every time zone.
constexpr zip_uint16_t kDosTime = 0;
constexpr zip_uint16_t kDosDate = (0 << 9) | (1 << 5) | 1;
// A regular file readable by all, whatever the umask of the writer.
constexpr zip_uint32_t kEntryMode = 0100644;

struct ZipCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct SourceFreer {
    void operator()(zip_source_t* source) const { zip_source_free(source); }
};

std::string ZipMessage(zip_error_t* error) {
    const char* text = zip_error_strerror(error);
    return text != nullptr ? text : "unknown error";
}

std::string ArchiveMessage(zip_t* archive) { return ZipMessage(zip_get_error(archive)); }

void AddEntry(zip_t* archive, const char* name, const std::string& data, bool stored) {
    zip_source_t* source = zip_source_buffer(archive, data.data(), data.size(), 0);
    if (source == nullptr) throw WriteError(std::string("cannot package ") + name + ": " + ArchiveMessage(archive));
    const zip_int64_t index = zip_file_add(archive, name, source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        zip_source_free(source);
        throw WriteError(std::string("cannot package ") + name + ": " + ArchiveMessage(archive));
    }
    const auto entry = static_cast<zip_uint64_t>(index);
    if (zip_set_file_compression(archive, entry, stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0) != 0 ||
        zip_file_set_dostime(archive, entry, kDosTime, kDosDate, 0) != 0 ||
        zip_file_set_external_attributes(archive, entry, 0, ZIP_OPSYS_UNIX, kEntryMode << 16) != 0) {
        throw WriteError(std::string("cannot package ") + name + ": " + ArchiveMessage(archive));
    }
}

// The package in memory: the mimetype first and uncompressed, as readers
// of the format require, then the XML streams.
std::string Package(const std::vector<std::pair<const char*, const std::string*>>& entries) {
    zip_error_t error;
    zip_error_init(&error);
    std::unique_ptr<zip_source_t, SourceFreer> buffer(zip_source_buffer_create(nullptr, 0, 0, &error));
    if (!buffer) {
        const std::string message = ZipMessage(&error);
        zip_error_fini(&error);
        throw WriteError("cannot set up the package in memory: " + message);
    }
    zip_source_keep(buffer.get());  // the archive's reference; ours stays for reading back
    std::unique_ptr<zip_t, ZipCloser> archive(zip_open_from_source(buffer.get(), ZIP_TRUNCATE, &error));
    if (!archive) {
        zip_source_free(buffer.get());
        const std::string message = ZipMessage(&error);
        zip_error_fini(&error);
        throw WriteError("cannot set up the package in memory: " + message);
    }
    zip_error_fini(&error);

    static const std::string kMimeType = "application/vnd.oasis.opendocument.text";
    AddEntry(archive.get(), "mimetype", kMimeType, true);
    for (const auto& [name, data] : entries) AddEntry(archive.get(), name, *data, false);

    if (zip_close(archive.get()) != 0) {
        throw WriteError("cannot finish the package: " + ArchiveMessage(archive.get()));
    }
    (void)archive.release();  // zip_close freed it

    zip_stat_t info;
    zip_stat_init(&info);
    if (zip_source_stat(buffer.get(), &info) != 0 || (info.valid & ZIP_STAT_SIZE) == 0 ||
        zip_source_open(buffer.get()) != 0) {
        throw WriteError("cannot read the finished package back from memory");
    }
    std::string bytes(static_cast<std::size_t>(info.size), '\0');
    const zip_int64_t got = zip_source_read(buffer.get(), bytes.data(), info.size);
    zip_source_close(buffer.get());
    if (got < 0 || static_cast<zip_uint64_t>(got) != info.size) {
        throw WriteError("cannot read the finished package back from memory");
    }
    return bytes;
}

}  // namespace

void WriteOdt(const Document& doc, std::ostream& out, bool flat, const ConvertOptions& options) {
    OdtGenerator generator;
    std::string bytes;
    if (flat) {
        XmlStream xml;
        generator.addDocumentHandler(&xml, ODF_FLAT_XML);
        ModelReplay(generator, doc, options).Replay();
        bytes = xml.Xml();
    } else {
        std::array<XmlStream, 5> streams;
        generator.addDocumentHandler(&streams[0], ODF_CONTENT_XML);
        generator.addDocumentHandler(&streams[1], ODF_STYLES_XML);
        generator.addDocumentHandler(&streams[2], ODF_META_XML);
        generator.addDocumentHandler(&streams[3], ODF_SETTINGS_XML);
        generator.addDocumentHandler(&streams[4], ODF_MANIFEST_XML);
        ModelReplay(generator, doc, options).Replay();
        bytes = Package({{"content.xml", &streams[0].Xml()},
                         {"styles.xml", &streams[1].Xml()},
                         {"meta.xml", &streams[2].Xml()},
                         {"settings.xml", &streams[3].Xml()},
                         {"META-INF/manifest.xml", &streams[4].Xml()}});
    }
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw WriteError("the output refused the document; check that the disk or device is not full and accepts writing");
}

}  // namespace pfshost
