// Identification maps a file's bytes to one of the seven kinds (and so to
// the type id VwStreamOpen gets), or to none.
#include <gtest/gtest.h>

#include "pfshost/convert.h"
#include "support/docbuilder.h"
#include "support/documents.h"

namespace {

using pfstest::Bytes;

// The body is the same for each type, so these documents differ only in what the builder writes
// for docType.
Bytes WriteFamily(int docType) { return pfstest::WriteDocument(docType, pfstest::B("Hi\r\x0e")); }

Bytes FirstChoice(char version) { return pfstest::FirstChoiceDocument(version, pfstest::B("Hi\x0c\x0e")); }

// Works on its own copy, so the document passed in stays as it was. Text that ends past the last
// byte grows the copy, with zeros in the gap: Poke(Bytes(641, 0), 641, "WRD PC") gives 647 bytes,
// which still has no byte 649.
Bytes Poke(Bytes b, std::size_t at, std::string_view text) {
    if (b.size() < at + text.size()) b.resize(at + text.size(), 0);
    for (std::size_t i = 0; i < text.size(); ++i) b[at + i] = static_cast<std::uint8_t>(text[i]);
    return b;
}

// Shared by the two tables below; the refusal test reads just what and bytes, so its rows fill
// typeId and name with 0 and "".
struct Case {
    const char* what;
    Bytes bytes;
    int typeId;   // 0: not one of the kinds
    const char* name;
};

TEST(Identify, TellsTheSevenKindsApart) {
    // Pokes at 641 replace the six signature characters and pokes at 649 the version byte. TYPE 2
    // over DocType 1 keeps that document's version byte and is expected as 1012; with "2" at 649
    // it becomes 1013. GERBILDOC at 9 fills bytes 9 to 17, so that file is 18 bytes long and has
    // no byte 18 to read.
    const Case cases[] = {
        {"DocType 1", WriteFamily(1), 1012, "PFS: WRITE A"},
        {"DocType 2", WriteFamily(2), 1013, "PFS: WRITE B"},
        {"DocType 3", WriteFamily(3), 1016, "IBM Writing Assistant"},
        {"DocType 4", WriteFamily(4), 1014, "Professional Write 1"},
        {"DocType 5", WriteFamily(5), 1015, "Professional Write 2"},
        {"First Choice version 2", FirstChoice('2'), 1017, "PFS: First Choice 2.0"},
        {"First Choice version 3", FirstChoice('3'), 1058, "PFS: First Choice 3.0"},
        {"First Choice version 1 reads as 2.0", FirstChoice('1'), 1017, "PFS: First Choice 2.0"},
        {"TYPE 2 with version 1", Poke(WriteFamily(1), 641, "TYPE 2"), 1012, "PFS: WRITE A"},
        {"TYPE 2 with version 2", Poke(Poke(WriteFamily(1), 641, "TYPE 2"), 649, "2"), 1013, "PFS: WRITE B"},
        {"First Choice signature wins over a Write one", Poke(FirstChoice('3'), 641, "IBM   "), 1058,
         "PFS: First Choice 3.0"},
        {"GERBILDOC with the file ending before byte 18", Poke(Bytes(9, 0), 9, "GERBILDOC"), 1017,
         "PFS: First Choice 2.0"},
        {"TYPE 3 whatever the version byte", Poke(WriteFamily(4), 649, "x"), 1014, "Professional Write 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto id = pfshost::IdentifyBytes(c.bytes);
        // Has to be an ASSERT: the lines after it dereference id, which is undefined for an empty
        // optional.
        ASSERT_TRUE(id.has_value());
        EXPECT_EQ(id->typeId, c.typeId);
        EXPECT_EQ(id->kindName, c.name);
    }
}

TEST(Identify, RefusesWhatIsNoneOfThem) {
    // The text file's 2000 bytes reach well past 649, so it is refused for its content and not for
    // its length.
    const Case cases[] = {
        {"empty", Bytes{}, 0, ""},
        {"shorter than the signature", pfstest::B("GERBIL"), 0, ""},
        {"text file", Bytes(2000, 'a'), 0, ""},
        {"WRD PC with version 3", Poke(WriteFamily(1), 649, "3"), 0, ""},
        {"WRD PC cut before the version byte", Poke(Bytes(641, 0), 641, "WRD PC"), 0, ""},
        {"lower-case ibm", Poke(WriteFamily(3), 641, "ibm   "), 0, ""},
        {"IBM with two spaces", Poke(WriteFamily(3), 641, "IBM  x"), 0, ""},
        {"gerbildoc in lower case", Poke(FirstChoice('2'), 9, "gerbildoc"), 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(pfshost::IdentifyBytes(c.bytes).has_value());
    }
}

// A Write-family document whose header is all there is of it, cut at
// length: its tab slots ordinary and decimal.
Bytes CutWriteDocument(int docType, std::size_t length) {
    // The whole document is built first and then cut, so the bytes left are those a complete file
    // would have. The empty slot {0, 0} stands between filled ones, so a gap in the tab slots has
    // to be accepted too.
    pfstest::WriteDoc d;
    d.docType = docType;
    d.tabSlots = {{15, 20}, {16, 30}, {0, 0}, {15, 40}};
    d.body = pfstest::B("Hi\r\x0e");
    return pfstest::Truncate(d.Build(), length);
}

// Unlike Poke this never grows the copy: at() throws when the offset lies past the end.
Bytes With(Bytes b, std::size_t at, std::uint8_t value) {
    b.at(at) = value;
    return b;
}

// A file that ends within the Write family's header may be such a
// document cut short, when what it holds of the header has that header's
// shape; other short files, and files past the header, are just no
// document.
TEST(Identify, TellsAWriteDocumentCutShortFromOtherFiles) {
    for (int docType = 1; docType <= 5; ++docType) {
        // 14 bytes are the fewest that hold both margin words, at 10 to 11 and 12 to 13. 646 bytes
        // end one short of the whole signature, which takes 641 to 646.
        for (const std::size_t length : {std::size_t{14}, std::size_t{171}, std::size_t{400}, std::size_t{646}}) {
            SCOPED_TRACE("DocType " + std::to_string(docType) + " cut at " + std::to_string(length));
            const Bytes cut = CutWriteDocument(docType, length);
            ASSERT_FALSE(pfshost::IdentifyBytes(cut).has_value());
            EXPECT_TRUE(pfshost::LooksCutShort(cut));
        }
    }
    struct Short {
        const char* what;
        Bytes bytes;
        bool cut;
    };
    // 648 bytes hold the signature whole but not byte 649, so there a wrong signature is enough to
    // rule the file out. Offset 16 + 2 * 3 = 22 falls in the slot with index 3, at two bytes a
    // slot. The First Choice file cut at 17 lacks the last letter of GERBILDOC.
    const Short cases[] = {
        {"WRD PC cut before its version byte", CutWriteDocument(1, 648), true},
        {"TYPE 2 cut before its version byte", Poke(CutWriteDocument(1, 649), 641, "TYPE 2"), true},
        {"too short to show its margins", CutWriteDocument(1, 13), false},
        {"another signature, whole", Poke(CutWriteDocument(1, 648), 641, "TYPE 9"), false},
        {"past the version byte", Poke(CutWriteDocument(1, 700), 641, "TYPE 9"), false},
        {"left margin word 0", With(CutWriteDocument(1, 600), 10, 0), false},
        {"right margin at the left one", With(CutWriteDocument(1, 600), 12, 11), false},
        {"right margin past 255 columns", With(CutWriteDocument(1, 600), 13, 1), false},
        {"a tab slot of another kind", With(CutWriteDocument(1, 600), 16 + 2 * 3, 17), false},
        {"zeros", Bytes(600, 0), false},
        {"text", Bytes(600, 'a'), false},
        {"First Choice cut before its version byte", pfstest::Truncate(FirstChoice('2'), 17), false},
    };
    for (const Short& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(pfshost::IdentifyBytes(c.bytes).has_value());
        EXPECT_EQ(pfshost::LooksCutShort(c.bytes), c.cut);
    }
}

// The refusal names the file; one cut short says so, with its length and
// what to do.
TEST(Identify, SaysWhenARefusedFileMayBeCutShort) {
    const std::string cut = pfshost::UnidentifiedMessage("letter.pfs", CutWriteDocument(2, 600));
    // rfind with position 0 can match at the start alone, so this asks whether the message begins
    // with the text.
    EXPECT_EQ(cut.rfind("letter.pfs is not a whole document", 0), 0u) << cut;
    for (const char* says : {"ends after 600 bytes", "may have been cut short", "copy it again from the original"})
        EXPECT_NE(cut.find(says), std::string::npos) << cut;
    // Has the same 600 bytes of length as the cut document above, so the two messages must differ
    // by what the bytes hold.
    const std::string other = pfshost::UnidentifiedMessage("notes.txt", Bytes(600, 'a'));
    EXPECT_EQ(other.rfind("notes.txt is not a PFS:Write", 0), 0u) << other;
    EXPECT_EQ(other.find("cut short"), std::string::npos) << other;
}

}  // namespace
