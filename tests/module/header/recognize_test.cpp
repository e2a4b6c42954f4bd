/*
 * Builds small files in memory with signature text at fixed offsets and checks how RecognizeFormat
 * classifies them. Each row goes through Direct, which supplies the file and the ProcData; the
 * test then compares the return value, docType and fcVersion, and for a recognised file the stream
 * position as well. The rows also fix an order: the text at 9 takes precedence over the one at
 * 641, while the byte at 18 sets fcVersion whichever way the rest turns out.
 */
#include <gtest/gtest.h>

#include "facts.h"
#include "header/recognize.h"

namespace {

using headertest::Direct;
using headertest::Poke;
using pfstest::B;
using pfstest::Bytes;

// A file of n zero bytes with a text at an offset.
Bytes At(std::size_t at, std::string_view text, std::size_t size = 1024) {
    return Poke(Bytes(size, 0), at, B(text));
}

// GERBILDOC takes bytes 9 to 17, so the version byte follows directly at 18.
Bytes FirstChoice(std::string_view versionByte, std::size_t size = 512) {
    return Poke(At(9, "GERBILDOC", size), 18, B(versionByte));
}

// A six-character signature takes bytes 641 to 646, 647 and 648 stay zero, and the version goes to
// 649. With an empty version, 649 keeps its zero, or lies past the end when size is 649 or less.
Bytes Write(std::string_view signature, std::string_view version = "", std::size_t size = 1024) {
    return Poke(At(641, signature, size), 649, B(version));
}

struct Case {
    const char* what;
    Bytes bytes;
    int docType;  // 0: not recognised
    int fcVersion;
};

TEST(RecognizeFormat, SignaturesAndVersions) {
    // WRD PC and TYPE 2 give docType 1 or 2 by the digit at 649; IBM gives 3, TYPE 3 gives 4, TYPE
    // 4 gives 5 and First Choice 6, none of which depend on that digit.
    const Case cases[] = {
        {"empty file", {}, 0, 2},
        {"shorter than 18 bytes", At(9, "GERBILDO", 17), 0, 2},
        {"First Choice version 3", FirstChoice("3"), 6, 3},
        {"First Choice version 2", FirstChoice("2"), 6, 2},
        {"First Choice other version byte", FirstChoice("4"), 6, 2},
        {"First Choice no byte at 18", At(9, "GERBILDOC", 18), 6, 2},
        {"First Choice signature in lower case", Poke(At(9, "gerbildoc", 512), 18, B("3")), 0, 3},
        {"First Choice wins over IBM", Poke(FirstChoice("2", 1024), 641, B("IBM   ")), 6, 2},
        {"WRD PC version 1", Write("WRD PC", "1"), 1, 2},
        {"WRD PC version 2", Write("WRD PC", "2"), 2, 2},
        {"WRD PC version 3 refused", Write("WRD PC", "3"), 0, 2},
        {"WRD PC version byte past the end", Write("WRD PC", "", 649), 0, 2},
        {"WRD PC version byte 0xFF", Poke(Write("WRD PC"), 649, {0xFF}), 0, 2},
        {"TYPE 2 version 1", Write("TYPE 2", "1"), 1, 2},
        {"TYPE 2 version 2", Write("TYPE 2", "2"), 2, 2},
        {"TYPE 2 version 0 refused", Write("TYPE 2", "0"), 0, 2},
        {"IBM and three spaces", Write("IBM   "), 3, 2},
        {"IBM whatever the version byte", Write("IBM   ", "9"), 3, 2},
        {"IBM in lower case", Write("ibm   "), 0, 2},
        {"IBM and two spaces", Write("IBM  x"), 0, 2},
        {"IBM and two spaces then zero", Write("IBM  "), 0, 2},
        {"IBM and three spaces ending the file", Write("IBM   ", "", 647), 3, 2},
        {"IBM and two spaces ending the file", Write("IBM  ", "", 646), 0, 2},
        {"TYPE 3 whatever stands at 649", Write("TYPE 3", "3"), 4, 2},
        {"TYPE 4", Write("TYPE 4", "x"), 5, 2},
        {"TYPE 5 unknown", Write("TYPE 5", "1"), 0, 2},
        {"type 3 in lower case", Write("type 3"), 0, 2},
        {"TYPE3 without its space", Write("TYPE3 "), 0, 2},
        {"signature cut short by the end", Write("WRD P", "", 646), 0, 2},
        {"Write document with 3 at 18", Poke(Write("WRD PC", "1"), 18, B("3")), 1, 3},
        {"refused document with 3 at 18", At(18, "3"), 0, 3},
        {"signature at the wrong offset", At(640, "WRD PC1"), 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Direct d(c.bytes);
        EXPECT_EQ(pfs::RecognizeFormat(d.file(), d.proc()), c.docType != 0);
        EXPECT_EQ(d.proc()->doc.docType, c.docType);
        // Compared for refused files too: a 3 at offset 18 gives fcVersion 3 even where docType
        // stays 0.
        EXPECT_EQ(d.proc()->doc.fcVersion, c.fcVersion);
        if (c.docType != 0) {
            // Recognised: the next byte read is the file's first.
            EXPECT_EQ(pfs::TellBufferedFile(d.file()), 0u);
            EXPECT_EQ(pfs::GetByte(d.file()), c.bytes[0]);
        }
    }
}

TEST(RecognizeFormat, ChangesNothingElseInTheRecord) {
    // TYPE 3 is accepted, so the call runs its successful path; the non-zero values set next would
    // reveal a reset of the record.
    Direct d(Write("TYPE 3"));
    d.proc()->save.leftMargin = 33;
    d.proc()->save.tabCount = 4;
    d.proc()->doc.headerAlign = 2;
    ASSERT_TRUE(pfs::RecognizeFormat(d.file(), d.proc()));
    EXPECT_EQ(d.proc()->save.leftMargin, 33);
    EXPECT_EQ(d.proc()->save.tabCount, 4);
    EXPECT_EQ(d.proc()->doc.headerAlign, 2);
}

}  // namespace
