// Writes the documents that the trace comparison reads: for each of the six
// variants, a realistic document, one cut short, and bodies of random
// bytes weighted towards the bytes the readers act on, with header and
// footer lines and tab stops.
//
//   trace_documents DIR      writes DIR/<variant>-<n>.doc
#include <cstdio>
#include <random>
#include <string>

#include "support/docbuilder.h"

namespace {

using pfstest::Bytes;

// Bytes that mean something to one reader or another, and any byte.
Bytes RandomBody(std::mt19937& rng, std::size_t size) {
    static constexpr std::uint8_t kMeaningful[] = {
        0x01, 0x02, 0x03, 0x07, 0x08, 0x0C, 0x0D, 0x0D, 0x20, 0x20, 0x20, 0x2A,
        0x2A, 0x40, 0x4E, 0x50, 0x80, 0x81, 0xA0, 0xC1, 0xE9, 0xFF, 0x61, 0x62};
    Bytes body;
    for (std::size_t i = 0; i < size; ++i) {
        const std::uint32_t r = rng();
        body.push_back(r % 3 == 0 ? static_cast<std::uint8_t>(r >> 8)
                                  : kMeaningful[(r >> 8) % sizeof kMeaningful]);
    }
    if (rng() % 4 != 0) body.push_back(0x0E);
    return body;
}

bool Write(const std::string& path, const Bytes& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    bool ok = f != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    if (f != nullptr) ok = std::fclose(f) == 0 && ok;
    if (!ok) std::fprintf(stderr, "trace_documents: cannot write %s\n", path.c_str());
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: trace_documents DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    std::mt19937 rng(0x7EACEu);
    bool ok = true;
    for (int variant = 1; variant <= 6; ++variant) {
        for (int n = 0; n < 10; ++n) {
            Bytes doc;
            const bool sample = n < 4;
            if (variant <= 5) {
                pfstest::WriteDoc d;
                d.docType = variant;
                if (n % 3 != 2) d.hfText = {"Head " + std::to_string(n), "", "", "Page *PAGE*"};
                d.tabSlots = {{'T', 15}, {'D', 40}};
                d.body = sample ? pfstest::SampleWriteBody(variant, 3000)
                                : RandomBody(rng, 200 + rng() % 1200);
                doc = d.Build();
            } else {
                // The two First Choice versions share the variant.
                pfstest::FirstChoiceDoc d;
                d.version = (n / 2) % 2 == 0 ? '2' : '3';
                if (n % 3 != 2) d.hfText = {"", "Head", "Foot " + std::to_string(n), ""};
                d.headerAlign = 'C';
                d.tabColumns = {12, 30, 55};
                d.body = sample ? pfstest::SampleFirstChoiceBody(d.version, 3000)
                                : RandomBody(rng, 200 + rng() % 1200);
                doc = d.Build();
            }
            if (n == 1 || n == 3) doc = pfstest::Truncate(doc, doc.size() * 2 / 3);
            ok = Write(dir + "/" + std::to_string(variant) + "-" + std::to_string(n) + ".doc", doc) &&
                 ok;
        }
    }
    return ok ? 0 : 1;
}
