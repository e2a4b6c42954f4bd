/*
 * Plays a document into a librevenge text interface as a balanced sequence of open, insert and
 * close calls. ReplayDocument opens the document and page and feeds header, body and footer
 * through one PieceLayout, which calls back a Replay visitor for paragraphs and runs. Replay in
 * turn hands text to SplitText, which calls it back with the pieces to insert.
 */
#include "revenge_replay.h"

#include <librevenge/librevenge.h>

#include <string>

#include "odf_styles.h"

namespace pfshost {

namespace {

using librevenge::RVNGPropertyList;
using librevenge::RVNGPropertyListVector;
using librevenge::RVNGString;

void Insert(RVNGPropertyList& list, const std::vector<Property>& props) {
    for (const Property& p : props) list.insert(p.name, p.value.c_str());
}

// Both interfaces are met by one object: the layout sees the public Visitor side, while the
// private TextPieces side is reachable only from Add, which passes *this to SplitText.
class Replay final : public PieceLayout::Visitor, private TextPieces {
public:
    Replay(librevenge::RVNGTextInterface& out, PageGeometry page, bool commands)
        : out_(out), page_(page), commands_(commands) {}

    void Open(const ParagraphStyle& style) override {
        const ParagraphProperties props = PropertiesOf(style, page_);
        RVNGPropertyList list;
        Insert(list, props.properties);
        RVNGPropertyListVector stops;
        for (const TabStopProperties& tab : props.tabs) {
            RVNGPropertyList stop;
            stop.insert("style:position", tab.position.c_str());
            stop.insert("style:type", tab.type);
            if (!tab.alignChar.empty()) stop.insert("style:char", tab.alignChar.c_str());
            stops.append(stop);
        }
        // The stops go in as one nested list, and a paragraph without any gets no such property at
        // all.
        if (stops.count() > 0) list.insert("style:tab-stops", stops);
        out_.openParagraph(list);
        // The flag belongs to the paragraph, not the run: it starts true here, a tab run turns it
        // false, and text runs pass it to SplitText.
        leadingSpace_ = true;
    }

    void Add(const Run& run) override {
        SpanStyle span;
        // This test comes before openSpan, so a run that SpanOf declines leaves no empty span
        // behind.
        if (!SpanOf(run, commands_, span)) return;
        RVNGPropertyList spanProps;
        Insert(spanProps, PropertiesOf(span));
        out_.openSpan(spanProps);
        if (run.kind == RunKind::Tab) {
            out_.insertTab();
            leadingSpace_ = false;
        } else {
            SplitText(XmlSafe(run.text), leadingSpace_, *this);
        }
        out_.closeSpan();
    }

    void Close() override { out_.closeParagraph(); }

private:
    // The view need not end in a NUL, so it is copied to a std::string before c_str() is taken.
    void Chars(std::string_view text) override { out_.insertText(RVNGString(std::string(text).c_str())); }
    void Spaces(std::size_t count) override {
        for (std::size_t i = 0; i < count; ++i) out_.insertSpace();
    }
    void Tab() override { out_.insertTab(); }
    void LineBreak() override { out_.insertLineBreak(); }

    librevenge::RVNGTextInterface& out_;
    PageGeometry page_;
    bool commands_;
    bool leadingSpace_ = true;
};

}  // namespace

void ReplayDocument(librevenge::RVNGTextInterface& out, const Document& doc, const ConvertOptions& options,
                    const RVNGPropertyList& metadata) {
    out.startDocument(RVNGPropertyList());
    out.setDocumentMetaData(metadata);
    const PageGeometry page = PageFor(doc.facts);
    RVNGPropertyList pageProps;
    Insert(pageProps, PageProperties(page));
    // Left to right is every reader's default, and an EPUB style sheet may
    // not say "direction", which the writing mode becomes.
    pageProps.remove("style:writing-mode");
    out.openPageSpan(pageProps);
    Replay replay(out, page, options.commands);
    PieceLayout layout(options.commands);
    if (options.headers) layout.Block(doc.header, true, replay);
    for (const Paragraph& para : doc.body) layout.Body(para, replay);
    // Finish follows the last body paragraph and precedes the footer, so that whatever the layout
    // still has to emit for the body lands ahead of the footer lines.
    layout.Finish(replay);
    if (options.headers) layout.Block(doc.footer, false, replay);
    out.closePageSpan();
    out.endDocument();
}

}  // namespace pfshost
