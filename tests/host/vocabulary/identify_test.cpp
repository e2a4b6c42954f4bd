// Identification maps a file's bytes to one of the seven kinds (and so to
// the type id VwStreamOpen gets), or to none.
#include <gtest/gtest.h>

#include "pfshost/convert.h"
#include "support/documents.h"

namespace {

using pfstest::Bytes;

Bytes WriteFamily(int docType) { return pfstest::WriteDocument(docType, pfstest::B("Hi\r\x0e")); }

Bytes FirstChoice(char version) { return pfstest::FirstChoiceDocument(version, pfstest::B("Hi\x0c\x0e")); }

Bytes Poke(Bytes b, std::size_t at, std::string_view text) {
    if (b.size() < at + text.size()) b.resize(at + text.size(), 0);
    for (std::size_t i = 0; i < text.size(); ++i) b[at + i] = static_cast<std::uint8_t>(text[i]);
    return b;
}

struct Case {
    const char* what;
    Bytes bytes;
    int typeId;   // 0: not one of the kinds
    const char* name;
};

TEST(Identify, TellsTheSevenKindsApart) {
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
        ASSERT_TRUE(id.has_value());
        EXPECT_EQ(id->typeId, c.typeId);
        EXPECT_EQ(id->kindName, c.name);
    }
}

TEST(Identify, RefusesWhatIsNoneOfThem) {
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

}  // namespace
