// The shared module as a host drives it: loaded with dlopen, one symbol
// looked up (VwGetRtns), and from then on only the routine table.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <type_traits>
#include <vector>

#include "breakanswers.h"
#include "pfsfilter/pfsfilter.h"
#include "support/docbuilder.h"
#include "support/memfile.h"
#include "support/recorder.h"
#include "support/stream.h"

namespace {

using pfstest::Bytes;

// Checks the built filter module against its interface: which table entries a count fills, what
// the info queries write, and how streams convert, stop, resume and run side by side. One Module
// is loaded on first use and shared by the tests through the ModuleTest fixture. Each HostStream
// calls the entry points kept there and owns one instance record and one buffered file over a
// document in memory. A test that looks at events installs the recorder first, then calls Open,
// which also starts the section, then Read, which returns the events of that one read as strings.
const char* const kEntryNames[18] = {
    "VwStreamOpen", "VwStreamSection", "VwStreamRead",  "VwStreamTell",  "VwStreamSeek",
    "VwGetInfo",    "VwGetData",       "VwSetData",     "VwLocalUp",     "VwLocalDown",
    "VwAllocProc",  "VwFreeProc",      "VwSetUser",     "VwSetSoRtn",    "VwStreamClose",
    nullptr,        nullptr,           "VwStreamReadRecord",
};

// The module, loaded once for all tests of this file.
struct Module {
    void* handle = nullptr;
    VwGetRtnsFn getRtns = nullptr;
    // Starts out null, so an entry that VwGetRtns leaves unwritten shows as null and not as a
    // stray address.
    VwRoutine table[VW_RTN_FULL_COUNT] = {};

    // Typed copies of table entries. VwRoutine is only a common type to store them in; a call must
    // go through the entry's own type.
    VwGetInfoFn getInfo = nullptr;
    VwAllocProcFn allocProc = nullptr;
    VwFreeProcFn freeProc = nullptr;
    VwLocalUpFn localUp = nullptr;
    VwLocalDownFn localDown = nullptr;
    VwSetSoRtnFn setSoRtn = nullptr;
    VwSetUserFn setUser = nullptr;
    VwGetDataFn getData = nullptr;
    VwSetDataFn setData = nullptr;
    VwStreamOpenFn open = nullptr;
    VwStreamSectionFn section = nullptr;
    VwStreamReadFn read = nullptr;
    VwStreamTellFn tell = nullptr;
    VwStreamSeekFn seek = nullptr;

    // Empty means the module is loaded and the pointers above are filled. Otherwise it says which
    // step failed, and the pointers set after that step are still null.
    std::string error;

    Module() {
        const char* path = std::getenv("PFSFILTER_MODULE");
        if (path == nullptr) {
            error = "PFSFILTER_MODULE is not set; run the test through ctest";
            return;
        }
        // RTLD_NOW resolves every function the module needs at once, so a missing one fails here
        // and not in the middle of a test. RTLD_LOCAL keeps the module's names from serving
        // libraries loaded later.
        handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) {
            error = std::string("dlopen failed: ") + dlerror();
            return;
        }
        getRtns = reinterpret_cast<VwGetRtnsFn>(dlsym(handle, "VwGetRtns"));
        if (getRtns == nullptr) {
            error = "the module exports no VwGetRtns";
            return;
        }
        // The full count is needed to get VW_RTN_DOSPECIAL as well; with a count of 18 that entry
        // would stay null, and the test that calls it would jump to null.
        getRtns(table, VW_RTN_FULL_COUNT);
        getInfo = reinterpret_cast<VwGetInfoFn>(table[VW_RTN_GETINFO]);
        allocProc = reinterpret_cast<VwAllocProcFn>(table[VW_RTN_ALLOCPROC]);
        freeProc = reinterpret_cast<VwFreeProcFn>(table[VW_RTN_FREEPROC]);
        localUp = reinterpret_cast<VwLocalUpFn>(table[VW_RTN_LOCALUP]);
        localDown = reinterpret_cast<VwLocalDownFn>(table[VW_RTN_LOCALDOWN]);
        setSoRtn = reinterpret_cast<VwSetSoRtnFn>(table[VW_RTN_SETSORTN]);
        setUser = reinterpret_cast<VwSetUserFn>(table[VW_RTN_SETUSER]);
        getData = reinterpret_cast<VwGetDataFn>(table[VW_RTN_GETDATA]);
        setData = reinterpret_cast<VwSetDataFn>(table[VW_RTN_SETDATA]);
        open = reinterpret_cast<VwStreamOpenFn>(table[VW_RTN_STREAMOPEN]);
        section = reinterpret_cast<VwStreamSectionFn>(table[VW_RTN_STREAMSECTION]);
        read = reinterpret_cast<VwStreamReadFn>(table[VW_RTN_STREAMREAD]);
        tell = reinterpret_cast<VwStreamTellFn>(table[VW_RTN_STREAMTELL]);
        seek = reinterpret_cast<VwStreamSeekFn>(table[VW_RTN_STREAMSEEK]);
    }
    // Left loaded: the sanitizers report leaks with the module's symbols.
};

// The local static is built on the first call and reused after that, so a failed load is also
// remembered and reported by each test of the fixture.
Module& TheModule() {
    static Module module;
    return module;
}

class ModuleTest : public ::testing::Test {
protected:
    void SetUp() override {
        m = &TheModule();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test calls through
        // the null pointers of a module that did not load.
        ASSERT_EQ(m->error, "");
    }
    Module* m = nullptr;
};

// A sentinel to fill host tables with, so that untouched entries show.
void Sentinel() {}

TEST_F(ModuleTest, RoutineTable) {
    struct Case {
        std::uint16_t count;
        bool writesDoSpecial;
    };
    // Counts below 18 must still fill the first 18 entries. 0x8000 and 0xFFFF show that the count
    // is taken as unsigned: as signed 16-bit numbers they would be negative and VwDoSpecial would
    // be left out.
    const Case cases[] = {{18, false}, {0, false}, {17, false}, {19, true},
                          {20, true},  {0x8000, true}, {0xFFFF, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        // One entry more than the full table, to catch a write past its end when the count asks
        // for more entries than exist.
        VwRoutine table[VW_RTN_FULL_COUNT + 1];
        for (VwRoutine& entry : table) entry = &Sentinel;
        m->getRtns(table, c.count);
        for (int i = 0; i < VW_RTN_MIN_COUNT; ++i) {
            SCOPED_TRACE(i);
            // Slots 15 and 16 have no routine. The module has to write null there, since an entry
            // it merely skipped would still hold the sentinel.
            if (kEntryNames[i] == nullptr) {
                EXPECT_EQ(table[i], nullptr);
                continue;
            }
            const auto want = reinterpret_cast<VwRoutine>(dlsym(m->handle, kEntryNames[i]));
            ASSERT_NE(want, nullptr) << kEntryNames[i] << " is not exported";
            EXPECT_EQ(table[i], want) << kEntryNames[i];
            // The module's own, not the copy this test program links.
        }
        const auto doSpecial = reinterpret_cast<VwRoutine>(dlsym(m->handle, "VwDoSpecial"));
        ASSERT_NE(doSpecial, nullptr);
        EXPECT_EQ(table[VW_RTN_DOSPECIAL], c.writesDoSpecial ? doSpecial : &Sentinel);
        EXPECT_EQ(table[VW_RTN_FULL_COUNT], &Sentinel) << "nothing beyond the table";
    }
    // This program links its own copy of the entry points. If the table led to that copy, the two
    // addresses would be equal and the tests here would not exercise the loaded module.
    EXPECT_NE(m->table[VW_RTN_STREAMOPEN], reinterpret_cast<VwRoutine>(&VwStreamOpen))
        << "the table points at the module's entry points";
}

TEST_F(ModuleTest, EntriesThatDoNothingAcceptAnything) {
    // Null for both arguments shows that these entries look at neither. There is no result to
    // check, so the test fails only by crashing.
    reinterpret_cast<VwStreamCloseFn>(m->table[VW_RTN_STREAMCLOSE])(nullptr, nullptr);
    reinterpret_cast<VwStreamReadRecordFn>(m->table[VW_RTN_STREAMREADRECORD])(nullptr, nullptr);
    reinterpret_cast<VwDoSpecialFn>(m->table[VW_RTN_DOSPECIAL])(nullptr, nullptr);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// "Mmm dd yyyy": an English month, the day in two characters (a space
// before a single digit), the year in four digits.
std::string DateShapeError(const std::string& s) {
    static const std::set<std::string> months = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    if (s.size() != 11) return "length " + std::to_string(s.size());
    if (months.count(s.substr(0, 3)) == 0) return "month " + s.substr(0, 3);
    if (s[3] != ' ' || s[6] != ' ') return "separators";
    // A leading space counts as zero tens: " 1" gives 1 and "23" gives 23. The sum means nothing
    // when a character is no digit, but the next check returns before it is used.
    const int day = (s[4] == ' ' ? 0 : s[4] - '0') * 10 + (s[5] - '0');
    // The first character may be a space or 1 to 3, so "Jan 01 1970" is refused here for its zero.
    if (!(s[4] == ' ' || (s[4] >= '1' && s[4] <= '3')) || !IsDigit(s[5])) return "day digits";
    if (s[4] == ' ' && s[5] == '0') return "day 0";
    if (day < 1 || day > 31) return "day " + std::to_string(day);
    if (s[4] != ' ' && day < 10) return "single-digit day written with a zero";
    for (int i = 7; i < 11; ++i) {
        if (!IsDigit(s[i])) return "year";
    }
    return "";
}

// Returns an empty string for a good "hh:mm:ss" and otherwise names the first check that failed.
// The length comes first because the later checks index up to character 7.
std::string TimeShapeError(const std::string& s) {
    if (s.size() != 8) return "length " + std::to_string(s.size());
    if (s[2] != ':' || s[5] != ':') return "separators";
    // All six digit places are checked before std::stoi, which would throw on text that does not
    // begin with a number.
    for (int i : {0, 1, 3, 4, 6, 7}) {
        if (!IsDigit(s[i])) return "digits";
    }
    // Seconds may reach 60, which leaves room for a leap second.
    if (std::stoi(s.substr(0, 2)) > 23 || std::stoi(s.substr(3, 2)) > 59 ||
        std::stoi(s.substr(6, 2)) > 60) {
        return "out of range";
    }
    return "";
}

TEST_F(ModuleTest, DateAndTimeShapeChecks) {
    // The checks used below, on texts of known shape.
    struct Case {
        const char* text;
        bool isDate;
        bool good;
    };
    // The bad texts each miss by one rule: "Jan 1 1970" has 10 characters instead of 11, "Mar  0
    // 2000" has the right shape but day 0, and "24:00:00" is one hour too far.
    const Case cases[] = {
        {"Dec 23 2026", true, true},  {"Jan  1 1970", true, true},  {"Jan 01 1970", true, false},
        {"Jan 1 1970", true, false},  {"jan 12 1970", true, false}, {"Feb 32 2000", true, false},
        {"Mar  0 2000", true, false}, {"00:00:00", false, true},    {"23:59:59", false, true},
        {"24:00:00", false, false},   {"1:00:00", false, false},    {"12-00-00", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string error = c.isDate ? DateShapeError(c.text) : TimeShapeError(c.text);
        EXPECT_EQ(error.empty(), c.good) << error;
    }
}

TEST_F(ModuleTest, GetInfo) {
    struct Case {
        std::uint16_t query;
        std::int32_t answer;
        Bytes written;  // the bytes written; for 8 and 9 only their count
    };
    // Puts the low byte first: 328 is 0x0148 and becomes the bytes 48 01.
    auto u16 = [](std::uint16_t v) {
        return Bytes{static_cast<std::uint8_t>(v & 0xFF), static_cast<std::uint8_t>(v >> 8)};
    };
    const std::uint32_t version = VW_INTERFACE_VERSION;
    Bytes versionBytes(4);
    std::memcpy(versionBytes.data(), &version, 4);
    Bytes ids;
    // Seven ids of two bytes each, 14 bytes in all; the count must agree with the 7 that query 6
    // answers.
    for (std::uint16_t id : {1012, 1013, 1014, 1015, 1016, 1017, 1058}) {
        const Bytes b = u16(id);
        ids.insert(ids.end(), b.begin(), b.end());
    }

    // Query 8 takes 12 bytes, 11 of date and a terminator; query 9 takes 9, 8 of time and a
    // terminator. Unknown queries answer 0 and write nothing. 0x8001 shows that the whole query
    // number counts: cut to its low byte it would be query 1.
    const Case cases[] = {
        {0, 0, {}},          {1, 1, u16(328)},  {2, 1, u16(380)}, {3, 1, u16(208)},
        {4, 1, u16(400)},    {5, 1, u16(440)},  {6, 1, u16(7)},   {7, 1, ids},
        {8, 1, Bytes(12)},   {9, 1, Bytes(9)},  {10, 1, u16(0)},  {11, 1, u16(0)},
        {12, 1, versionBytes}, {13, 0, {}},     {14, 0, {}},      {0x100, 0, {}},
        {0x8001, 0, {}},     {0xFFFF, 0, {}},
    };
    constexpr std::uint8_t kGuard = 0xA5;
    for (const Case& c : cases) {
        SCOPED_TRACE("query " + std::to_string(c.query));
        Bytes buffer(64, kGuard);
        EXPECT_EQ(m->getInfo(buffer.data(), c.query), c.answer);
        const std::size_t n = c.written.size();
        // Everything after the expected bytes must still hold the guard. For query 7 that is the
        // last 50 of the 64 bytes, and for a query answered with 0 it is the whole buffer.
        EXPECT_EQ(Bytes(buffer.begin() + static_cast<long>(n), buffer.end()), Bytes(64 - n, kGuard))
            << "written beyond the answer";
        const std::string text(buffer.begin(), buffer.begin() + static_cast<long>(n));
        if (c.query == VW_INFO_BUILD_DATE) {
            ASSERT_EQ(text.back(), '\0');
            // The terminator is cut off first, because the shape check wants exactly 11
            // characters.
            EXPECT_EQ(DateShapeError(text.substr(0, 11)), "") << '"' << text.substr(0, 11) << '"';
#ifdef PFS_EXPECTED_BUILD_DATE
            // Only a build that defines the expected text can compare it exactly; otherwise the
            // shape check above is all that is tested.
            EXPECT_EQ(text.substr(0, 11), PFS_EXPECTED_BUILD_DATE);
#endif
        } else if (c.query == VW_INFO_BUILD_TIME) {
            ASSERT_EQ(text.back(), '\0');
            EXPECT_EQ(TimeShapeError(text.substr(0, 8)), "") << '"' << text.substr(0, 8) << '"';
#ifdef PFS_EXPECTED_BUILD_TIME
            EXPECT_EQ(text.substr(0, 8), PFS_EXPECTED_BUILD_TIME);
#endif
        } else {
            EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + static_cast<long>(n)), c.written);
        }
    }
}

// One stream through the table.
struct HostStream {
    HostStream(Module* module, Bytes bytes) : m(module), mem(std::move(bytes)) {
        proc = m->allocProc();
        // Without a record there is nothing to attach the file to, so file stays null and the
        // destructor skips both steps.
        if (proc != nullptr) m->localUp(mem.Host(), &file, proc);
    }
    // The file is taken down before the record it was set up with is freed. Both happen in the
    // destructor body, while mem, which holds the host's side of the file, still exists.
    ~HostStream() {
        HostFile* back = nullptr;
        if (file != nullptr) m->localDown(file, &back);
        if (proc != nullptr) m->freeProc(proc);
    }
    // A copy would hold the same record and file, and both would be released twice.
    HostStream(const HostStream&) = delete;
    HostStream& operator=(const HostStream&) = delete;

    std::int16_t Open(std::int16_t typeId = VW_TYPE_PFS_WRITE_A) {
        const std::int16_t answer = m->open(file, typeId, nullptr, &info, proc);
        // Called even when the open was refused, so that tests can also drive a refused stream.
        // Only the answer of the open is returned.
        m->section(file, proc);
        return answer;
    }
    std::vector<std::string> Read() {
        // Drops the events sent by the open and the section, so the result holds those of this
        // read alone.
        rec.events.clear();
        m->read(file, proc);
        return rec.Take();
    }
    Bytes Snapshot() {
        // VwStreamTell stores the current position in the record, so it has to come before the
        // record is copied out; otherwise the copy would carry an older position.
        m->tell(file, proc);
        Bytes area(VW_SAVEAREA_SIZE);
        m->getData(area.data(), proc);
        return area;
    }
    std::uint32_t SavedPos() {
        const Bytes area = Snapshot();
        std::uint32_t pos = 0;
        // The position is the first four bytes of the save area. It is copied out because a byte
        // buffer promises no alignment for a 32-bit read.
        std::memcpy(&pos, area.data(), 4);
        return pos;
    }

    Module* m;
    pfstest::MemoryFile mem;
    pfstest::Recorder rec;
    FilterInfo info{};
    ProcData* proc = nullptr;
    BufferedFile* file = nullptr;
};

// Documents that take more than one window and many paragraphs.
Bytes WriteDocument() {
    pfstest::WriteDoc d;
    d.docType = 1;
    d.hfText[0] = "Page header";
    d.hfText[2] = "Page footer";
    d.tabSlots = {{15, 15}, {16, 40}};  // an ordinary and a decimal stop
    // The body is sized at 5000 against a file window of 2048 bytes, so reading it has to refill
    // the window.
    d.body = pfstest::SampleWriteBody(1, 5000);
    return d.Build();
}

Bytes FirstChoiceDocument() {
    pfstest::FirstChoiceDoc d;
    d.version = '3';
    d.hfText[0] = "Header";
    d.tabColumns = {20, 30};
    d.body = pfstest::SampleFirstChoiceBody('3', 5000);
    return d.Build();
}

// Finds the offset of the last 0x0E at or after `from`, searching backwards, or the document's
// size if there is none. `from` keeps a 0x0E among the header bytes from being taken for the end
// of the text. The index used is i - 1, so the unsigned counter cannot wrap even when `from` is 0.
std::size_t EndOfText(const Bytes& doc, std::size_t from) {
    for (std::size_t i = doc.size(); i > from; --i) {
        if (doc[i - 1] == 0x0E) return i - 1;
    }
    return doc.size();
}

TEST_F(ModuleTest, HostWithoutCallbacksReadsToTheEnd) {
    struct Case {
        const char* what;
        Bytes doc;
        std::int16_t typeId;
        // Where the search for the end of the text stops, so that it stays out of the header.
        std::size_t textFrom;
    };
    const Case cases[] = {
        {"Write document", WriteDocument(), VW_TYPE_PFS_WRITE_A, 1024},
        {"First Choice 3.0 document", FirstChoiceDocument(), VW_TYPE_FIRST_CHOICE_3, 512},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HostStream s(m, c.doc);
        ASSERT_NE(s.file, nullptr);
        // No VwSetSoRtn, no VwSetUser: every call reaches a default routine,
        // and every break means continue.
        ASSERT_EQ(m->open(s.file, c.typeId, nullptr, nullptr, s.proc), 0);
        m->section(s.file, s.proc);
        m->read(s.file, s.proc);
        // Strictly greater, because the read must have consumed the end mark itself and not merely
        // have stopped in front of it.
        EXPECT_GT(s.SavedPos(), EndOfText(c.doc, c.textFrom)) << "one read went past the end of the text";
    }
}

TEST_F(ModuleTest, BreakAnswers) {
    const Bytes doc = WriteDocument();
    for (const filtertest::BreakAnswer& c : filtertest::kBreakAnswers) {
        SCOPED_TRACE(c.answer);
        HostStream s(m, doc);
        s.rec.Install(s.proc, m->setSoRtn, m->setUser);
        // Only break code 1, the paragraph break, gets the answer under test. Other breaks get 0,
        // which continues, so a stop can only come from a paragraph break.
        s.rec.breakAnswer = [&](std::uint16_t code) { return code == 1 ? c.answer : 0; };
        ASSERT_EQ(s.Open(), 0);
        const std::vector<std::string> events = s.Read();
        int paragraphBreaks = 0;
        // rfind with position 0 only tries the start of the string, so this counts the events that
        // begin with "Break 1".
        for (const std::string& e : events) paragraphBreaks += e.rfind("Break 1", 0) == 0 ? 1 : 0;
        if (c.stops) {
            EXPECT_EQ(paragraphBreaks, 1) << pfstest::Join(events);
            // The break must be the last event of the read: after a stopping answer the module may
            // send nothing more.
            EXPECT_EQ(events.back().rfind("Break 1", 0), 0u) << "stops at once";
            EXPECT_FALSE(pfstest::EndsDocument(events));
        } else {
            // More than one break proves that the read went on past the first answer.
            EXPECT_GT(paragraphBreaks, 1);
            EXPECT_TRUE(pfstest::EndsDocument(events)) << "runs to the end";
        }
    }
}

// Every call of the test below: the callback id and the user words.
struct Seen {
    int id;
    std::uint32_t user1, user2;
};
// Global because the callbacks are plain functions, and the user words that could have led them to
// an object are what is being tested. The test clears it before use.
std::vector<Seen> seen;

// The routine of slot Id, of that slot's own type Rtn: records the call
// with its user words, the last two arguments of every callback.
template <int Id, typename Rtn>
struct Seeing;
// Takes the function pointer type apart into its arguments, so a single template yields a callback
// with the exact signature of any slot.
template <int Id, typename... Args>
struct Seeing<Id, std::int32_t (*)(Args...)> {
    static std::int32_t Call(Args... args) {
        // The tuple lets the arguments be picked by position from the end: with five arguments the
        // user words are numbers 3 and 4.
        const std::tuple<Args...> all(args...);
        constexpr std::size_t n = sizeof...(Args);
        seen.push_back({Id, std::get<n - 2>(all), std::get<n - 1>(all)});
        // Zero also tells the module to continue at a break, so one read can run through the
        // document.
        return 0;
    }
};

struct Slot {
    int id;
    SoRoutine routine;
};
template <int Id, typename Rtn>
Slot SeeingSlot() {
    // The static_cast compiles only if the generated function really has the slot's type. The
    // reinterpret_cast after it would accept any function and hide a mismatch.
    return {Id, reinterpret_cast<SoRoutine>(static_cast<Rtn>(&Seeing<Id, Rtn>::Call))};
}

TEST_F(ModuleTest, UserWordsReachEveryCallback) {
    const Bytes doc = WriteDocument();
    HostStream s(m, doc);
    const std::uint32_t user1 = 0xCAFEF00Du, user2 = 0x8BADF00Du;
    const Slot slots[] = {
        SeeingSlot<1, SoPutCharRtn>(),          SeeingSlot<2, SoPutTypedCharRtn>(),
        SeeingSlot<3, SoPutSpecialRtn>(),       SeeingSlot<4, SoPutCharAttrRtn>(),
        SeeingSlot<5, SoPutCharSizeRtn>(),      SeeingSlot<6, SoPutParaAlignRtn>(),
        SeeingSlot<7, SoPutParaIndentsRtn>(),   SeeingSlot<8, SoStartTabsRtn>(),
        SeeingSlot<9, SoEndTabsRtn>(),          SeeingSlot<10, SoPutTabStopRtn>(),
        SeeingSlot<11, SoPutMarginsRtn>(),      SeeingSlot<12, SoPutHdrFtrKindRtn>(),
        SeeingSlot<13, SoPutBreakRtn>(),        SeeingSlot<26, SoPutSectionKindRtn>(),
        SeeingSlot<46, SoPutParaSpacingRtn>(),
    };
    for (const Slot& slot : slots) m->setSoRtn(static_cast<std::int16_t>(slot.id), slot.routine, s.proc);
    m->setUser(user1, user2, s.proc);
    seen.clear();
    ASSERT_EQ(m->open(s.file, VW_TYPE_PFS_WRITE_A, nullptr, nullptr, s.proc), 0);
    m->section(s.file, s.proc);
    m->read(s.file, s.proc);

    // Slots 2 and 3 are installed and have their user words checked if they are called, but the
    // list of required callbacks below leaves them out.
    std::set<int> ids;
    for (const Seen& call : seen) {
        ids.insert(call.id);
        // Fatal, so that a wrong user word is reported once and not for every character of the
        // document.
        ASSERT_EQ(call.user1, user1) << "callback " << call.id;
        ASSERT_EQ(call.user2, user2) << "callback " << call.id;
    }
    // What any such document makes the module send.
    for (int id : {1, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 26, 46}) {
        EXPECT_EQ(ids.count(id), 1u) << "callback " << id << " was never called";
    }
}

TEST_F(ModuleTest, SaveAreaRoundTripAndResumption) {
    const Bytes doc = WriteDocument();
    HostStream s(m, doc);
    s.rec.Install(s.proc, m->setSoRtn, m->setUser);
    // Stops at each paragraph break, so one Read covers one paragraph and the snapshot falls
    // inside the document.
    s.rec.breakAnswer = [](std::uint16_t code) { return code == 1 ? 1 : 0; };
    ASSERT_EQ(s.Open(), 0);
    s.Read();
    s.Read();

    // Out and back in with the same bytes: nothing changes.
    const Bytes snapshot = s.Snapshot();
    m->setData(snapshot.data(), s.proc);
    Bytes again(VW_SAVEAREA_SIZE);
    // Read back without another VwStreamTell, which would store the position anew and could hide a
    // position that VwSetData had failed to restore.
    m->getData(again.data(), s.proc);
    EXPECT_EQ(again, snapshot);

    // Further reads, then back to the snapshot: the same text again.
    const std::vector<std::string> next = s.Read();
    // Two more reads move the stream beyond the paragraph to be repeated, so the seek really has
    // to go back.
    s.Read();
    s.Read();
    m->setData(snapshot.data(), s.proc);
    // VwSetData restores only the record. The seek then moves the file to the position in it, so
    // it must come second and before the next read.
    ASSERT_EQ(m->seek(s.file, s.proc), 0);
    EXPECT_EQ(s.Read(), next);
}

TEST_F(ModuleTest, EntriesOutsideTheTable) {
    // The load and unload entry answers 1 for every reason; the section data
    // entries accept anything.
    static_assert(std::is_same_v<VwModuleEntryFn, decltype(&VwModuleEntry)>);
    static_assert(std::is_same_v<VwGetSectionDataFn, decltype(&VwGetSectionData)>);
    static_assert(std::is_same_v<VwSetSectionDataFn, decltype(&VwSetSectionData)>);
    // Looked up by name, since these three entries have no slot in the routine table.
    const auto entry = reinterpret_cast<VwModuleEntryFn>(dlsym(m->handle, "VwModuleEntry"));
    const auto getSection =
        reinterpret_cast<VwGetSectionDataFn>(dlsym(m->handle, "VwGetSectionData"));
    const auto setSection =
        reinterpret_cast<VwSetSectionDataFn>(dlsym(m->handle, "VwSetSectionData"));
    ASSERT_NE(entry, nullptr);
    ASSERT_NE(getSection, nullptr);
    ASSERT_NE(setSection, nullptr);
    for (std::uint32_t reason : {0u, 1u, 2u, 3u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(reason);
        EXPECT_EQ(entry(nullptr, reason, nullptr), 1);
        // Repeats the call with a real handle and a non-null last argument, to show that the
        // answer does not depend on them.
        EXPECT_EQ(entry(m->handle, reason, &reason), 1);
    }
    getSection(nullptr, nullptr);
    setSection(nullptr, nullptr);
}

TEST_F(ModuleTest, StreamsOnSeveralThreadsShareNothing) {
    const Bytes docs[] = {WriteDocument(), FirstChoiceDocument()};
    const std::int16_t types[] = {VW_TYPE_PFS_WRITE_A, VW_TYPE_FIRST_CHOICE_3};
    auto convert = [&](int which) {
        HostStream s(m, docs[which]);
        s.rec.Install(s.proc, m->setSoRtn, m->setUser);
        s.rec.breakAnswer = [](std::uint16_t code) { return code == 1 ? 1 : 0; };
        std::vector<std::string> all;
        if (s.Open(types[which]) != 0) return all;
        // The bound ends the test even if a fault kept the document from ever finishing.
        for (int i = 0; i < 10000; ++i) {
            std::vector<std::string> part = s.Read();
            all.insert(all.end(), part.begin(), part.end());
            if (pfstest::EndsDocument(part)) break;
        }
        return all;
    };
    // Converted one after the other before any thread starts, as the reference for the results
    // below.
    const std::vector<std::string> alone[] = {convert(0), convert(1)};
    ASSERT_TRUE(pfstest::EndsDocument(alone[0]));
    ASSERT_TRUE(pfstest::EndsDocument(alone[1]));

    constexpr int kThreads = 6;
    // Sized before the threads start, so each one writes only its own element and the vector never
    // moves; no lock is needed.
    std::vector<std::vector<std::string>> results(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value because the loop goes on changing it. The rest is captured by
        // reference and outlives the threads, which are joined below.
        threads.emplace_back([&, t] {
            // Even threads convert the Write document and odd ones the First Choice document, so
            // both kinds run at once. Each round replaces the result of the one before, and the
            // last is compared.
            for (int round = 0; round < 3; ++round) results[t] = convert(t % 2);
        });
    }
    for (std::thread& t : threads) t.join();
    for (int t = 0; t < kThreads; ++t) {
        SCOPED_TRACE(t);
        // Compared inside EXPECT_TRUE, so a difference prints the thread's number and not two
        // complete event lists.
        EXPECT_TRUE(results[t] == alone[t % 2]) << "thread " << t << " converted differently";
    }
}

TEST_F(ModuleTest, TellRightAfterOpenStoresWhereTheTextBegins) {
    HostStream s(m, FirstChoiceDocument());
    ASSERT_EQ(s.Open(VW_TYPE_FIRST_CHOICE_3), 0);
    // The text of a First Choice document begins at offset 512, right after the header, and no
    // read has moved the position yet.
    EXPECT_EQ(s.SavedPos(), 512u);
}

TEST_F(ModuleTest, RefusedDocumentAndTypeNames) {
    struct Case {
        std::int16_t typeId;
        const char* name;
    };
    // 9999 is not among the ids that VwGetInfo lists, and it gets the same name as 1058.
    const Case cases[] = {{1012, "PFS: WRITE A"}, {1016, "IBM Writing Assistant"},
                          {1058, "PFS: First Choice 3.0"}, {9999, "PFS: First Choice 3.0"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typeId);
        // 3000 spaces hold no signature, so the document is refused whichever type is asked for.
        HostStream s(m, Bytes(3000, 0x20));
        s.rec.Install(s.proc, m->setSoRtn, m->setUser);
        // Filled with a pattern first, so the checks below prove that the fields and the
        // terminator of the name are written even when the open is refused.
        std::memset(&s.info, 0x5A, sizeof s.info);
        EXPECT_EQ(s.Open(c.typeId), -1);
        EXPECT_EQ(s.info.infoWord1, 120);
        EXPECT_EQ(s.info.infoWord2, 1);
        EXPECT_STREQ(s.info.typeName, c.name);
        // After a refused open a read sends just an empty tab table: no text and no break.
        EXPECT_EQ(s.Read(), (std::vector<std::string>{"StartTabs", "EndTabs"}));
    }
}

}  // namespace
