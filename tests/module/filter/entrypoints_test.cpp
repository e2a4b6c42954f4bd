// The short entry points, seen from inside the instance record: callback
// slots, user words, the save area, allocation and its failures.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "breakanswers.h"
#include "filter/procdata.h"
#include "platform/memory.h"
#include "support/docbuilder.h"
#include "support/memfile.h"
#include "support/stream.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// An instance record, released at the end of the test.
struct Proc {
    Proc() : p(VwAllocProc()) {}
    // p is null when the allocation failed. That needs no check here, because VwFreeProc must
    // accept null, as FreeProcReleasesOnlyRecordsOfItsOwn requires.
    ~Proc() { VwFreeProc(p); }
    // A copy would hold the same record, and both destructors would release it.
    Proc(const Proc&) = delete;
    Proc& operator=(const Proc&) = delete;
    ProcData* p;
    // The destructor does not release this one. A test that fills it calls pfs::FreeBufferedFile
    // itself at its end.
    BufferedFile* file = nullptr;  // for the tests that make one with VwLocalUp
};

// Turns fault injection off again whatever the test did.
struct NoFaultsAfter {
    // Done in a destructor because a failed ASSERT returns from the test at once; a fault still
    // pending would then hit an allocation in some later test.
    ~NoFaultsAfter() { pfs::platform::FailNthAllocation(0); }
};

// Copies the whole record byte by byte, so comparing two snapshots shows a change anywhere in it,
// including fields that the test does not name.
Bytes BytesOf(const ProcData* p) {
    const auto* b = reinterpret_cast<const std::uint8_t*>(p);
    return Bytes(b, b + sizeof(ProcData));
}

// The tests use these two for their addresses, not their answers. Having two lets a slot start
// with a routine that is neither the default nor the one being installed.
std::int32_t Marker(std::uint32_t, std::uint32_t) { return 0; }
std::int32_t OtherMarker(std::uint32_t, std::uint32_t) { return 0; }
SoRoutine MarkerRtn() { return reinterpret_cast<SoRoutine>(&Marker); }
SoRoutine OtherRtn() { return reinterpret_cast<SoRoutine>(&OtherMarker); }

// Copies the callback slots by index. Ids start at 1, so id 1 is slot 0 and id 13 is slot 12.
std::array<SoRoutine, SO_ID_COUNT> Slots(const ProcData* p) {
    std::array<SoRoutine, SO_ID_COUNT> slots{};
    for (int i = 0; i < SO_ID_COUNT; ++i) slots[i] = p->soRtn[i];
    return slots;
}

// A fresh record therefore has no routines in its slots yet, which is why the tests that send
// callbacks call VwLocalUp first.
TEST(EntryPoints, AllocProcGivesAZeroFilledRecord) {
    Proc proc;
    ASSERT_NE(proc.p, nullptr);
    const Bytes bytes = BytesOf(proc.p);
    EXPECT_EQ(bytes, Bytes(sizeof(ProcData), 0));
}

TEST(EntryPoints, FreeProcReleasesOnlyRecordsOfItsOwn) {
    // Each of these must be a no-op: the sanitizers see any touch of memory
    // that is not a live record.
    VwFreeProc(nullptr);
    // This record did not come from VwAllocProc, so VwFreeProc has to leave it alone although the
    // pointer is valid.
    ProcData onStack{};
    VwFreeProc(&onStack);
    ProcData* p = VwAllocProc();
    ASSERT_NE(p, nullptr);
    VwFreeProc(p);
    VwFreeProc(p);  // already released: found no more
}

TEST(EntryPoints, SetSoRtnChangesOnlyTheSlotOfAValidId) {
    struct Case {
        std::int16_t id;
        bool nullRoutine;
        int changedSlot;  // slot index that changes; -1 none
    };
    // A valid id changes slot id - 1: 13 changes slot 12 and 65 changes slot 64. The ids 0 and 66,
    // just outside the range, and the negative ones change nothing, with or without a routine.
    const Case cases[] = {
        {0, false, -1},     {66, false, -1},   {-1, false, -1}, {-32768, false, -1},
        {32767, false, -1}, {-65, false, -1},  {1, false, 0},   {13, false, 12},
        {65, false, 64},    {30, false, 29},   {0, true, -1},   {66, true, -1},
        {1, true, 0},       {13, true, 12},    {65, true, 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("id " + std::to_string(c.id) + (c.nullRoutine ? " null routine" : ""));
        Proc proc;
        VwLocalUp(nullptr, &proc.file, proc.p);  // resets every slot
        // Something other than the default in every slot first, so that a
        // null routine shows it puts the default back.
        for (int id = 1; id <= SO_ID_COUNT; ++id) proc.p->soRtn[id - 1] = OtherRtn();
        const auto before = Slots(proc.p);
        // For a refused id the slots alone would not be enough: a write just outside the slot
        // array would land in another field, and this copy shows it.
        const Bytes recordBefore = BytesOf(proc.p);

        VwSetSoRtn(c.id, c.nullRoutine ? nullptr : MarkerRtn(), proc.p);

        const auto after = Slots(proc.p);
        for (int i = 0; i < SO_ID_COUNT; ++i) {
            if (i != c.changedSlot) {
                EXPECT_EQ(after[i], before[i]) << "slot " << i;
                continue;
            }
            // NoOpRoutine takes the id, not the slot index. The default depends on the id because
            // the slots' routines differ in their parameters.
            const SoRoutine want = c.nullRoutine ? pfs::NoOpRoutine(c.id) : MarkerRtn();
            EXPECT_EQ(after[i], want) << "slot " << i;
        }
        if (c.changedSlot < 0) {
            EXPECT_EQ(BytesOf(proc.p), recordBefore);
        }
        pfs::FreeBufferedFile(proc.file);
    }
}

// Fixes the order a host has to keep: VwLocalUp first, then VwSetSoRtn, since VwLocalUp puts the
// default back in each slot. The user words are not part of that reset and may be set before it.
TEST(EntryPoints, LocalUpResetsSlotsInstalledBeforeIt) {
    pfstest::MemoryFile mem;
    Proc proc;
    for (std::int16_t id = 1; id <= SO_ID_COUNT; ++id) VwSetSoRtn(id, MarkerRtn(), proc.p);
    VwSetUser(0x11223344u, 0x55667788u, proc.p);
    BufferedFile* file = nullptr;
    VwLocalUp(mem.Host(), &file, proc.p);
    ASSERT_NE(file, nullptr);
    for (int id = 1; id <= SO_ID_COUNT; ++id) {
        EXPECT_EQ(proc.p->soRtn[id - 1], pfs::NoOpRoutine(id)) << "id " << id;
    }
    EXPECT_EQ(proc.p->user1, 0x11223344u);
    EXPECT_EQ(proc.p->user2, 0x55667788u);
    // Nothing is read from the host until the stream is opened.
    EXPECT_EQ(mem.reads + mem.seeks + mem.tells, 0);
    // VwLocalDown ends the buffered file and hands back the same host pointer that VwLocalUp was
    // given.
    HostFile* back = nullptr;
    VwLocalDown(file, &back);
    EXPECT_EQ(back, mem.Host());
}

// What the callbacks of the test below received: one entry per call, with
// the user words that came with it.
struct Call {
    int id;
    // The arguments in decimal, separated by spaces, so that one string comparison serves
    // callbacks of any signature. The tab stop {4, 0x2E, 0, 0, 1440} becomes "4 46 1440".
    std::string args;
    std::uint32_t user1, user2;
};
// Shared by the tests of this file and never emptied by the callbacks, so a test clears it just
// before the calls it wants to count.
std::vector<Call> calls;

// The answer returned here is what the module receives from the callback. It is 0 except for
// OnBreak, which passes breakAnswer.
std::int32_t Note(int id, std::string args, std::uint32_t u1, std::uint32_t u2,
                  std::int32_t answer = 0) {
    calls.push_back({id, std::move(args), u1, u2});
    return answer;
}
// long long holds both the unsigned 16-bit and the signed 32-bit arguments without changing their
// value, so an indent of -144 stays "-144".
std::string Str(long long v) { return std::to_string(v); }

std::int32_t OnChar(std::uint16_t c, std::uint32_t u1, std::uint32_t u2) {
    return Note(SO_ID_PUTCHAR, Str(c), u1, u2);
}
std::int32_t OnTyped(std::uint16_t c, std::uint16_t k, std::uint32_t u1, std::uint32_t u2) {
    return Note(SO_ID_PUTTYPEDCHAR, Str(c) + " " + Str(k), u1, u2);
}
std::int32_t OnSpecial(std::uint16_t c, std::uint16_t z, std::uint32_t u1, std::uint32_t u2) {
    return Note(SO_ID_PUTSPECIAL, Str(c) + " " + Str(z), u1, u2);
}
std::int32_t OnAttr(std::uint16_t a, std::uint16_t s, std::uint32_t u1, std::uint32_t u2) {
    return Note(SO_ID_PUTCHARATTR, Str(a) + " " + Str(s), u1, u2);
}
std::int32_t OnSize(std::uint16_t s, std::uint32_t u1, std::uint32_t u2) {
    return Note(SO_ID_PUTCHARSIZE, Str(s), u1, u2);
}
std::int32_t OnAlign(std::uint16_t a, std::uint32_t u1, std::uint32_t u2) {
    return Note(SO_ID_PUTPARAALIGN, Str(a), u1, u2);
}
std::int32_t OnIndents(std::int32_t l, std::int32_t r, std::int32_t f, std::uint32_t u1,
                       std::uint32_t u2) {
    return Note(SO_ID_PUTPARAINDENTS, Str(l) + " " + Str(r) + " " + Str(f), u1, u2);
}
std::int32_t OnStartTabs(std::uint32_t u1, std::uint32_t u2) {
    return Note(SO_ID_STARTTABS, "", u1, u2);
}
std::int32_t OnEndTabs(std::uint32_t u1, std::uint32_t u2) {
    return Note(SO_ID_ENDTABS, "", u1, u2);
}
// The fields are turned into text during the call, so nothing here depends on the tab stop record
// living on after it.
std::int32_t OnTabStop(const TabStopRec* t, std::uint32_t u1, std::uint32_t u2) {
    return Note(SO_ID_PUTTABSTOP, Str(t->kind) + " " + Str(t->alignChar) + " " + Str(t->position),
                u1, u2);
}
std::int32_t OnMargins(std::int32_t l, std::int32_t r, std::uint32_t u1, std::uint32_t u2) {
    return Note(SO_ID_PUTMARGINS, Str(l) + " " + Str(r), u1, u2);
}
std::int32_t OnHdrFtr(std::uint16_t k, std::uint16_t t, std::uint32_t u1, std::uint32_t u2) {
    return Note(SO_ID_PUTHDRFTRKIND, Str(k) + " " + Str(t), u1, u2);
}
// A global, because the callback is a plain function pointer and has nowhere else to find the
// answer a test wants.
std::int32_t breakAnswer = 0;
std::int32_t OnBreak(std::uint16_t c, std::uint16_t z, std::uint32_t u1, std::uint32_t u2) {
    return Note(SO_ID_PUTBREAK, Str(c) + " " + Str(z), u1, u2, breakAnswer);
}
std::int32_t OnSection(std::uint16_t z, std::uint32_t u1, std::uint32_t u2) {
    return Note(SO_ID_PUTSECTIONKIND, Str(z), u1, u2);
}
std::int32_t OnSpacing(std::uint16_t k, std::int32_t l, std::int32_t b, std::int32_t a,
                       std::uint32_t u1, std::uint32_t u2) {
    return Note(SO_ID_PUTPARASPACING, Str(k) + " " + Str(l) + " " + Str(b) + " " + Str(a), u1, u2);
}

// The callers name the slot's routine type explicitly, so a handler with other parameters fails to
// compile. Without that, the cast would accept any function and the mismatch would first show when
// the module calls it.
template <typename Rtn>
SoRoutine Generic(Rtn rtn) {
    return reinterpret_cast<SoRoutine>(rtn);
}

// Must run after VwLocalUp, which would otherwise put the defaults back. Ids not listed here keep
// whatever their slot holds.
void InstallAll(ProcData* p) {
    VwSetSoRtn(SO_ID_PUTCHAR, Generic<SoPutCharRtn>(&OnChar), p);
    VwSetSoRtn(SO_ID_PUTTYPEDCHAR, Generic<SoPutTypedCharRtn>(&OnTyped), p);
    VwSetSoRtn(SO_ID_PUTSPECIAL, Generic<SoPutSpecialRtn>(&OnSpecial), p);
    VwSetSoRtn(SO_ID_PUTCHARATTR, Generic<SoPutCharAttrRtn>(&OnAttr), p);
    VwSetSoRtn(SO_ID_PUTCHARSIZE, Generic<SoPutCharSizeRtn>(&OnSize), p);
    VwSetSoRtn(SO_ID_PUTPARAALIGN, Generic<SoPutParaAlignRtn>(&OnAlign), p);
    VwSetSoRtn(SO_ID_PUTPARAINDENTS, Generic<SoPutParaIndentsRtn>(&OnIndents), p);
    VwSetSoRtn(SO_ID_STARTTABS, Generic<SoStartTabsRtn>(&OnStartTabs), p);
    VwSetSoRtn(SO_ID_ENDTABS, Generic<SoEndTabsRtn>(&OnEndTabs), p);
    VwSetSoRtn(SO_ID_PUTTABSTOP, Generic<SoPutTabStopRtn>(&OnTabStop), p);
    VwSetSoRtn(SO_ID_PUTMARGINS, Generic<SoPutMarginsRtn>(&OnMargins), p);
    VwSetSoRtn(SO_ID_PUTHDRFTRKIND, Generic<SoPutHdrFtrKindRtn>(&OnHdrFtr), p);
    VwSetSoRtn(SO_ID_PUTBREAK, Generic<SoPutBreakRtn>(&OnBreak), p);
    VwSetSoRtn(SO_ID_PUTSECTIONKIND, Generic<SoPutSectionKindRtn>(&OnSection), p);
    VwSetSoRtn(SO_ID_PUTPARASPACING, Generic<SoPutParaSpacingRtn>(&OnSpacing), p);
}

TEST(EntryPoints, EveryCallbackGetsItsArgumentsAndTheUserWords) {
    struct Case {
        const char* what;
        void (*send)(ProcData*);
        int id;
        // Holds the full argument list the callback should see, including values the module adds
        // itself: PutTypedChar with 0x20 arrives as "32 7", and PutParaSpacing with 480 as "1 480
        // 0 0".
        const char* args;
    };
    // Static because the lambda that uses it has no capture; with a capture it could not convert
    // to the plain function pointer in Case.
    static const TabStopRec stop{4, 0x2E, 0, 0, 1440};
    const Case cases[] = {
        {"PutChar", [](ProcData* p) { pfs::PutChar(p, 0x41); }, SO_ID_PUTCHAR, "65"},
        {"PutTypedChar", [](ProcData* p) { pfs::PutTypedChar(p, 0x20); }, SO_ID_PUTTYPEDCHAR,
         "32 7"},
        {"PutSpecial", [](ProcData* p) { pfs::PutSpecial(p, 4); }, SO_ID_PUTSPECIAL, "4 0"},
        {"PutCharAttr", [](ProcData* p) { pfs::PutCharAttr(p, 11, 1); }, SO_ID_PUTCHARATTR, "11 1"},
        {"PutCharSize", [](ProcData* p) { pfs::PutCharSize(p, 24); }, SO_ID_PUTCHARSIZE, "24"},
        {"PutParaAlign", [](ProcData* p) { pfs::PutParaAlign(p, 3); }, SO_ID_PUTPARAALIGN, "3"},
        {"PutParaIndents", [](ProcData* p) { pfs::PutParaIndents(p, 288, -144, 576); },
         SO_ID_PUTPARAINDENTS, "288 -144 576"},
        {"StartTabs", [](ProcData* p) { pfs::StartTabs(p); }, SO_ID_STARTTABS, ""},
        {"EndTabs", [](ProcData* p) { pfs::EndTabs(p); }, SO_ID_ENDTABS, ""},
        {"PutTabStop", [](ProcData* p) { pfs::PutTabStop(p, &stop); }, SO_ID_PUTTABSTOP,
         "4 46 1440"},
        {"PutMargins", [](ProcData* p) { pfs::PutMargins(p, 1440, 10080); }, SO_ID_PUTMARGINS,
         "1440 10080"},
        {"PutHdrFtrKind", [](ProcData* p) { pfs::PutHdrFtrKind(p, 2); }, SO_ID_PUTHDRFTRKIND,
         "2 3"},
        {"PutBreak", [](ProcData* p) { pfs::PutBreak(p, 6); }, SO_ID_PUTBREAK, "6 0"},
        {"PutSectionKind", [](ProcData* p) { pfs::PutSectionKind(p); }, SO_ID_PUTSECTIONKIND,
         "0"},
        {"PutParaSpacing", [](ProcData* p) { pfs::PutParaSpacing(p, 480); },
         SO_ID_PUTPARASPACING, "1 480 0 0"},
    };
    struct Words {
        std::uint32_t user1, user2;
    };
    // The two words of a pair differ in the later rows, so swapped words show, and the values with
    // the top bit set show a word that was narrowed on its way.
    const Words words[] = {{0, 0}, {0xDEADBEEFu, 0x01234567u}, {0xFFFFFFFFu, 0x80000000u}};
    for (const Words& w : words) {
        Proc proc;
        VwLocalUp(nullptr, &proc.file, proc.p);
        InstallAll(proc.p);
        VwSetUser(w.user1, w.user2, proc.p);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + " with user words " + std::to_string(w.user1) +
                         ", " + std::to_string(w.user2));
            calls.clear();
            c.send(proc.p);
            // Fatal, because the checks below read calls[0]. It also catches a helper that calls
            // more than one of the installed routines.
            ASSERT_EQ(calls.size(), 1u);
            EXPECT_EQ(calls[0].id, c.id);
            EXPECT_EQ(calls[0].args, c.args);
            EXPECT_EQ(calls[0].user1, w.user1);
            EXPECT_EQ(calls[0].user2, w.user2);
        }
        pfs::FreeBufferedFile(proc.file);
    }
}

TEST(EntryPoints, StreamSectionAnnouncesOneSection) {
    Proc proc;
    VwLocalUp(nullptr, &proc.file, proc.p);
    InstallAll(proc.p);
    // Two different small values, so that the checks below would notice the words arriving in the
    // wrong order.
    VwSetUser(7, 8, proc.p);
    calls.clear();
    EXPECT_EQ(VwStreamSection(nullptr, proc.p), 0) << "the file is not used";
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].id, SO_ID_PUTSECTIONKIND);
    EXPECT_EQ(calls[0].args, "0");
    EXPECT_EQ(calls[0].user1, 7u);
    EXPECT_EQ(calls[0].user2, 8u);
    pfs::FreeBufferedFile(proc.file);
}

TEST(EntryPoints, BreakAnswerStopsOnlyWhenItsLowHalfIsOne) {
    Proc proc;
    VwLocalUp(nullptr, &proc.file, proc.p);
    // Asked before InstallAll, while the slot still holds the default that VwLocalUp put there.
    EXPECT_FALSE(pfs::PutBreak(proc.p, 1)) << "the default break routine means continue";
    InstallAll(proc.p);
    for (const filtertest::BreakAnswer& c : filtertest::kBreakAnswers) {
        SCOPED_TRACE(c.answer);
        breakAnswer = c.answer;
        // OnBreak reads breakAnswer at each call, so one installation serves all rows. For example
        // 0x10001 has the low half 1 and must give true, while 0x101 must give false.
        EXPECT_EQ(pfs::PutBreak(proc.p, 1), c.stops);
    }
    // The variable outlives this test, and a leftover value that means stop would change what
    // PutBreak returns in a later one.
    breakAnswer = 0;
    pfs::FreeBufferedFile(proc.file);
}

TEST(EntryPoints, DefaultRoutinesAreCallableWithEverySlotsType) {
    // Under the function sanitizer a default of the wrong type fails here.
    Proc proc;
    VwLocalUp(nullptr, &proc.file, proc.p);
    const TabStopRec stop{1, 0, 0, 0, 720};
    pfs::PutChar(proc.p, 'x');
    pfs::PutTypedChar(proc.p, ' ');
    pfs::PutSpecial(proc.p, 4);
    pfs::PutCharAttr(proc.p, 2, 1);
    pfs::PutCharSize(proc.p, 24);
    pfs::PutParaAlign(proc.p, 1);
    pfs::PutParaIndents(proc.p, 0, 0, 0);
    pfs::StartTabs(proc.p);
    pfs::PutTabStop(proc.p, &stop);
    pfs::EndTabs(proc.p);
    pfs::PutMargins(proc.p, 0, 0);
    pfs::PutHdrFtrKind(proc.p, 1);
    EXPECT_FALSE(pfs::PutBreak(proc.p, 2));
    pfs::PutSectionKind(proc.p);
    pfs::PutParaSpacing(proc.p, 240);
    // And a null routine puts the same default back.
    InstallAll(proc.p);
    // Takes out the noting routines again, one id at a time. The empty call list below then proves
    // that PutChar and PutBreak no longer reach them.
    for (std::int16_t id = 1; id <= SO_ID_COUNT; ++id) VwSetSoRtn(id, nullptr, proc.p);
    calls.clear();
    pfs::PutChar(proc.p, 'x');
    EXPECT_FALSE(pfs::PutBreak(proc.p, 1));
    EXPECT_TRUE(calls.empty());
    pfs::FreeBufferedFile(proc.file);
}

TEST(EntryPoints, StreamOpenKeepsCallbacksAndUserWords) {
    pfstest::WriteDoc doc;
    doc.body = pfstest::B("Text\x0D\x0E");
    pfstest::MemoryFile mem(doc.Build());
    Proc proc;
    BufferedFile* file = nullptr;
    VwLocalUp(mem.Host(), &file, proc.p);
    ASSERT_NE(file, nullptr);
    InstallAll(proc.p);
    VwSetSoRtn(40, MarkerRtn(), proc.p);  // an id the module never calls
    VwSetUser(0x01020304u, 0x05060708u, proc.p);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(proc.p);
    // The comparison starts at soRtn and runs to the end of the record. What lies before it is
    // left out, so opening the stream is free to change it.
    const std::size_t from = offsetof(ProcData, soRtn);
    const Bytes before(bytes + from, bytes + sizeof(ProcData));
    // Opens the same stream twice, since a second open must succeed and leave the callbacks and
    // the user words alone just as the first does.
    for (int open = 1; open <= 2; ++open) {
        SCOPED_TRACE(open);
        EXPECT_EQ(VwStreamOpen(file, VW_TYPE_PFS_WRITE_A, nullptr, nullptr, proc.p), 0);
        EXPECT_EQ(Bytes(bytes + from, bytes + sizeof(ProcData)), before);
    }
    HostFile* back = nullptr;
    VwLocalDown(file, &back);
}

TEST(EntryPoints, AnySaveAreaFromTheHostReadsToAnEnd) {
    // A save area that comes back from the host is outside input: whatever
    // it holds, reads stay inside the records and come to an end.
    struct Case {
        const char* what;
        std::uint8_t fill;
        std::uint32_t savedPos;
    };
    // The fill puts extreme values into the other saved fields, while the positions fall before
    // the text, in it and beyond any end. Position 1030, for instance, is six bytes past the 1024
    // that the third row calls the text.
    const Case cases[] = {
        {"all bits set, position far past the end", 0xFF, 0xFFFFFFFFu},
        {"all bits set, position in the text", 0xFF, 1030},
        {"0x80 everywhere, position at the text", 0x80, 1024},
        {"0x7F everywhere, position 0", 0x7F, 0},
        {"zero, position in the header", 0x00, 300},
    };
    pfstest::WriteDoc writeDoc;
    writeDoc.hfText[0] = "Head";
    writeDoc.body = pfstest::SampleWriteBody(1, 3000);
    pfstest::FirstChoiceDoc fcDoc;
    fcDoc.version = '3';
    fcDoc.body = pfstest::SampleFirstChoiceBody('3', 3000);
    struct Doc {
        const char* what;
        Bytes bytes;
        std::int16_t typeId;
    };
    const Doc docs[] = {{"Write", writeDoc.Build(), VW_TYPE_PFS_WRITE_A},
                        {"First Choice 3.0", fcDoc.Build(), VW_TYPE_FIRST_CHOICE_3}};
    for (const Doc& d : docs) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(d.what) + ": " + c.what);
            pfstest::Stream s(d.bytes);
            ASSERT_EQ(s.Open(d.typeId), 0);
            std::vector<std::uint8_t> area(VW_SAVEAREA_SIZE, c.fill);
            // Overwrites the first four bytes, where the save area keeps its position, so the fill
            // remains in everything after them. memcpy is used because a byte buffer need not be
            // aligned for a 32-bit write.
            std::memcpy(area.data(), &c.savedPos, sizeof c.savedPos);
            s.Restore(area);
            // Asked to stop at every paragraph break, each read returns at
            // one; the first read that returns otherwise has met the end.
            s.rec.breakAnswer = [](std::uint16_t code) { return code == 1 ? 1 : 0; };
            // A read that was stopped leaves an event log whose last entry ends in " -> stop". An
            // empty log, or an entry that is nothing but that suffix, does not count as a stop.
            auto stoppedAtBreak = [](const std::vector<std::string>& events) {
                const std::string stop = " -> stop";
                return !events.empty() && events.back().size() > stop.size() &&
                       events.back().compare(events.back().size() - stop.size(), stop.size(),
                                             stop) == 0;
            };
            // Starts at 1 because the first read happens inside the loop condition: if that read
            // is not stopped, the count stays 1. The limit of 20000 turns a stream that never ends
            // into a failure instead of a hanging test.
            int reads = 1;
            while (reads < 20000 && stoppedAtBreak(s.Read())) ++reads;
            EXPECT_LT(reads, 20000) << "the reads never came to an end";
        }
    }
}

// Fills every byte of the record with a pattern that depends on the seed.
void Scribble(ProcData* p, std::uint8_t seed) {
    auto* b = reinterpret_cast<std::uint8_t*>(p);
    for (std::size_t i = 0; i < sizeof(ProcData); ++i) {
        // Seed 3 gives 3, 10, 17 and so on. As 7 and 256 share no factor, no value returns within
        // 256 bytes, so a block copied to a shifted place does not match.
        b[i] = static_cast<std::uint8_t>(seed + i * 7);
    }
}

TEST(EntryPoints, GetDataAndSetDataMoveTheSaveAreaOnly) {
    Proc proc;
    // This overwrites the callback slots as well, so nothing in this test may send a callback
    // through the record afterwards.
    Scribble(proc.p, 3);
    const Bytes record = BytesOf(proc.p);

    // Out: exactly the save area's bytes, nothing beyond them.
    Bytes out(VW_SAVEAREA_SIZE + 16, 0xA5);
    VwGetData(out.data(), proc.p);
    // Comparing with the start of the record also fixes the layout: the save area is the first
    // thing in it.
    EXPECT_EQ(Bytes(out.begin(), out.begin() + VW_SAVEAREA_SIZE),
              Bytes(record.begin(), record.begin() + VW_SAVEAREA_SIZE));
    // The sixteen bytes past the save area are guards. They still hold 0xA5 if VwGetData wrote no
    // further than it should.
    EXPECT_EQ(Bytes(out.begin() + VW_SAVEAREA_SIZE, out.end()), Bytes(16, 0xA5));
    EXPECT_EQ(BytesOf(proc.p), record) << "getting changes nothing";

    // The same bytes back in: the record is bit for bit as it was.
    VwSetData(out.data(), proc.p);
    EXPECT_EQ(BytesOf(proc.p), record);

    // Other bytes in: the save area takes them whole; the document facts,
    // the callbacks and the user words keep theirs.
    Bytes in(VW_SAVEAREA_SIZE);
    // Counts down 0xFF, 0xFE, and so on. At no index does this equal the pattern from Scribble: 3
    // + 7i = 255 - i would need 8i to be 252 modulo 256, which no whole number gives. A save area
    // byte that VwSetData skipped therefore shows.
    for (std::size_t i = 0; i < in.size(); ++i) in[i] = static_cast<std::uint8_t>(0xFF - i);
    VwSetData(in.data(), proc.p);
    const Bytes after = BytesOf(proc.p);
    EXPECT_EQ(Bytes(after.begin(), after.begin() + VW_SAVEAREA_SIZE), in);
    EXPECT_EQ(Bytes(after.begin() + VW_SAVEAREA_SIZE, after.end()),
              Bytes(record.begin() + VW_SAVEAREA_SIZE, record.end()));

    // And the first snapshot restores it.
    VwSetData(out.data(), proc.p);
    EXPECT_EQ(BytesOf(proc.p), record);
    // Leave a record that VwFreeProc can release: its bytes were all ours.
}

TEST(EntryPoints, TellAndSeekUseTheFirstFieldOfTheSaveArea) {
    pfstest::MemoryFile mem(Bytes(5000, 0x41));
    Proc proc;
    BufferedFile* file = nullptr;
    VwLocalUp(mem.Host(), &file, proc.p);
    ASSERT_NE(file, nullptr);
    pfs::SkipBytes(file, 300);
    // VwStreamTell returns a status, not the position. The position goes into save.savedPos, here
    // 300 after the skip.
    EXPECT_EQ(VwStreamTell(file, proc.p), 0);
    EXPECT_EQ(proc.p->save.savedPos, 300u);

    struct Case {
        std::uint32_t target;
        bool failSeeks;
        std::int16_t want;
    };
    // The row with failing seeks expects -1, yet the stream must still report 2047 as its
    // position. The row after it shows that a later seek works again.
    const Case cases[] = {{10, false, 0}, {4000, false, 0}, {2047, true, -1}, {0, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        mem.failSeeks = c.failSeeks;
        proc.p->save.savedPos = c.target;
        EXPECT_EQ(VwStreamSeek(file, proc.p), c.want);
        EXPECT_EQ(pfs::TellBufferedFile(file), c.target);
        // A value that is none of the targets, so the check below passes only if VwStreamTell
        // really writes the field.
        proc.p->save.savedPos = 12345;
        EXPECT_EQ(VwStreamTell(file, proc.p), 0);
        EXPECT_EQ(proc.p->save.savedPos, c.target);
    }
    HostFile* back = nullptr;
    VwLocalDown(file, &back);
    EXPECT_EQ(back, mem.Host());
}

TEST(EntryPoints, AllocationFailures) {
    // Declared before the first fault is set, so it covers all three blocks below.
    NoFaultsAfter restore;
    {
        SCOPED_TRACE("VwAllocProc");
        // The argument counts allocations from this call on: 1 makes the next one fail.
        pfs::platform::FailNthAllocation(1);
        EXPECT_EQ(VwAllocProc(), nullptr);
        // Only that one allocation fails.
        Proc next;
        EXPECT_NE(next.p, nullptr);
    }
    {
        SCOPED_TRACE("VwLocalUp");
        pfstest::MemoryFile mem;
        Proc proc;
        ASSERT_NE(proc.p, nullptr);
        // With markers in the slots, the defaults checked below can only come from VwLocalUp,
        // which has to reset them even when its own allocation fails.
        for (std::int16_t id = 1; id <= SO_ID_COUNT; ++id) VwSetSoRtn(id, MarkerRtn(), proc.p);
        BufferedFile* file = reinterpret_cast<BufferedFile*>(&mem);  // anything but null
        // Set after the record exists, so that the allocation that fails is the one in VwLocalUp.
        pfs::platform::FailNthAllocation(1);
        VwLocalUp(mem.Host(), &file, proc.p);
        EXPECT_EQ(file, nullptr);
        for (int id = 1; id <= SO_ID_COUNT; ++id) {
            EXPECT_EQ(proc.p->soRtn[id - 1], pfs::NoOpRoutine(id)) << "id " << id;
        }
        EXPECT_EQ(mem.reads + mem.seeks + mem.tells, 0);
    }
    {
        SCOPED_TRACE("each allocation of a stream in turn");
        // With n = 1 the record fails and VwLocalUp is skipped; with n = 2 the record is made and
        // VwLocalUp fails.
        for (unsigned n = 1; n <= 2; ++n) {
            SCOPED_TRACE(n);
            pfstest::MemoryFile mem;
            pfs::platform::FailNthAllocation(n);
            ProcData* proc = VwAllocProc();
            BufferedFile* file = nullptr;
            if (proc != nullptr) VwLocalUp(mem.Host(), &file, proc);
            EXPECT_TRUE(proc == nullptr || file == nullptr);
            // The count starts over with FailNthAllocation, so a result of n shows that nothing
            // more was allocated after the failure.
            EXPECT_EQ(pfs::platform::AllocationCount(), n);
            // Reached with a file only if the expectation above has failed; the stream is then
            // still closed before its record is released.
            if (file != nullptr) {
                HostFile* back = nullptr;
                VwLocalDown(file, &back);
            }
            VwFreeProc(proc);
        }
    }
}

}  // namespace
