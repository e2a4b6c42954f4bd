// Characters come as DOS code page bytes and leave as UTF-8.
#include <gtest/gtest.h>

#include "host/vocabulary/charset.h"

namespace {

struct Case {
    const char* codePage;
    std::uint16_t ch;
    const char* utf8;
};

TEST(CodePage, DecodesToUtf8) {
    const Case cases[] = {
        {"CP437", 0x41, "A"},
        {"CP437", 0x82, "\u00E9"},        // e acute
        {"CP437", 0x9B, "\u00A2"},        // cent sign
        {"CP437", 0xB3, "\u2502"},        // box drawing
        {"CP437", 0xE1, "\u00DF"},        // sharp s
        {"CP437", 0xF8, "\u00B0"},        // degree sign
        {"CP437", 0xFF, "\u00A0"},        // no-break space
        {"CP437", 0x00, " "},
        {"CP437", 0x01, "\u263A"},        // what DOS showed for the control bytes
        {"CP437", 0x0D, "\u266A"},
        {"CP437", 0x7F, "\u2302"},
        {"CP437", 0xFFFF, "\uFFFD"},      // never a byte
        {"CP850", 0x9B, "\u00F8"},        // o slash, where 437 has the cent sign
        {"CP850", 0x01, "\u263A"},
        {"CP866", 0x80, "\u0410"},        // Cyrillic A
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.codePage) + " " + std::to_string(c.ch));
        pfshost::CodePage cp;
        std::string error;
        ASSERT_TRUE(cp.Open(c.codePage, error)) << error;
        EXPECT_EQ(cp.Utf8(c.ch), c.utf8);
    }
}

TEST(CodePage, AcceptsTheUsualSpellings) {
    const std::pair<const char*, const char*> cases[] = {
        {"CP437", "CP437"}, {"cp850", "CP850"}, {"IBM852", "CP852"}, {"865", "CP865"},
        {"cp-866", "CP866"}, {"DOS437", "CP437"}, {"latin1", ""}, {"UTF-8", ""}, {"", ""}, {"CP1252", ""},
    };
    for (const auto& [name, canonical] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(pfshost::CanonicalCodePage(name), canonical);
        pfshost::CodePage cp;
        std::string error;
        EXPECT_EQ(cp.Open(name, error), *canonical != '\0');
        if (*canonical == '\0') {
            EXPECT_NE(error.find("--list-encodings"), std::string::npos) << error;
        }
    }
}

TEST(CodePage, ListsOnlyWhatCanBeOpened) {
    const auto names = pfshost::DosCodePages();
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.front(), "CP437");
    for (const std::string& n : names) {
        pfshost::CodePage cp;
        std::string error;
        EXPECT_TRUE(cp.Open(n, error)) << n << ": " << error;
    }
}

}  // namespace
