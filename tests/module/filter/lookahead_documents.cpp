#include "lookahead_documents.h"

#include "pfsfilter/pfsfilter.h"
#include "support/robust/pathological.h"

namespace module_filter {
namespace {

using pfstest::Bytes;

Bytes Text(const char* text) { return Bytes(text, text + std::char_traits<char>::length(text)); }

Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct Family {
    const char* name;
    std::int16_t typeId;
    const robust::Variant* variant;
    Bytes opening;   // what opens the body so that the text stands inside a line
    Bytes lineEnd;
};

const Family& Ibm() {
    static const Family f{"ibm", VW_TYPE_IBM_WRITING_ASSISTANT, robust::FindVariant("ibm"), {0x0D}, {0x0D}};
    return f;
}
const Family& FirstChoice2() {
    static const Family f{"firstchoice2", VW_TYPE_FIRST_CHOICE_2, robust::FindVariant("firstchoice2"), {},
                          {0x0C}};
    return f;
}

// A realistic body whose first word is `shift` bytes longer, so that over
// the shifts every line end of the first windows falls at every distance
// from the window's end.
Bytes ShiftedSample(const Family& f, std::size_t shift) {
    Bytes body = f.variant->docType == 6 ? pfstest::SampleFirstChoiceBody('2', 2600)
                                         : pfstest::SampleWriteBody(3, 2600);
    const std::size_t at = f.opening.size();
    body.insert(body.begin() + static_cast<std::ptrdiff_t>(at), shift, 'x');
    return body;
}

// Lines of one word of every length from 30 to 79 characters, each followed
// on the next line by the word under test, then a short word and another
// line end: the word wraps the line before it or not as the room left
// decides.  `shift` bytes before the first line move every line end
// against the window's end.
Bytes LinesBefore(const Family& f, const Bytes& word, std::size_t shift) {
    Bytes body = f.opening + Bytes(shift, 'y') + f.lineEnd;
    for (std::size_t k = 30; k < 80; ++k) {
        body = body + Bytes(k, 'a') + f.lineEnd + word + Text(" end") + f.lineEnd;
    }
    return body + Bytes{0x0E};
}

struct Word {
    const char* name;
    Bytes bytes;
};

// DocType 3: characters 0x80-0xBF (one byte in the reader, two in the
// lookahead) first, inside, before a line end; attributed characters
// 0xC0 and above (two bytes in both), one with a line end's value as its
// attribute byte.
std::vector<Word> IbmWords() {
    return {
        {"high-first", Bytes{0x85} + Text("bcdefgh")},
        {"high-inside", Text("abc") + Bytes{0x9A} + Text("defgh")},
        {"high-over-line-end", Text("ab") + Bytes{0x85, 0x0D, 0x85, 0x0D} + Text("cdef")},
        {"high-at-end", Text("abcdefg") + Bytes{0xBF}},
        {"attributed", Bytes{0xC1, 0x01, 0xC2, 0x02} + Text("cdefgh")},
        {"attributed-line-end", Text("ab") + Bytes{0xC1, 0x0D} + Text("cdefgh")},
        {"plain", Text("abcdefghij")},
    };
}

// First Choice 2.0: prefixes whose attribute byte has 0x40 with a second
// byte without it (three bytes in both readings) and with it (three in the
// reader, more in the lookahead), one whose second byte is a line end.
std::vector<Word> FirstChoice2Words() {
    return {
        {"second-byte", Bytes{0xC1, 0x41, 0x02} + Text("bcdefgh")},
        {"second-with-0x40-first", Bytes{0xC1, 0x41, 0x42} + Text("bcdefgh")},
        {"second-with-0x40-inside", Text("abc") + Bytes{0xC1, 0x41, 0x44, 0x45} + Text("defgh")},
        {"second-with-0x40-over-line-end", Text("ab") + Bytes{0xC1, 0x41, 0x42, 0x0C, 0x43} + Text("cdef")},
        {"second-is-line-end", Text("ab") + Bytes{0xC1, 0x41, 0x0C} + Text("cdefgh")},
        {"attributed", Bytes{0xC1, 0x01, 0xC2, 0x02} + Text("cdefgh")},
        {"plain", Text("abcdefghij")},
    };
}

void AddFamily(const Family& f, const std::vector<Word>& words, std::vector<LookaheadDoc>& docs) {
    for (std::size_t shift = 0; shift < 80; shift += 3) {
        const std::string tail = std::string(f.name) + "-" + std::to_string(shift);
        docs.push_back({"window-end/" + tail,
                        robust::MakeDocument(*f.variant, ShiftedSample(f, shift), false, shift % 2 == 1),
                        f.typeId});
    }
    for (const Word& w : words) {
        for (std::size_t shift : {0u, 1u, 2u, 7u}) {
            docs.push_back({std::string("parting/") + f.name + "-" + w.name + "-" + std::to_string(shift),
                            robust::MakeDocument(*f.variant, LinesBefore(f, w.bytes, shift)), f.typeId});
        }
    }
}

}  // namespace

std::vector<LookaheadDoc> LookaheadDocuments() {
    std::vector<LookaheadDoc> docs;
    AddFamily(Ibm(), IbmWords(), docs);
    AddFamily(FirstChoice2(), FirstChoice2Words(), docs);
    return docs;
}

}  // namespace module_filter
