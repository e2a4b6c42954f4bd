// Writes the documents that the command-line tests convert into a folder:
// one of each kind, a document whose header, footer, attributes and page
// break are known word for word, documents with the markers of the
// misbehaving module, and files that are no documents.
//
//   pfs_make_test_documents DIR
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "support/docbuilder.h"

namespace {

using pfstest::Bytes;
using pfstest::operator+;

// Characters of the Write family carrying attribute bits (1 underline,
// 2 bold, 4 italic).
Bytes WithAttr(const std::string& text, std::uint8_t bits) {
    Bytes out;
    for (char c : text) {
        out.push_back(static_cast<std::uint8_t>(static_cast<std::uint8_t>(c) | 0x80));
        out.push_back(bits);
    }
    return out;
}

bool Put(const std::filesystem::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
        std::cerr << "pfs_make_test_documents: cannot write " << path << "\n";
        return false;
    }
    return true;
}

pfstest::WriteDoc Write(int docType) {
    pfstest::WriteDoc doc;
    doc.docType = docType;
    doc.hfText = {"Quarterly report", "", "Page footer", ""};
    doc.headerAlignWord = 0;   // centred
    doc.footerAlignWord = 2;   // right
    doc.tabSlots = {{15, 20}, {16, 30}};   // an ordinary and a decimal stop
    doc.body = pfstest::SampleWriteBody(docType, 2500);
    return doc;
}

pfstest::FirstChoiceDoc FirstChoice(char version) {
    pfstest::FirstChoiceDoc doc;
    doc.version = version;
    doc.hfText = {"Minutes of the meeting", "", "Confidential", ""};
    doc.headerAlign = 'C';
    doc.footerAlign = 'R';
    doc.tabColumns = {20, 30};
    doc.body = pfstest::SampleFirstChoiceBody(version, 2500);
    return doc;
}

// Every word of it is known: a centred header, a right-aligned footer, one
// word of each attribute, a page break between two paragraphs. (DocType 2:
// type 1 keeps no alignment words.)
Bytes Styled() {
    pfstest::WriteDoc doc;
    doc.docType = 2;
    doc.hfText = {"CENTRED HEADER", "", "RIGHT FOOTER", ""};
    doc.headerAlignWord = 0;
    doc.footerAlignWord = 2;
    doc.body = pfstest::B("\rPlain ") + WithAttr("Boldword", 0x02) + pfstest::B(" ") +
               WithAttr("Italicword", 0x04) + pfstest::B(" ") + WithAttr("Underword", 0x01) +
               pfstest::B(" end of page one.\r\r*NEW PAGE*\r\rSecond page text.\r") + Bytes{0x0E};
    return doc.Build();
}

Bytes Marked(const char* marker) {
    pfstest::WriteDoc doc;
    doc.docType = 1;
    doc.body = pfstest::B(std::string("\rThis document holds the marker ") + marker + ".\r") + Bytes{0x0E};
    return doc.Build();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: pfs_make_test_documents DIR\n";
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    bool ok = true;
    ok &= Put(dir / "write-a.doc", Write(1).Build());
    ok &= Put(dir / "write-b.doc", Write(2).Build());
    ok &= Put(dir / "ibm.doc", Write(3).Build());
    ok &= Put(dir / "prowrite-1.doc", Write(4).Build());
    ok &= Put(dir / "prowrite-2.doc", Write(5).Build());
    ok &= Put(dir / "first-choice-2.doc", FirstChoice('2').Build());
    ok &= Put(dir / "first-choice-3.doc", FirstChoice('3').Build());
    ok &= Put(dir / "styled.doc", Styled());
    ok &= Put(dir / "hang.doc", Marked("HANG!"));
    ok &= Put(dir / "crash.doc", Marked("CRASH!"));
    ok &= Put(dir / "memory.doc", Marked("MEMORY!"));
    ok &= Put(dir / "hoard.doc", Marked("HOARD!"));
    ok &= Put(dir / "truncated.doc", pfstest::Truncate(Write(1).Build(), 1500));
    ok &= Put(dir / "notes.txt", pfstest::B("Not a document, only some notes.\n"));
    ok &= Put(dir / "empty.doc", Bytes{});
    return ok ? 0 : 1;
}
