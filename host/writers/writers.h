// The streaming writers: plain text, Markdown and HTML take paragraphs one
// at a time (only the footer lines, which the module sends before the body,
// are held until the end); the JSON trace takes the events themselves.
#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

#include "host/document/assembler.h"
#include "pfshost/options.h"
#include "host/driver/events.h"

namespace pfshost {

std::unique_ptr<ParagraphSink> MakeTextWriter(std::ostream& out, const ConvertOptions& options);
std::unique_ptr<ParagraphSink> MakeMarkdownWriter(std::ostream& out, const ConvertOptions& options);
// The page's head says where it came from, which only the whole reading
// tells (whether the document looks truncated, its digest): the writer
// holds the page back and writes it at End, from End's facts; when it
// cannot hold it all it writes nothing and asks for a second reading
// (WantsSecondReading).  headFromBegin: Begin's facts are complete (that
// second reading), and the page is written as the paragraphs come.
std::unique_ptr<ParagraphSink> MakeHtmlWriter(std::ostream& out, const ConvertOptions& options,
                                              bool headFromBegin);
std::unique_ptr<ParagraphSink> MakeHtmlWriter(std::ostream& out, const ConvertOptions& options);

// JSON Lines: an opening record, one record per callback, a closing record.
class JsonTraceWriter final : public EventSink {
public:
    // facts: what is known before reading; the opening record is written
    // when the stream opens.  origin: where the document lay inside an
    // image or archive, which the opening record then names.
    // digestInPlace: the input's digest is taken in this reading; the
    // opening record holds its place and Close writes it there (out can
    // be written again in place, output/in_place.h).
    JsonTraceWriter(std::ostream& out, const CodePage& codePage, const DocumentFacts& facts,
                    std::optional<SourceOrigin> origin = std::nullopt, bool digestInPlace = false);

    void Opened(const FilterInfo& info) override { Open(facts_, info); }
    void Open(const DocumentFacts& facts, const FilterInfo& info);
    void Close(const DocumentFacts& facts, const std::vector<std::string>& warnings);

    PFSHOST_EVENT_OVERRIDES

private:
    // Records are gathered in buf_ and written to out_ in large pieces.
    void Origin(const SourceOrigin& origin);
    void Count(int id);
    void Num(std::int64_t v);
    void Field(const char* name, std::int64_t v);
    void End();
    void Flush();
    void WriteCharAttr(std::uint16_t attr, std::uint16_t state);
    void FillDigest(const std::string& sha256);

    std::ostream& out_;
    const CodePage& codePage_;
    const DocumentFacts& facts_;
    const std::optional<SourceOrigin> origin_;
    const bool digestInPlace_;
    std::int64_t digestAt_ = -1;   // where the digest's place begins in out_
    std::string buf_;
    std::array<std::string, 256> charRecord_;       // whole SoPutChar records
    std::array<std::string, 256> typedCharRecord_;  // whole SoPutTypedChar records of class 7
    static constexpr std::uint16_t kAttrRecords = 16;
    std::string attrRecord_[kAttrRecords][2];        // whole SoPutCharAttr records, state 0 and 1
    std::uint64_t counts_[SO_ID_COUNT + 1] = {};
    std::uint64_t total_ = 0;
};

// HTML text with & < > " escaped.
std::string HtmlEscape(std::string_view utf8);

}  // namespace pfshost
