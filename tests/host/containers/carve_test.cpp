// Carving: documents found at the sector boundaries of an image's bytes,
// each as long as its own text says and cut at the end of its range, read
// where they lie; the candidates that do not open told once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "host/containers/carve.h"
#include "host/input/input_head.h"
#include "pfshost/convert.h"
#include "support/documents.h"
#include "support/randombody.h"

namespace {

using pfshost::ByteRange;
using pfshost::ContainerProblem;
using pfshost::ContainerProblemKind;
using pfshost::Kind;
using pfshost::SourceOrigin;
using pfstest::B;
using pfstest::Bytes;

constexpr std::uint64_t kSector = 512;

struct Found {
    SourceOrigin origin;
    Bytes bytes;   // what the entry's content reads
};

class Recorder final : public pfshost::ContainerVisitor {
public:
    explicit Recorder(std::size_t stopAfter = std::numeric_limits<std::size_t>::max()) : stopAfter_(stopAfter) {}
    bool Entry(const SourceOrigin& origin, pfshost::Input& content) override {
        entries.push_back({origin, pfshost::ReadHead(content, static_cast<std::size_t>(content.Size()))});
        return entries.size() < stopAfter_;
    }
    void Problem(const ContainerProblem& problem) override { problems.push_back(problem); }

    std::vector<Found> entries;
    std::vector<ContainerProblem> problems;

private:
    std::size_t stopAfter_;
};

struct Plant {
    std::uint64_t offset;
    Bytes doc;
};

// size bytes of noise from seed (0: zeros), with the documents written over
// them at their offsets.
Bytes Image(std::size_t size, std::uint32_t seed, const std::vector<Plant>& plants) {
    Bytes image(size, 0);
    if (seed != 0) {
        pfstest::Random rng(seed);
        for (std::uint8_t& b : image) b = static_cast<std::uint8_t>(rng.Next() >> 24);
    }
    for (const Plant& p : plants) {
        const std::size_t n = std::min<std::size_t>(p.doc.size(), size - p.offset);
        std::copy_n(p.doc.begin(), n, image.begin() + static_cast<std::ptrdiff_t>(p.offset));
    }
    return image;
}

SourceOrigin DiskOrigin() {
    SourceOrigin origin;
    origin.levels = {{"disk.img", "raw", "ab12"}};
    origin.fileSystem = "fat12";
    return origin;
}

Recorder Carve(pfshost::Input& image, const std::vector<ByteRange>& ranges, std::uint32_t sector = kSector,
               std::size_t stopAfter = std::numeric_limits<std::size_t>::max()) {
    Recorder recorder(stopAfter);
    pfshost::CarveRanges(image, ranges, sector, DiskOrigin(), recorder);
    return recorder;
}

Recorder Carve(const Bytes& image, const std::vector<ByteRange>& ranges, std::uint32_t sector = kSector) {
    pfshost::BytesInput input(image);
    return Carve(input, ranges, sector);
}

std::vector<ByteRange> Whole(const Bytes& image) { return {{0, image.size()}}; }

Bytes Cut(const Bytes& doc, std::size_t size) { return pfstest::Truncate(doc, size); }

// One document of each kind, each with a header line, a body and its
// end-of-text byte.
Bytes WriteA() { return pfstest::WriteDocument(1, B("\rHello there.\r\x0e"), {"Head", "", "Foot", ""}); }
Bytes WriteB() { return pfstest::WriteDocument(2, B("\rB text\r\x0e")); }
Bytes Ibm() { return pfstest::WriteDocument(3, B("\r72\x1c\r\x0e")); }
Bytes Pw1() { return pfstest::WriteDocument(4, B("\x01One\x01\x0e")); }
Bytes Pw2() { return pfstest::WriteDocument(5, B("\x01Two\x01\x0e")); }
Bytes Fc2() { return pfstest::FirstChoiceDocument('2', B("Fc two\x0c\x0e"), {"Top", "", "Bottom", ""}); }
Bytes Fc3() { return pfstest::FirstChoiceDocument('3', Bytes{0x50, 0x01, 'F', 'c', '3', 0x0D, 0x0E}); }
// The byte 0x0E as the attribute byte of a character (0xC1: an 'A' whose
// attribute byte follows) is no end of the text: the document goes on to
// the end-of-text byte after it.
Bytes WriteAWithAttributeByteOfEndOfText() {
    return pfstest::WriteDocument(1, Bytes{'\r', 0xC1, 0x0E, 'b', '\r', 0x0E});
}
// A First Choice 3.0 document with text well past its header, to cut.
Bytes LongFc3() {
    Bytes body;
    for (int line = 0; line < 40; ++line) body.insert(body.end(), {0x50, 0x01, 'l', 'i', 'n', 'e', 0x0D});
    body.push_back(0x0E);
    return pfstest::FirstChoiceDocument('3', body);
}

struct Expected {
    std::uint64_t offset;
    Kind kind;
    std::uint64_t length;
};

struct TableCase {
    const char* what;
    std::size_t imageSize;
    std::uint32_t seed;
    std::vector<Plant> plants;
    std::vector<ByteRange> ranges;   // empty: the whole image
    std::uint32_t sector;
    std::vector<Expected> expected;
};

std::optional<Kind> KindOf(const Bytes& bytes) {
    const auto id = pfshost::IdentifyBytes(bytes);
    return id ? std::optional<Kind>(id->kind) : std::nullopt;
}

TEST(Carve, FindsEachDocumentAtItsBoundaryWithItsOwnLength) {
    const std::uint64_t mib = 1 << 20;
    const std::size_t fc3Cut = 600, writeCut = 1030;
    const TableCase cases[] = {
        {"every kind at odd sectors of noise", 64 * kSector, 11,
         {{1 * kSector, WriteA()}, {7 * kSector, WriteB()}, {13 * kSector, Ibm()}, {19 * kSector, Pw1()},
          {25 * kSector, Pw2()}, {31 * kSector, Fc2()}, {37 * kSector, Fc3()}},
         {}, kSector,
         {{1 * kSector, Kind::PfsWriteA, WriteA().size()},
          {7 * kSector, Kind::PfsWriteB, WriteB().size()},
          {13 * kSector, Kind::IbmWritingAssistant, Ibm().size()},
          {19 * kSector, Kind::ProfessionalWrite1, Pw1().size()},
          {25 * kSector, Kind::ProfessionalWrite2, Pw2().size()},
          {31 * kSector, Kind::FirstChoice2, Fc2().size()},
          {37 * kSector, Kind::FirstChoice3, Fc3().size()}}},
        {"an attribute byte 0x0E does not end the document", 16 * kSector, 5,
         {{3 * kSector, WriteAWithAttributeByteOfEndOfText()}}, {}, kSector,
         {{3 * kSector, Kind::PfsWriteA, WriteAWithAttributeByteOfEndOfText().size()}}},
        {"a header across the end of a scan block", 3 * mib, 7,
         {{mib - kSector, WriteB()}, {2 * mib - 2 * kSector, Fc2()}}, {}, kSector,
         {{mib - kSector, Kind::PfsWriteB, WriteB().size()},
          {2 * mib - 2 * kSector, Kind::FirstChoice2, Fc2().size()}}},
        {"a document off the boundaries is no candidate", 16 * kSector, 3,
         {{2 * kSector + 100, WriteA()}, {8 * kSector + 1, Fc3()}}, {}, kSector, {}},
        {"at offset 0 and in the last sector, 2048-byte sectors", 6 * 2048 + Fc3().size(), 0,
         {{0, WriteA()}, {6 * 2048, Fc3()}}, {}, 2048,
         {{0, Kind::PfsWriteA, WriteA().size()}, {6 * 2048, Kind::FirstChoice3, Fc3().size()}}},
        {"only inside the ranges, cut at their ends", 64 * kSector, 13,
         {{2 * kSector, WriteA()},           // before the first range
          {10 * kSector, Pw1()},             // inside it
          {24 * kSector, LongFc3()},         // its text runs past the first range's end
          {40 * kSector, WriteB()},          // its first byte just before the second range
          {41 * kSector, Ibm()},             // inside the second range
          {50 * kSector, WriteA()}},         // the text region runs past the second range's end
         {{8 * kSector, 24 * kSector - 8 * kSector + fc3Cut}, {40 * kSector + 1, 10 * kSector - 1 + writeCut}},
         kSector,
         {{10 * kSector, Kind::ProfessionalWrite1, Pw1().size()},
          {24 * kSector, Kind::FirstChoice3, fc3Cut},
          {41 * kSector, Kind::IbmWritingAssistant, Ibm().size()},
          {50 * kSector, Kind::PfsWriteA, writeCut}}},
    };
    for (const TableCase& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes image = Image(c.imageSize, c.seed, c.plants);
        const Recorder r = Carve(image, c.ranges.empty() ? Whole(image) : c.ranges, c.sector);
        EXPECT_TRUE(r.problems.empty()) << r.problems.front().message;
        ASSERT_EQ(r.entries.size(), c.expected.size());
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            const Expected& e = c.expected[i];
            const Found& f = r.entries[i];
            EXPECT_TRUE(f.origin.carved);
            EXPECT_EQ(f.origin.carvedOffset, e.offset);
            EXPECT_EQ(f.origin.size, e.length);
            EXPECT_EQ(KindOf(f.bytes), e.kind);
            const Bytes planted(image.begin() + static_cast<std::ptrdiff_t>(e.offset),
                                image.begin() + static_cast<std::ptrdiff_t>(e.offset + e.length));
            EXPECT_EQ(f.bytes, planted);
        }
    }
}

TEST(Carve, NamesEachEntryByItsOffsetAndKeepsTheImagesOrigin) {
    const Bytes image = Image(40 * kSector, 0, {{0, Pw2()}, {3 * kSector, Fc2()}, {27 * kSector, WriteB()}});
    const Recorder r = Carve(image, Whole(image));
    ASSERT_EQ(r.entries.size(), 3u);
    const char* names[] = {"000000000000.pfs", "000000001536.pfs", "000000013824.pfs"};
    for (std::size_t i = 0; i < 3; ++i) {
        const SourceOrigin& o = r.entries[i].origin;
        EXPECT_EQ(o.path, std::vector<std::string>{names[i]});
        ASSERT_EQ(o.levels.size(), 1u);
        EXPECT_EQ(o.levels[0].name, "disk.img");
        EXPECT_EQ(o.levels[0].sha256, "ab12");
        EXPECT_EQ(o.fileSystem, "fat12");
        EXPECT_FALSE(o.deleted);
    }
}

Bytes ReadSample(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::filesystem::path> Samples() {
    std::vector<std::filesystem::path> samples;
    for (const auto& e : std::filesystem::directory_iterator(PFS_SAMPLES_DIR))
        if (e.path().extension() == ".pfs") samples.push_back(e.path());
    std::sort(samples.begin(), samples.end());
    return samples;
}

pfshost::ConvertResult Convert(const Bytes& doc, const std::string& name, pfshost::Format format, std::string& out) {
    pfshost::ConvertOptions options;
    options.format = format;
    std::ostringstream s;
    const pfshost::ConvertResult r = pfshost::ConvertBytes(doc, name, s, options);
    out = s.str();
    return r;
}

// Every sample at odd sectors of an image of noise and of one of zeros:
// what is carved converts as the sample's own file does.
TEST(Carve, CarvedSamplesConvertAsTheirFilesDo) {
    const std::vector<std::filesystem::path> samples = Samples();
    ASSERT_FALSE(samples.empty());
    for (const std::uint32_t seed : {29u, 0u}) {
        SCOPED_TRACE(seed ? "noise" : "zeros");
        std::vector<Plant> plants;
        std::uint64_t sector = 3;
        for (const auto& path : samples) {
            plants.push_back({sector * kSector, ReadSample(path)});
            sector += plants.back().doc.size() / kSector + 2;
            sector += sector % 2 == 0;   // every sample at an odd sector
        }
        const Bytes image = Image((sector + 1) * kSector, seed, plants);
        const Recorder r = Carve(image, Whole(image));
        EXPECT_TRUE(r.problems.empty()) << r.problems.front().message;
        ASSERT_EQ(r.entries.size(), samples.size());
        for (std::size_t i = 0; i < samples.size(); ++i) {
            const std::string name = samples[i].filename().string();
            SCOPED_TRACE(name);
            EXPECT_EQ(r.entries[i].origin.carvedOffset, plants[i].offset);
            EXPECT_EQ(r.entries[i].bytes, plants[i].doc);
            for (const pfshost::Format format : {pfshost::Format::Text, pfshost::Format::Json}) {
                std::string carved, original;
                const auto rc = Convert(r.entries[i].bytes, name, format, carved);
                const auto ro = Convert(plants[i].doc, name, format, original);
                ASSERT_TRUE(rc.Ok()) << rc.message;
                ASSERT_TRUE(ro.Ok()) << ro.message;
                EXPECT_EQ(rc.warnings, ro.warnings);
                EXPECT_EQ(carved, original);
            }
        }
    }
}

// A range that ends inside a sample's text: the candidate ends with the
// range, and its conversion says it is truncated.
TEST(Carve, ADocumentWithoutItsEndBeforeTheRangesEndEndsThereTruncated) {
    for (const auto& path : Samples()) {
        const Bytes sample = ReadSample(path);
        SCOPED_TRACE(path.filename().string());
        for (const std::size_t keep : {sample.size() - 1, sample.size() - 40}) {
            const std::uint64_t at = 5 * kSector;
            const Bytes image = Image(at + sample.size() + 3 * kSector, 17, {{at, sample}});
            const Recorder r = Carve(image, {{kSector, at - kSector + keep}});
            EXPECT_TRUE(r.problems.empty()) << r.problems.front().message;
            ASSERT_EQ(r.entries.size(), 1u);
            EXPECT_EQ(r.entries[0].origin.size, keep);
            EXPECT_EQ(r.entries[0].bytes, Cut(sample, keep));
            std::string text;
            const auto result = Convert(r.entries[0].bytes, path.filename().string(), pfshost::Format::Text, text);
            ASSERT_TRUE(result.Ok()) << result.message;
            EXPECT_TRUE(result.facts.truncated);
            EXPECT_TRUE(std::any_of(result.warnings.begin(), result.warnings.end(), [](const std::string& w) {
                return w.find("looks truncated") != std::string::npos;
            }));
        }
    }
}

TEST(Carve, CandidatesThatDoNotOpenAreToldOnce) {
    pfstest::WriteDoc badVersion;
    badVersion.versionByte = '7';
    const std::uint64_t last = 34 * kSector;
    // Each in a range of its own, which cuts it where said.
    const struct {
        std::uint64_t offset;
        Bytes doc;
        std::size_t rangeLength;
    } planted[] = {
        {2 * kSector, badVersion.Build(), 2048},    // "WRD PC" with no version of the family
        {6 * kSector, WriteA(), 2048},              // a document among them
        {10 * kSector, WriteB(), 700},              // cut inside its header, before its text region
        {14 * kSector, Fc2(), 400},                 // cut before its text begins
        {18 * kSector, Pw1(), 1020},                // cut before its text region's 0x0C
        {22 * kSector, Ibm(), 645},                 // its signature cut: no candidate at all
        {26 * kSector, Pw2(), 647},                 // its signature whole, the rest cut
        {30 * kSector, badVersion.Build(), 2048},
        {last, WriteA(), 647},                      // the image ends before its version byte
    };
    std::vector<Plant> plants;
    std::vector<ByteRange> ranges;
    for (const auto& p : planted) {
        plants.push_back({p.offset, p.doc});
        ranges.push_back({p.offset, p.rangeLength});
    }
    const Bytes image = Image(last + 647, 0, plants);
    const Recorder r = Carve(image, ranges);
    ASSERT_EQ(r.entries.size(), 1u);
    EXPECT_EQ(r.entries[0].origin.carvedOffset, 6 * kSector);
    ASSERT_EQ(r.problems.size(), 1u);
    const ContainerProblem& p = r.problems[0];
    EXPECT_EQ(p.kind, ContainerProblemKind::CarvedUnopened);
    ASSERT_EQ(p.where.levels.size(), 1u);
    EXPECT_EQ(p.where.levels[0].name, "disk.img");
    EXPECT_TRUE(p.where.carved);
    EXPECT_EQ(p.where.carvedOffset, 2 * kSector);
    for (const char* part : {"disk.img", "7 places", "offsets 1024, 5120, 7168, 9216, 13312 and 2 more"})
        EXPECT_NE(p.message.find(part), std::string::npos) << part << " in: " << p.message;
}

TEST(Carve, NothingIsFoundInZeros) {
    const Bytes image(8u << 20, 0);
    const Recorder r = Carve(image, Whole(image));
    EXPECT_TRUE(r.entries.empty());
    EXPECT_TRUE(r.problems.empty());
}

// Nothing more is told to a visitor that answered false, not even the
// candidates before that did not open.
TEST(Carve, AVisitorThatAnswersFalseEndsTheCarving) {
    pfstest::WriteDoc badVersion;
    badVersion.versionByte = '0';
    const Bytes image = Image(40 * kSector, 0,
                              {{0, badVersion.Build()}, {3 * kSector, Pw2()}, {9 * kSector, Fc2()}, {27 * kSector, WriteB()}});
    pfshost::BytesInput input(image);
    const Recorder r = Carve(input, Whole(image), kSector, 1);
    ASSERT_EQ(r.entries.size(), 1u);
    EXPECT_EQ(r.entries[0].origin.carvedOffset, 3 * kSector);
    EXPECT_TRUE(r.problems.empty());
}

// An image whose reads fail from an offset on.
class FailingImage final : public pfshost::Input {
public:
    FailingImage(const Bytes& bytes, std::uint64_t failFrom) : bytes_(bytes), failFrom_(failFrom) {}
    std::uint64_t Size() const override { return bytes_.size(); }
    std::int64_t ReadAt(std::uint64_t offset, void* buffer, std::size_t count) override {
        if (offset + count > failFrom_) return -1;
        return pfshost::BytesInput(bytes_).ReadAt(offset, buffer, count);
    }
    std::string Error() const override { return "reading disk.img failed: Input/output error"; }

private:
    const Bytes& bytes_;
    std::uint64_t failFrom_;
};

TEST(Carve, AReadThatFailsEndsTheCarvingWithOneProblem) {
    const std::uint64_t mib = 1 << 20;
    pfstest::WriteDoc badVersion;
    badVersion.versionByte = '9';
    const Bytes image = Image(3 * mib, 0, {{kSector, WriteA()}, {9 * kSector, badVersion.Build()},
                                           {2 * mib + kSector, WriteB()}});
    FailingImage input(image, 2 * mib);
    const Recorder r = Carve(input, Whole(image));
    ASSERT_EQ(r.entries.size(), 1u);
    EXPECT_EQ(r.entries[0].origin.carvedOffset, kSector);
    ASSERT_EQ(r.problems.size(), 2u);
    EXPECT_EQ(r.problems[0].kind, ContainerProblemKind::ReadError);
    EXPECT_NE(r.problems[0].message.find("disk.img"), std::string::npos) << r.problems[0].message;
    EXPECT_NE(r.problems[0].message.find("Input/output error"), std::string::npos) << r.problems[0].message;
    EXPECT_EQ(r.problems[1].kind, ContainerProblemKind::CarvedUnopened);
}

// Without the module no candidate can be measured: one problem says so,
// naming the image and why the module did not load, and nothing is handed
// on with a length that was not measured.
TEST(Carve, WithoutTheModuleTheCarvingSaysWhyOnce) {
    const char* module = std::getenv("PFSFILTER_MODULE");
    const std::string kept = module != nullptr ? module : "";
    ::setenv("PFSFILTER_MODULE", "/nonexistent/libpfsfilter.so", 1);
    const Bytes image = Image(16 * kSector, 0, {{kSector, WriteA()}, {8 * kSector, Fc3()}});
    const Recorder r = Carve(image, Whole(image));
    if (kept.empty()) {
        ::unsetenv("PFSFILTER_MODULE");
    } else {
        ::setenv("PFSFILTER_MODULE", kept.c_str(), 1);
    }
    EXPECT_TRUE(r.entries.empty());
    ASSERT_EQ(r.problems.size(), 1u);
    EXPECT_EQ(r.problems[0].kind, ContainerProblemKind::CarvedUnopened);
    for (const char* part : {"disk.img", "offset 512", "cannot load the filter module", "/nonexistent/"})
        EXPECT_NE(r.problems[0].message.find(part), std::string::npos) << part << " in: " << r.problems[0].message;
}

}  // namespace
