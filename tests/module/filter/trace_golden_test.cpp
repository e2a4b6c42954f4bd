// Every call the module makes, held to a recorded golden.  For many
// generated documents of every variant (built documents, random bodies,
// the pathological bodies) three conversions are traced in full, with every
// callback and its arguments:
//   whole     one read that never stops, a snapshot (VwStreamTell,
//             VwGetData) taken inside every break;
//   stops     a read per break (the host answers 1 at each), the position
//             and the save area after each read;
//   restores  every snapshot of the stops run restored on the same stream
//             and on a freshly opened one, and the read that follows.
// Each trace is kept as its SHA-256 in trace_golden.txt, so that a change of
// any byte the module sends fails the test and names the documents it
// touched.  A change of output made on purpose rewrites the golden:
//   PFS_TRACE_GOLDEN_OUT=tests/golden/module/trace_golden.txt
//   PFS_LOOKAHEAD_GOLDEN_OUT=tests/golden/module/lookahead_golden.txt
//   build/bin/module_filter_trace_tests   (the variables set for the run)
// and the diff is reviewed before it is committed.  PFS_TRACE_DUMP_DIR=dir
// writes every trace in full, one file per document and conversion, to
// compare two builds with diff.
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "lookahead_documents.h"
#include "pathological.h"
#include "support/docbuilder.h"
#include "support/randombody.h"
#include "support/stream.h"

namespace module_filter {
namespace {

using pfstest::Bytes;

struct TraceDoc {
    std::string name;
    Bytes bytes;
    std::int16_t typeId;
};

std::int16_t TypeIdOf(int docType, char fcVersion) {
    switch (docType) {
        case 1: return VW_TYPE_PFS_WRITE_A;
        case 2: return VW_TYPE_PFS_WRITE_B;
        case 3: return VW_TYPE_IBM_WRITING_ASSISTANT;
        case 4: return VW_TYPE_PROFESSIONAL_WRITE_1;
        case 5: return VW_TYPE_PROFESSIONAL_WRITE_2;
        default: return fcVersion == '3' ? VW_TYPE_FIRST_CHOICE_3 : VW_TYPE_FIRST_CHOICE_2;
    }
}

// A Write-family document in one of three forms: plain; with header and
// footer lines, their alignments and attributes, and tab stops; and with
// all that, other margins and a format record before the text.
Bytes BuiltWriteDocument(int docType, std::size_t size, int form) {
    pfstest::WriteDoc d;
    d.docType = docType;
    if (form >= 1) {
        d.hfText = {"Head one", form == 2 ? "Head *N* two" : "", "", "Foot two"};
        d.headerAlignWord = static_cast<std::uint16_t>(form == 1 ? 0 : 2);
        d.footerAlignWord = static_cast<std::uint16_t>(form);
        d.headerAttr = 0x03;
        d.footerAttr = 0x0C;
        d.tabSlots = {{0x00, 14}, {0x2E, 22}, {0x00, 40}, {0x2E, 41}};
    }
    if (form == 2) {
        d.leftMarginWord = 5;
        d.rightMarginWord = 60;
        d.beforeText = {0x07, 0x04, 0x01, 0x02, 0x03};
    }
    d.body = pfstest::SampleWriteBody(docType, size);
    return d.Build();
}

// The same three forms of a First Choice document.
Bytes BuiltFirstChoiceDocument(char version, std::size_t size, int form) {
    pfstest::FirstChoiceDoc d;
    d.version = version;
    if (form >= 1) {
        d.hfText = {"Head", form == 2 ? "Head two" : "", "Foot *N*", "Foot two"};
        d.headerAlign = form == 1 ? 'C' : 'R';
        d.footerAlign = form == 1 ? 'R' : 'C';
        d.headerAttrLetters = {'B', 'U'};
        d.footerAttrLetters = {'U', ' '};
        d.tabColumns = {5, 12, 30, 31, 60};
    }
    if (form == 2) {
        d.leftMarginWord = 3;
        d.rightMarginWord = 50;
    }
    // A version byte of neither kind falls back to the 2.0 body.
    d.body = pfstest::SampleFirstChoiceBody(version == '3' ? '3' : '2', size);
    return d.Build();
}

// Built documents: every header field the builders know, in small and in
// bodies longer than the file's 2048-byte window.
void AddBuiltDocuments(std::vector<TraceDoc>& docs) {
    auto add = [&docs](const std::string& prefix, std::int16_t typeId, auto build) {
        for (std::size_t size : {200u, 900u, 5000u}) {
            for (int form = 0; form < 3; ++form) {
                docs.push_back({prefix + "-" + std::to_string(size) + "-form" + std::to_string(form),
                                build(size, form), typeId});
            }
        }
    };
    for (int docType = 1; docType <= 5; ++docType) {
        add("built/write" + std::to_string(docType), TypeIdOf(docType, 0),
            [docType](std::size_t size, int form) { return BuiltWriteDocument(docType, size, form); });
    }
    for (char version : {'2', '3', '1'}) {
        add(std::string("built/firstchoice") + version, TypeIdOf(6, version),
            [version](std::size_t size, int form) {
                return BuiltFirstChoiceDocument(version, size, form);
            });
    }
}

// Random bodies in every variant, with and without end-of-text byte.
void AddRandomDocuments(std::vector<TraceDoc>& docs) {
    pfstest::Random rng(0x6A1D3u);
    for (const robust::Variant& v : robust::Variants()) {
        for (int n = 0; n < 24; ++n) {
            const Bytes body = pfstest::RandomBody(rng, rng.Next() % 900, n % 4 != 3);
            docs.push_back({std::string("random/") + v.name + "-" + std::to_string(n),
                            robust::MakeDocument(v, body, n % 3 == 0, n % 5 == 4),
                            TypeIdOf(v.docType, v.fcVersion)});
        }
    }
}

// The bodies that strain the readers, and realistic documents cut short.
void AddRobustnessDocuments(std::vector<TraceDoc>& docs) {
    for (const robust::Variant& v : robust::Variants()) {
        const std::int16_t typeId = TypeIdOf(v.docType, v.fcVersion);
        for (const robust::Pathology& p : robust::Pathologies()) {
            for (int form = 0; form < 2; ++form) {
                Bytes body = p.make(v, 150);
                if (form == 1) body.push_back(0x0E);
                docs.push_back({std::string("pathological/") + v.name + "-" + p.name +
                                    (form == 1 ? "-ended" : ""),
                                robust::MakeDocument(v, body, form == 1, form == 0), typeId});
            }
        }
        const Bytes sample = robust::SampleDocument(v, 3000);
        for (std::size_t cut : {100u, 600u, 1100u, 2100u, 3000u}) {
            if (cut >= sample.size()) continue;
            docs.push_back({std::string("cut/") + v.name + "-" + std::to_string(cut),
                            pfstest::Truncate(sample, cut), typeId});
        }
        docs.push_back({std::string("sample/") + v.name, sample, typeId});
    }
}

std::vector<TraceDoc> AllDocuments() {
    std::vector<TraceDoc> docs;
    AddBuiltDocuments(docs);
    AddRandomDocuments(docs);
    AddRobustnessDocuments(docs);
    return docs;
}

std::string Hex(const std::vector<std::uint8_t>& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (std::uint8_t b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 0x0F];
    }
    return out;
}

std::string Sha256(const std::string& text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (EVP_Digest(text.data(), text.size(), digest, &size, EVP_sha256(), nullptr) != 1) {
        ADD_FAILURE() << "OpenSSL could not compute a SHA-256";
        return {};
    }
    return Hex(std::vector<std::uint8_t>(digest, digest + size));
}

void AddEvents(std::string& trace, const std::vector<std::string>& events) {
    for (const std::string& e : events) trace += e + "\n";
}

// Opens doc and sends the section; what the open answered goes to trace.
// Answers whether the document was recognised.
bool OpenTraced(pfstest::Stream& s, const TraceDoc& doc, std::string& trace) {
    FilterInfo info{};
    const std::int16_t opened = s.Open(doc.typeId, &info);
    trace += "Open " + std::to_string(opened) + " " + std::to_string(info.infoWord1) + " " +
             std::to_string(info.infoWord2) + " " + info.typeName + "\n";
    VwStreamSection(s.file, s.proc);
    AddEvents(trace, s.rec.Take());
    return opened == 0;
}

// Reads allowed to one conversion: more than any document here needs, and
// a few over a stream that did not open.
int MaxReads(const TraceDoc& doc, bool opened) {
    return opened ? static_cast<int>(doc.bytes.size()) * 2 + 200 : 3;
}

std::string TraceWhole(const TraceDoc& doc) {
    pfstest::Stream s(doc.bytes);
    std::string trace;
    const bool opened = OpenTraced(s, doc, trace);
    s.rec.breakAnswer = [&s](std::uint16_t) {
        s.rec.Add("SaveArea " + Hex(s.Snapshot()));
        return 0;
    };
    for (int i = 0; i < MaxReads(doc, opened); ++i) {
        const std::vector<std::string> events = s.Read();
        trace += "Read\n";
        AddEvents(trace, events);
        if (pfstest::EndsDocument(events)) return trace;
    }
    return trace + "Unended\n";
}

struct StopsRun {
    std::string trace;
    std::vector<std::vector<std::uint8_t>> snapshots;  // after each read
};

StopsRun TraceStops(const TraceDoc& doc) {
    pfstest::Stream s(doc.bytes);
    StopsRun run;
    const bool opened = OpenTraced(s, doc, run.trace);
    s.rec.breakAnswer = [](std::uint16_t) { return SO_STOP; };
    for (int i = 0; i < MaxReads(doc, opened); ++i) {
        const std::vector<std::string> events = s.Read();
        run.trace += "Read\n";
        AddEvents(run.trace, events);
        run.snapshots.push_back(s.Snapshot());
        run.trace += "SaveArea " + Hex(run.snapshots.back()) + "\n";
        if (pfstest::EndsDocument(events)) return run;
    }
    run.trace += "Unended\n";
    return run;
}

std::string TraceRestores(const TraceDoc& doc, const StopsRun& stops) {
    std::string trace;
    pfstest::Stream same(doc.bytes);
    const bool opened = OpenTraced(same, doc, trace);
    same.rec.breakAnswer = [](std::uint16_t) { return SO_STOP; };
    same.ReadToEnd(MaxReads(doc, opened));
    for (std::size_t i = 0; i < stops.snapshots.size(); ++i) {
        trace += "Restore " + std::to_string(i) + " " +
                 std::to_string(same.Restore(stops.snapshots[i])) + "\n";
        AddEvents(trace, same.Read());

        pfstest::Stream fresh(doc.bytes);
        fresh.rec.breakAnswer = [](std::uint16_t) { return SO_STOP; };
        std::string ignored;
        OpenTraced(fresh, doc, ignored);
        trace += "Fresh " + std::to_string(fresh.Restore(stops.snapshots[i])) + "\n";
        AddEvents(trace, fresh.Read());
    }
    return trace;
}

struct Entry {
    std::string docHash;
    std::string traceHash;
};
using Golden = std::map<std::string, Entry>;  // "name mode"

Golden ReadGolden(const std::string& path) {
    Golden golden;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string name, mode;
        Entry e;
        fields >> name >> mode >> e.docHash >> e.traceHash;
        golden[name + " " + mode] = e;
    }
    return golden;
}

void Dump(const char* dir, const std::string& key, const std::string& trace) {
    std::string file = key;
    for (char& c : file) {
        if (c == '/' || c == ' ') c = '_';
    }
    std::ofstream(std::string(dir) + "/" + file + ".trace") << trace;
}

// Traces every document and holds each trace to goldenPath, or, with the
// variable outVariable set to a file name, writes them there instead.
void CheckGolden(const std::vector<TraceDoc>& docs, const char* goldenPath, const char* outVariable) {
    const char* out = std::getenv(outVariable);
    const char* dumpDir = std::getenv("PFS_TRACE_DUMP_DIR");
    const Golden golden = ReadGolden(goldenPath);
    if (out == nullptr) {
        ASSERT_FALSE(golden.empty()) << goldenPath << " holds no traces: restore it from the repository, "
                                                     "or write it with " << outVariable;
    }
    std::string written =
        "# name, conversion, SHA-256 of the document (first 16 digits), SHA-256 of the trace\n";
    std::size_t checked = 0;
    for (const TraceDoc& doc : docs) {
        const std::string docHash = Sha256(std::string(doc.bytes.begin(), doc.bytes.end()))
                                        .substr(0, 16);
        const StopsRun stops = TraceStops(doc);
        const std::pair<const char*, std::string> traces[] = {
            {"whole", TraceWhole(doc)},
            {"stops", stops.trace},
            {"restores", TraceRestores(doc, stops)},
        };
        for (const auto& [mode, trace] : traces) {
            const std::string key = doc.name + " " + mode;
            const std::string traceHash = Sha256(trace);
            written += key + " " + docHash + " " + traceHash + "\n";
            if (dumpDir != nullptr) Dump(dumpDir, key, trace);
            if (out != nullptr) continue;
            ++checked;
            const auto found = golden.find(key);
            if (found == golden.end()) {
                ADD_FAILURE() << key << ": not in " << goldenPath
                              << "; a new document needs its golden written (see the top of "
                                 "this test)";
            } else if (found->second.docHash != docHash) {
                ADD_FAILURE() << key << ": the document itself is no longer the one recorded "
                                        "(the test's document builders changed)";
            } else {
                EXPECT_EQ(found->second.traceHash, traceHash)
                    << key << ": the module sends something else than it did";
            }
        }
    }
    if (out != nullptr) {
        std::ofstream(out) << written;
        std::printf("wrote %s\n", out);
        return;
    }
    EXPECT_EQ(checked, golden.size()) << goldenPath << " records documents that are no "
                                                       "longer generated";
}

TEST(TraceGolden, EveryDocumentSendsWhatTheGoldenRecords) {
    CheckGolden(AllDocuments(), PFS_TRACE_GOLDEN, "PFS_TRACE_GOLDEN_OUT");
}

// The line ends of DocType 3 and First Choice 2.0 whose next word is
// measured in place, or given up on there for the kept measure, send what
// the kept measure alone made them send: the golden was recorded when every
// line end of both was measured by the kept measure.
TEST(TraceGolden, LineEndsMeasuredInPlaceSendWhatTheKeptMeasureSent) {
    std::vector<TraceDoc> docs;
    for (LookaheadDoc& d : LookaheadDocuments()) docs.push_back({d.name, std::move(d.bytes), d.typeId});
    CheckGolden(docs, PFS_LOOKAHEAD_GOLDEN, "PFS_LOOKAHEAD_GOLDEN_OUT");
}

}  // namespace
}  // namespace module_filter
