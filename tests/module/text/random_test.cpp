// Bodies of random bytes (support/randombody.h): every reader ends every
// one of them with the end of the document, whether the host stops at every
// break or never.
#include <gtest/gtest.h>

#include <string>

#include "body.h"
#include "support/randombody.h"
#include "support/resume.h"
#include "text/fc2text.h"
#include "text/fc3text.h"
#include "text/types45text.h"

namespace text2 {
namespace {

using pfstest::Random;
using pfstest::RandomBody;

TEST(RandomBodies, EveryReaderEndsEveryBody) {
    struct ReaderCase {
        const char* name;
        Reader reader;
    };
    const ReaderCase readers[] = {
        {"types 4 and 5", &pfs::ReadTypes4And5Text},
        {"First Choice 2.0", &pfs::ReadFirstChoice2Text},
        {"First Choice 3.0", &pfs::ReadFirstChoice3Text},
    };
    Random rng(0x7E472u);
    for (const ReaderCase& r : readers) {
        SCOPED_TRACE(r.name);
        for (int n = 0; n < 300; ++n) {
            const Bytes body = RandomBody(rng, rng.Next() % 700, n % 2 == 0);
            for (bool stop : {false, true}) {
                SCOPED_TRACE("body " + std::to_string(n) + (stop ? ", stopping" : ""));
                Body b(body, static_cast<std::int16_t>(rng.Next() % 20),
                       static_cast<std::int16_t>(rng.Next() % 90));
                b.StopAtBreaks(stop);
                const Events events = b.RunToEnd(r.reader, static_cast<int>(body.size()) + 2);
                ASSERT_FALSE(events.empty());
                ASSERT_EQ(events.back(), "Break 2");
            }
        }
    }
}

// Random documents convert the same in one read, in one read per break and
// from every snapshot.  In the type 4/5 bodies 0x03 (double spacing) and
// 0x07 (format records) become 0x01 and a space: the host hears of spacing
// and margins that those set only where the reader sends them, and a read
// starts by sending the defaults again, so a stop would rightly show a
// paragraph without spacing of its own, or a record's margins, elsewhere.
TEST(RandomBodies, EveryDocumentResumes) {
    Random rng(0x5E5u);
    for (int n = 0; n < 120; ++n) {
        const Bytes body = RandomBody(rng, rng.Next() % 300, n % 2 == 0);
        for (char version : {'2', '3'}) {
            SCOPED_TRACE("First Choice " + std::string(1, version) + ", body " + std::to_string(n));
            pfstest::FirstChoiceDoc d;
            d.version = version;
            d.tabColumns = {12, 30};
            if (n % 3 == 0) d.hfText = {"Head", "", "Foot", ""};
            d.body = body;
            pfstest::ExpectResumable(d.Build(), version == '3' ? VW_TYPE_FIRST_CHOICE_3
                                                               : VW_TYPE_FIRST_CHOICE_2,
                                     2000);
        }
        for (int docType : {4, 5}) {
            SCOPED_TRACE("type " + std::to_string(docType) + ", body " + std::to_string(n));
            pfstest::WriteDoc d;
            d.docType = docType;
            if (n % 3 == 1) d.hfText = {"", "Head", "", "Foot"};
            d.body = body;
            for (std::uint8_t& byte : d.body) {
                if (byte == 0x03) byte = 0x01;
                if (byte == 0x07) byte = 0x20;
            }
            pfstest::ExpectResumable(d.Build(), VW_TYPE_PROFESSIONAL_WRITE_1, 2000);
        }
    }
}

}  // namespace
}  // namespace text2
