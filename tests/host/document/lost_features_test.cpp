// What a format loses, learnt in the one pass that converts a document,
// is what a reading of the whole document into the model finds: over
// random documents of every kind, every format and the options that
// change the answer.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "pfshost/convert.h"
#include "host/document/lost_features.h"
#include "support/documents.h"
#include "support/randombody.h"

namespace {

using pfshost::Format;

// The fixed seed gives the same documents in every run, so a failing index can be found again.
// Twelve rounds of five document types and two First Choice versions make 84 documents.
std::vector<pfstest::Bytes> Documents() {
    std::vector<pfstest::Bytes> docs;
    pfstest::Random rng(12);
    const std::array<std::string, 4> hf = {"Top", "", "Bottom", ""}, none = {};
    for (int round = 0; round < 12; ++round) {
        for (int docType = 1; docType <= 5; ++docType) {
            // Even rounds carry the header and footer text and odd rounds none, so both kinds of
            // document are compared.
            docs.push_back(pfstest::WriteDocument(docType, pfstest::RandomBody(rng, 600, true), round % 2 ? none : hf));
        }
        for (char version : {'2', '3'}) {
            docs.push_back(
                pfstest::FirstChoiceDocument(version, pfstest::RandomBody(rng, 600, true), round % 2 ? none : hf));
        }
    }
    return docs;
}

// Converts each document, reads it again into a model with the same options, and compares the
// losses found on the two ways. With 84 documents, three option sets and four formats that is 1008
// comparisons at most.
TEST(LostFeatures, OnePassFindsWhatTheWholeModelShows) {
    struct Options {
        const char* what;
        bool headers, commands;
        int width;
    };
    const Options variants[] = {
        {"defaults", true, true, 0},
        {"--no-headers --no-commands", false, false, 0},
        {"-w 60", true, true, 60},
    };
    const Format formats[] = {Format::Text, Format::Markdown, Format::Html, Format::Json};
    const std::vector<pfstest::Bytes> docs = Documents();
    std::size_t losing = 0;
    for (std::size_t i = 0; i < docs.size(); ++i) {
        for (const Options& v : variants) {
            for (Format format : formats) {
                SCOPED_TRACE("document " + std::to_string(i) + ", " + v.what + ", " +
                             std::string(pfshost::FormatName(format)));
                pfshost::ConvertOptions o;
                o.format = format;
                o.headers = v.headers;
                o.commands = v.commands;
                o.width = v.width;
                std::ostringstream out;
                const pfshost::ConvertResult converted = pfshost::ConvertBytes(docs[i], "doc.pfs", out, o);
                pfshost::Document model;
                const pfshost::ConvertResult read = pfshost::ReadDocument(docs[i], "doc.pfs", o, model);
                ASSERT_EQ(converted.status, read.status);
                // Both ways must agree on a failure as well, which the line above checks. After
                // one there is no complete model to compare with.
                if (!read.Ok()) continue;
                EXPECT_EQ(converted.lost, pfshost::LostFeatures(model, format, o));
                if (!converted.lost.empty()) ++losing;
            }
        }
    }
    // Two empty lists are equal too, so without a single loss the comparisons above would prove
    // nothing.
    EXPECT_GT(losing, 0u) << "the documents use no feature any format loses";
}

}  // namespace
