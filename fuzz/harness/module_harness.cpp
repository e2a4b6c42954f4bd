/*
 * Plays the host's part against a filter module: a plan read from the head of the input decides
 * the break answers, file faults and restores, and broken rules are thrown as Finding.
 * RunModuleInput builds the plan and a private copy of the document; Host::Run then allocates,
 * opens, reads and, where the plan asks, restores. While it reads, the module calls FileRead and
 * the On functions, which find their state through the HostFile pointer or two user words. The
 * callbacks' arguments are hashed, so that a read repeated after a restore can be compared with
 * the earlier one.
 */
#include "module_harness.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <string>

#if __has_include(<sanitizer/asan_interface.h>)
#include <sanitizer/asan_interface.h>
#else  // a compiler without the sanitizers (MinGW): nothing is poisoned
// The arguments are still used, so parameters that serve only the poisoning raise no unused
// warnings.
#define ASAN_POISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#define ASAN_UNPOISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#endif

#include "pfsfilter/pfsfilter.h"
#include "platform/memory.h"

namespace pfsfuzz {
namespace {

// ---- The plan -------------------------------------------------------------
//
// Byte 0      type selector: index into kTypeIds (modulo its size)
// Bytes 1-4   break mask, little-endian: bit i set means the i-th break
//             answers "stop" (i counted within each read, or over the whole
//             run with kFlagGlobalBreaks; modulo 32)
// Byte 5      flags (kFlag*)
// Byte 6      snapshot mode: 0 none, 1 the host's own snapshot handed back
//             unchanged, 2 the snapshot with the mutations applied, 3 a
//             SaveArea of pseudo-random bytes seeded by the mutations
// Byte 7      the read (or, with kFlagSnapshotInBreak, the break) after
//             which the snapshot is taken
// Byte 8      low 6 bits: reads between snapshot and restore; high 2 bits:
//             restores - 1
// Byte 9      host file faults (kFault*)
// Byte 10     the call number at which a counted fault strikes
// Byte 11     callback groups installed (kGroup*); others stay the no-ops
// Bytes 12-23 four mutations: offset (16-bit, modulo 328) and the byte
//             written there
// Bytes 24-   the document

constexpr std::array<std::int16_t, 10> kTypeIds{1012, 1013, 1014, 1015, 1016,
                                                1017, 1058, 0,    -1,   9999};

constexpr std::uint8_t kFlagGlobalBreaks = 0x01;  // break index over the whole run
constexpr std::uint8_t kFlagHighBits = 0x02;      // answers carry high bits
// Opens the document twice with the same arguments; the status of the second open is the one kept.
constexpr std::uint8_t kFlagOpenTwice = 0x04;
constexpr std::uint8_t kFlagNullInfo = 0x08;
constexpr std::uint8_t kFlagNoSection = 0x10;
constexpr std::uint8_t kFlagSnapshotInBreak = 0x80;  // snapshot inside SoPutBreak

constexpr std::uint8_t kFaultReadMask = 0x03;  // 1 n-th fails, 2 all from n-th fail, 3 short
constexpr std::uint8_t kFaultSeekNth = 0x04;
constexpr std::uint8_t kFaultSeekAll = 0x08;
// 1 fails the allocation of VwAllocProc, 2 the next one, in VwLocalUp; 0 and 3 fail none.
constexpr std::uint8_t kFaultAllocShift = 4;   // 2 bits: fail allocation 1 or 2
constexpr std::uint8_t kFaultTellLies = 0x40;
constexpr std::uint8_t kFaultReportExtra = 0x80;

constexpr std::uint8_t kGroupChars = 0x01;     // SoPutChar, SoPutTypedChar
constexpr std::uint8_t kGroupSpecial = 0x02;
constexpr std::uint8_t kGroupAttrs = 0x04;     // SoPutCharAttr, SoPutCharSize
constexpr std::uint8_t kGroupPara = 0x08;      // align, indents, spacing
// The three tab callbacks share a group, so OnEndTabs and OnPutTabStop are never installed without
// the OnStartTabs they depend on.
constexpr std::uint8_t kGroupTabs = 0x10;
constexpr std::uint8_t kGroupLayout = 0x20;    // margins, header/footer kind
// Without this group AnswerBreak is never reached: no read counts as stopped, so a segment lasts
// two reads at most and snapshot mode 1 takes no snapshot.
constexpr std::uint8_t kGroupBreak = 0x40;
constexpr std::uint8_t kGroupSection = 0x80;

// The plan in ready-to-use form. After ParsePlan, readsBeforeRestore is 0 to 63, restoreLimit 1 to
// 4 and faultAt 1 to 256.
struct Plan {
    std::int16_t typeId = 0;
    std::uint32_t breakMask = 0;
    std::uint8_t flags = 0;
    std::uint8_t snapshotMode = 0;
    std::uint8_t snapshotAt = 0;
    int readsBeforeRestore = 0;
    int restoreLimit = 0;
    std::uint8_t faults = 0;
    int faultAt = 0;
    std::uint8_t groups = 0;
    std::array<std::pair<std::uint16_t, std::uint8_t>, 4> mutations{};
};

// p must point to at least 24 bytes. Masks and modulos bring the values that need it into range,
// so no input is rejected: a type byte of 23 gives index 3, type 1015.
Plan ParsePlan(const std::uint8_t* p) {
    Plan plan;
    plan.typeId = kTypeIds[p[0] % kTypeIds.size()];
    plan.breakMask = std::uint32_t{p[1]} | std::uint32_t{p[2]} << 8 | std::uint32_t{p[3]} << 16 |
                     std::uint32_t{p[4]} << 24;
    plan.flags = p[5];
    plan.snapshotMode = p[6] & 0x03;
    plan.snapshotAt = p[7];
    // One byte carries two fields: 0xC5 means 5 reads before a restore and 1 + 3 = 4 restores.
    plan.readsBeforeRestore = p[8] & 0x3F;
    plan.restoreLimit = 1 + (p[8] >> 6);
    plan.faults = p[9];
    // Counted from 1, because FileRead and FileSeek raise their call counters before they compare;
    // a plan byte of 0 strikes the first call.
    plan.faultAt = 1 + p[10];
    plan.groups = p[11];
    for (int i = 0; i < 4; ++i) {
        const std::uint8_t* m = p + 12 + 3 * i;
        // The modulo keeps the offset inside the SaveArea, which RestoreArea relies on when it
        // indexes without a check. Bytes 0x50 0x01 make 336, which becomes 8.
        plan.mutations[i] = {static_cast<std::uint16_t>((m[0] | m[1] << 8) % VW_SAVEAREA_SIZE),
                             m[2]};
    }
    return plan;
}

// ---- The host's file --------------------------------------------------------

struct FaultyFile {
    HostFile host;  // first, so that a HostFile* of ours is a FaultyFile*
    // Borrowed from RunModuleInput, whose copy of the document outlives the run.
    const std::uint8_t* bytes = nullptr;
    std::uint32_t size = 0;
    std::uint32_t position = 0;
    std::uint8_t faults = 0;
    int faultAt = 0;
    // Calls are counted over the whole run, restores included, so a fault on the n-th call strikes
    // once and not once per segment.
    int readCalls = 0;
    int seekCalls = 0;
    // Bytes really copied; the extra 16 that kFaultReportExtra reports are not in it.
    std::uint64_t bytesHandedOut = 0;
    void* window = nullptr;  // the buffer of the last Read, poisoned past its bytes

    HostFile* Host() { return &host; }
};

FaultyFile* Self(HostFile* host) { return reinterpret_cast<FaultyFile*>(host); }

// The bytes of the buffer past what a Read reports are stale: the host
// poisons them (under AddressSanitizer), so that a module that reads
// outside the valid part of its window is caught even though the window
// lies inside one of its own records.
void PoisonTail(void* buffer, std::uint32_t count, std::uint32_t reported) {
    if (reported < count) {
        ASAN_POISON_MEMORY_REGION(static_cast<std::uint8_t*>(buffer) + reported, count - reported);
    }
}

std::int32_t FileRead(HostFile* host, void* buffer, std::uint32_t count, std::uint32_t* got) {
    FaultyFile* f = Self(host);
    ++f->readCalls;
    if (count != 2048) throw Finding("Read asked for " + std::to_string(count) + " bytes, not 2048");
    // The module may read into the same buffer again, and the tail poisoned last time would turn
    // the memcpy below into a false alarm.
    ASAN_UNPOISON_MEMORY_REGION(buffer, count);
    f->window = buffer;
    const int mode = f->faults & kFaultReadMask;
    // Mode 1 fails a single call, mode 2 that call and those after it. A failed read reports 0
    // bytes and leaves the position alone.
    if ((mode == 1 && f->readCalls == f->faultAt) || (mode == 2 && f->readCalls >= f->faultAt)) {
        *got = 0;
        PoisonTail(buffer, count, 0);
        return -1;
    }
    // FileSeek takes any offset, so the position may lie past the end; the test gives 0 bytes
    // there and keeps the subtraction from wrapping.
    std::uint32_t n = f->position < f->size ? std::min(count, f->size - f->position) : 0;
    // A short read gives at most faultAt bytes a call: with 5, a 12-byte document arrives as 5, 5,
    // 2 and then 0.
    if (mode == 3) n = std::min<std::uint32_t>(n, static_cast<std::uint32_t>(f->faultAt));
    if (n > 0) std::memcpy(buffer, f->bytes + f->position, n);
    f->position += n;
    f->bytesHandedOut += n;
    *got = n;
    // Only the report is raised; the position and the tally stay true. A copy of 100 bytes reports
    // 116, and the poison starts at 116. A full 2048 reports 2064, which is cut back to count for
    // the poisoning.
    if ((f->faults & kFaultReportExtra) != 0 && n > 0) *got = n + 16;
    PoisonTail(buffer, count, std::min(*got, count));
    return 0;
}

// A refused seek answers 1 and leaves the position where it was. An accepted one takes the offset
// unchecked, since FileRead copes with positions past the end.
std::int32_t FileSeek(HostFile* host, std::int32_t origin, std::uint32_t offset) {
    FaultyFile* f = Self(host);
    ++f->seekCalls;
    if (origin != 0) throw Finding("Seek with origin " + std::to_string(origin));
    if ((f->faults & kFaultSeekAll) != 0) return 1;
    if ((f->faults & kFaultSeekNth) != 0 && f->seekCalls == f->faultAt) return 1;
    f->position = offset;
    return 0;
}

// Under kFaultTellLies the answer is the position with some bits flipped, still with status 0; the
// file itself goes on reading from the true position.
std::int32_t FileTell(HostFile* host, std::uint32_t* position) {
    FaultyFile* f = Self(host);
    *position = (f->faults & kFaultTellLies) != 0 ? f->position ^ 0x5A5A5A5Au : f->position;
    return 0;
}

// ---- The run ---------------------------------------------------------------

struct Entry {
    VwStreamOpenFn open;
    VwStreamSectionFn section;
    VwStreamReadFn read;
    VwStreamTellFn tell;
    VwStreamSeekFn seek;
    VwGetInfoFn getInfo;
    VwGetDataFn getData;
    VwSetDataFn setData;
    VwLocalUpFn localUp;
    VwLocalDownFn localDown;
    VwAllocProcFn allocProc;
    VwFreeProcFn freeProc;
    VwSetUserFn setUser;
    VwSetSoRtnFn setSoRtn;
};

// Fetches the routine table and gives its entries back their real signatures. The array starts
// zeroed, so an entry the module leaves unfilled shows as null; VW_RTN_NULL15 and VW_RTN_NULL16
// must be null and the others must not.
Entry GetEntries() {
    std::array<VwRoutine, VW_RTN_FULL_COUNT> table{};
    VwGetRtns(table.data(), VW_RTN_FULL_COUNT);
    for (int i = 0; i < VW_RTN_FULL_COUNT; ++i) {
        const bool null = i == VW_RTN_NULL15 || i == VW_RTN_NULL16;
        if ((table[i] == nullptr) != null) throw Finding("routine table entry " + std::to_string(i));
    }
    Entry e;
    e.open = reinterpret_cast<VwStreamOpenFn>(table[VW_RTN_STREAMOPEN]);
    e.section = reinterpret_cast<VwStreamSectionFn>(table[VW_RTN_STREAMSECTION]);
    e.read = reinterpret_cast<VwStreamReadFn>(table[VW_RTN_STREAMREAD]);
    e.tell = reinterpret_cast<VwStreamTellFn>(table[VW_RTN_STREAMTELL]);
    e.seek = reinterpret_cast<VwStreamSeekFn>(table[VW_RTN_STREAMSEEK]);
    e.getInfo = reinterpret_cast<VwGetInfoFn>(table[VW_RTN_GETINFO]);
    e.getData = reinterpret_cast<VwGetDataFn>(table[VW_RTN_GETDATA]);
    e.setData = reinterpret_cast<VwSetDataFn>(table[VW_RTN_SETDATA]);
    e.localUp = reinterpret_cast<VwLocalUpFn>(table[VW_RTN_LOCALUP]);
    e.localDown = reinterpret_cast<VwLocalDownFn>(table[VW_RTN_LOCALDOWN]);
    e.allocProc = reinterpret_cast<VwAllocProcFn>(table[VW_RTN_ALLOCPROC]);
    e.freeProc = reinterpret_cast<VwFreeProcFn>(table[VW_RTN_FREEPROC]);
    e.setUser = reinterpret_cast<VwSetUserFn>(table[VW_RTN_SETUSER]);
    e.setSoRtn = reinterpret_cast<VwSetSoRtnFn>(table[VW_RTN_SETSORTN]);
    return e;
}

using SaveBytes = std::unique_ptr<std::uint8_t[]>;  // exactly VW_SAVEAREA_SIZE bytes

// The state of one run. Install hands the object's address to the module, so it must stay in place
// from then on. The callbacks write to it in the middle of a read, and ReadSegment clears and
// inspects what they wrote.
struct Host {
    Plan plan;
    Entry vw{};
    FaultyFile file;
    ProcData* proc = nullptr;
    BufferedFile* buffered = nullptr;
    ModuleRunStats stats;

    // Per segment (from the open or a restore) bounds and counts.
    std::uint64_t segmentCallbacks = 0;
    // Counts finished reads, so during a read it is one behind; CallbackLimit adds 1 for the read
    // in progress.
    int segmentReads = 0;
    std::uint64_t segmentBytesStart = 0;
    int segmentReadCallsStart = 0;

    // Per read.
    int breaksInRead = 0;
    bool stoppedInRead = false;
    std::uint64_t readHash = 0;
    std::uint64_t globalBreaks = 0;

    SaveBytes snapshot;
    bool takeSnapshotInBreak = false;

    // Tab stops come between SoStartTabs and SoEndTabs, at most 30 of them.
    bool inTabs = false;
    int tabsSent = 0;

    // The read that followed the snapshot the first time.
    bool recordReference = false;
    // Stays false if the first segment ends before the read after the snapshot; Run then takes its
    // reference from the first restored read.
    bool haveOriginal = false;
    std::uint64_t originalHash = 0;
    bool originalStopped = false;

    void Fail(const std::string& what) const { throw Finding(what); }

    // Grows with the document and the reads, so that long runs are not cut short. For 100 bytes,
    // during the first read, it is 128 + 3200 + 16384 = 19712.
    std::uint64_t CallbackLimit() const {
        return 128u * static_cast<std::uint64_t>(segmentReads + 1) + 32u * file.size + 16384u;
    }

    // Called by the handlers while the module is inside a read. Testing the limit here and not
    // after the read lets the exception break a loop that would never return.
    void Count(std::uint64_t id, std::uint64_t a = 0, std::uint64_t b = 0, std::uint64_t c = 0) {
        ++stats.callbacks;
        if (++segmentCallbacks > CallbackLimit()) {
            Fail("more than " + std::to_string(CallbackLimit()) + " callbacks for a document of " +
                 std::to_string(file.size) + " bytes after " + std::to_string(segmentReads) +
                 " reads");
        }
        // Each step mixes in the shifted old value, so the order of the callbacks counts as well
        // as their values, and the id tells apart callbacks with equal arguments.
        for (std::uint64_t v : {id, a, b, c}) {
            readHash ^= v + 0x9E3779B97F4A7C15ull + (readHash << 6) + (readHash >> 2);
        }
    }

    // Judges the growth since StartSegment, after each read. A 1000-byte document may cost 8000 +
    // 131072 = 139072 bytes and, after one read, 16000 + 8192 + 64 = 24256 calls.
    void CheckFileBounds() const {
        const std::uint64_t bytes = file.bytesHandedOut - segmentBytesStart;
        const std::uint64_t byteLimit = 8u * std::uint64_t{file.size} + 64u * 2048u;
        if (bytes > byteLimit) {
            Fail("the host handed out " + std::to_string(bytes) + " bytes of a " +
                 std::to_string(file.size) + "-byte document");
        }
        // Calls have a limit of their own because failed, empty and short reads add few bytes or
        // none, and a great many of them would pass the byte test.
        const std::uint64_t calls = static_cast<std::uint64_t>(file.readCalls - segmentReadCallsStart);
        const std::uint64_t callLimit = 16u * std::uint64_t{file.size} + 8192u +
                                        64u * static_cast<std::uint64_t>(segmentReads);
        if (calls > callLimit) {
            Fail(std::to_string(calls) + " host reads for a " + std::to_string(file.size) +
                 "-byte document");
        }
    }

    // The file's counters are noted here and not zeroed, because counted faults go by its call
    // numbers over the whole run.
    void StartSegment() {
        segmentCallbacks = 0;
        segmentReads = 0;
        segmentBytesStart = file.bytesHandedOut;
        segmentReadCallsStart = file.readCalls;
    }

    std::int32_t AnswerBreak(std::uint16_t code) {
        // Taken before the counters rise, so the first break is number 0.
        const std::uint64_t index = (plan.flags & kFlagGlobalBreaks) != 0 ? globalBreaks : breaksInRead;
        ++breaksInRead;
        ++globalBreaks;
        // globalBreaks is never reset, so this holds once per run; a snapshotAt of 0 means the
        // first break. The module is then still in the middle of a read.
        if (takeSnapshotInBreak && globalBreaks == std::uint64_t{plan.snapshotAt} + 1) {
            TakeSnapshot();
        }
        // A mask of 0x5 stops at breaks 0 and 2, and again at 32 and 34.
        const bool stop = ((plan.breakMask >> (index % 32)) & 1u) != 0;
        // Only a stop at a paragraph break is honoured; the others are not
        // examined, whatever the host answers.
        if (stop && code == SO_BREAK_PARAGRAPH) stoppedInRead = true;
        // The low word is 1 for stop and 0 for going on, with higher bits set in both. A module
        // that tested the whole value would stop on 0x00010000 while stoppedInRead stays false.
        if ((plan.flags & kFlagHighBits) != 0) {
            return stop ? static_cast<std::int32_t>(0x7FFE0001) : static_cast<std::int32_t>(0x00010000);
        }
        return stop ? SO_STOP : 0;
    }

    // tell goes before getData, as in ReadSegment, where the first four bytes of the area are then
    // taken for the position. The block is exactly as large as a SaveArea, so that writing past it
    // can be caught.
    void TakeSnapshot() {
        vw.tell(buffered, proc);
        snapshot = std::make_unique<std::uint8_t[]>(VW_SAVEAREA_SIZE);
        vw.getData(snapshot.get(), proc);
    }

    void Run(const std::uint8_t* doc, std::size_t docSize);
    void Install();
    void ReadSegment(bool hashFirst, std::uint64_t* firstHash, bool* firstStopped);
    SaveBytes RestoreArea(int restore) const;
};

// Joins the two user words set by Install back into the Host pointer: 0x34567890 and 0x00007F12
// make 0x00007F1234567890.
Host* Me(std::uint32_t user1, std::uint32_t user2) {
    const std::uintptr_t bits = std::uintptr_t{user1} | (std::uint64_t{user2} << 32);
    return reinterpret_cast<Host*>(bits);
}

void Expect(bool ok, const char* what) {
    if (!ok) throw Finding(what);
}

// The handlers check the arguments that have fixed values, hash those that vary and answer 0; only
// OnPutBreak can answer anything else. Complaints leave as exceptions, through the module.
std::int32_t OnPutChar(std::uint16_t ch, std::uint32_t u1, std::uint32_t u2) {
    Me(u1, u2)->Count(SO_ID_PUTCHAR, ch);
    return 0;
}
std::int32_t OnPutTypedChar(std::uint16_t ch, std::uint16_t cls, std::uint32_t u1, std::uint32_t u2) {
    Expect(cls == 7, "SoPutTypedChar class is not 7");
    Me(u1, u2)->Count(SO_ID_PUTTYPEDCHAR, ch);
    return 0;
}
std::int32_t OnPutSpecial(std::uint16_t code, std::uint16_t zero, std::uint32_t u1, std::uint32_t u2) {
    Expect(code == 4 && zero == 0, "SoPutSpecial arguments");
    Me(u1, u2)->Count(SO_ID_PUTSPECIAL, code);
    return 0;
}
std::int32_t OnPutCharAttr(std::uint16_t attr, std::uint16_t state, std::uint32_t u1, std::uint32_t u2) {
    Expect(attr == 2 || attr == 3 || attr == 4 || attr == 10 || attr == 11, "SoPutCharAttr code");
    Expect(state <= 1, "SoPutCharAttr state");
    Me(u1, u2)->Count(SO_ID_PUTCHARATTR, attr, state);
    return 0;
}
std::int32_t OnPutCharSize(std::uint16_t size, std::uint32_t u1, std::uint32_t u2) {
    Me(u1, u2)->Count(SO_ID_PUTCHARSIZE, size);
    return 0;
}
std::int32_t OnPutParaAlign(std::uint16_t align, std::uint32_t u1, std::uint32_t u2) {
    Expect(align >= 1 && align <= 3, "SoPutParaAlign value");
    Me(u1, u2)->Count(SO_ID_PUTPARAALIGN, align);
    return 0;
}
std::int32_t OnPutParaIndents(std::int32_t left, std::int32_t right, std::int32_t first,
                              std::uint32_t u1, std::uint32_t u2) {
    // The casts keep a negative value to 32 bits in the hash: -1 goes in as 0xFFFFFFFF and is not
    // widened to 64 bits.
    Me(u1, u2)->Count(SO_ID_PUTPARAINDENTS, static_cast<std::uint32_t>(left),
                      static_cast<std::uint32_t>(right), static_cast<std::uint32_t>(first));
    return 0;
}
// Opens a tab table and restarts its count. A second start before OnEndTabs is a Finding, so
// tables cannot nest.
std::int32_t OnStartTabs(std::uint32_t u1, std::uint32_t u2) {
    Host* h = Me(u1, u2);
    h->Count(SO_ID_STARTTABS);
    Expect(!h->inTabs, "SoStartTabs inside a tab table");
    h->inTabs = true;
    h->tabsSent = 0;
    return 0;
}
std::int32_t OnEndTabs(std::uint32_t u1, std::uint32_t u2) {
    Host* h = Me(u1, u2);
    h->Count(SO_ID_ENDTABS);
    Expect(h->inTabs, "SoEndTabs without SoStartTabs");
    h->inTabs = false;
    return 0;
}
std::int32_t OnPutTabStop(const TabStopRec* stop, std::uint32_t u1, std::uint32_t u2) {
    Expect(stop != nullptr, "SoPutTabStop without a record");
    // The alignment character goes with the kind: 0 for kind 1, a full stop (0x2E) for kind 4.
    // Other pairs are refused.
    Expect((stop->kind == 1 && stop->alignChar == 0) || (stop->kind == 4 && stop->alignChar == 0x2E),
           "SoPutTabStop kind");
    Expect(stop->zero == 0, "SoPutTabStop zero field");
    Host* h = Me(u1, u2);
    Expect(h->inTabs, "SoPutTabStop outside a tab table");
    // Raised before the comparison, so the 30th stop passes and the 31st fails.
    Expect(++h->tabsSent <= 30, "more than 30 tab stops in one table");
    h->Count(SO_ID_PUTTABSTOP, stop->kind, static_cast<std::uint32_t>(stop->position));
    return 0;
}
std::int32_t OnPutMargins(std::int32_t left, std::int32_t right, std::uint32_t u1, std::uint32_t u2) {
    Me(u1, u2)->Count(SO_ID_PUTMARGINS, static_cast<std::uint32_t>(left),
                      static_cast<std::uint32_t>(right));
    return 0;
}
std::int32_t OnPutHdrFtrKind(std::uint16_t kind, std::uint16_t three, std::uint32_t u1,
                             std::uint32_t u2) {
    Expect((kind == 1 || kind == 2) && three == 3, "SoPutHdrFtrKind arguments");
    Me(u1, u2)->Count(SO_ID_PUTHDRFTRKIND, kind);
    return 0;
}
// The one handler whose answer steers the module: AnswerBreak looks the answer up in the plan and
// records whether the read stopped.
std::int32_t OnPutBreak(std::uint16_t code, std::uint16_t zero, std::uint32_t u1, std::uint32_t u2) {
    Expect(code == 1 || code == 2 || code == 6 || code == 7, "SoPutBreak code");
    Expect(zero == 0, "SoPutBreak second argument");
    Host* h = Me(u1, u2);
    h->Count(SO_ID_PUTBREAK, code);
    return h->AnswerBreak(code);
}
std::int32_t OnPutSectionKind(std::uint16_t zero, std::uint32_t u1, std::uint32_t u2) {
    Expect(zero == 0, "SoPutSectionKind argument");
    Me(u1, u2)->Count(SO_ID_PUTSECTIONKIND);
    return 0;
}
std::int32_t OnPutParaSpacing(std::uint16_t kind, std::int32_t spacing, std::int32_t before,
                              std::int32_t after, std::uint32_t u1, std::uint32_t u2) {
    // Three of the four values are fixed, or checked to be zero, so the hash takes only the
    // spacing.
    Expect(kind == 1 && (spacing == 240 || spacing == 480) && before == 0 && after == 0,
           "SoPutParaSpacing arguments");
    Me(u1, u2)->Count(SO_ID_PUTPARASPACING, static_cast<std::uint32_t>(spacing));
    return 0;
}

// The callers name Rtn explicitly, so a handler whose signature differs from the module's type
// does not compile. A bare cast at the call would hide the mismatch.
template <typename Rtn>
SoRoutine Generic(Rtn rtn) {
    return reinterpret_cast<SoRoutine>(rtn);
}

// Needs proc, and must run before the first read, since the handlers find their Host only through
// the user words set at the end.
void Host::Install() {
    struct Slot {
        std::int16_t id;
        std::uint8_t group;
        SoRoutine routine;
    };
    const Slot slots[] = {
        {SO_ID_PUTCHAR, kGroupChars, Generic<SoPutCharRtn>(OnPutChar)},
        {SO_ID_PUTTYPEDCHAR, kGroupChars, Generic<SoPutTypedCharRtn>(OnPutTypedChar)},
        {SO_ID_PUTSPECIAL, kGroupSpecial, Generic<SoPutSpecialRtn>(OnPutSpecial)},
        {SO_ID_PUTCHARATTR, kGroupAttrs, Generic<SoPutCharAttrRtn>(OnPutCharAttr)},
        {SO_ID_PUTCHARSIZE, kGroupAttrs, Generic<SoPutCharSizeRtn>(OnPutCharSize)},
        {SO_ID_PUTPARAALIGN, kGroupPara, Generic<SoPutParaAlignRtn>(OnPutParaAlign)},
        {SO_ID_PUTPARAINDENTS, kGroupPara, Generic<SoPutParaIndentsRtn>(OnPutParaIndents)},
        {SO_ID_PUTPARASPACING, kGroupPara, Generic<SoPutParaSpacingRtn>(OnPutParaSpacing)},
        {SO_ID_STARTTABS, kGroupTabs, Generic<SoStartTabsRtn>(OnStartTabs)},
        {SO_ID_ENDTABS, kGroupTabs, Generic<SoEndTabsRtn>(OnEndTabs)},
        {SO_ID_PUTTABSTOP, kGroupTabs, Generic<SoPutTabStopRtn>(OnPutTabStop)},
        {SO_ID_PUTMARGINS, kGroupLayout, Generic<SoPutMarginsRtn>(OnPutMargins)},
        {SO_ID_PUTHDRFTRKIND, kGroupLayout, Generic<SoPutHdrFtrKindRtn>(OnPutHdrFtrKind)},
        {SO_ID_PUTBREAK, kGroupBreak, Generic<SoPutBreakRtn>(OnPutBreak)},
        {SO_ID_PUTSECTIONKIND, kGroupSection, Generic<SoPutSectionKindRtn>(OnPutSectionKind)},
    };
    // Groups of 0x41, for example, install OnPutChar, OnPutTypedChar and OnPutBreak.
    for (const Slot& s : slots) {
        if ((plan.groups & s.group) != 0) vw.setSoRtn(s.id, s.routine, proc);
    }
    // Ids outside the table change nothing.
    vw.setSoRtn(0, Generic<SoPutCharRtn>(OnPutChar), proc);
    vw.setSoRtn(66, Generic<SoPutCharRtn>(OnPutChar), proc);
    vw.setSoRtn(-1, Generic<SoPutCharRtn>(OnPutChar), proc);
    // The module keeps user data as two 32-bit words, so the pointer is split here and joined in
    // Me. Widening to 64 bits first keeps the shift by 32 defined where pointers have 32 bits.
    const auto self = reinterpret_cast<std::uintptr_t>(this);
    vw.setUser(static_cast<std::uint32_t>(self), static_cast<std::uint32_t>(std::uint64_t{self} >> 32),
               proc);
}

// The SaveArea without its position, which the module rewrites freely.
bool SameState(const std::uint8_t* a, const std::uint8_t* b) {
    return std::memcmp(a + 4, b + 4, VW_SAVEAREA_SIZE - 4) == 0;
}

// Reads until the document has ended twice (a read that met no stop ends
// it; the second shows that reading on past the end ends too) or the plan
// restores a snapshot.  Every read that stopped must have moved the read
// position or changed the SaveArea.
void Host::ReadSegment(bool hashFirst, std::uint64_t* firstHash, bool* firstStopped) {
    StartSegment();
    auto before = std::make_unique<std::uint8_t[]>(VW_SAVEAREA_SIZE);
    auto after = std::make_unique<std::uint8_t[]>(VW_SAVEAREA_SIZE);
    int ends = 0;
    // Fixed for the whole segment, because Run alone raises stats.restores, between segments. With
    // a limit of 2, the segments after 0 and 1 restores may end early and the one after the second
    // reads to the end.
    const bool restoring = plan.snapshotMode != 0 && stats.restores < plan.restoreLimit;
    for (;;) {
        vw.tell(buffered, proc);
        vw.getData(before.get(), proc);
        std::uint32_t posBefore = 0;
        std::memcpy(&posBefore, before.get(), 4);

        // Cleared before the read because the callbacks fill them while it runs. Setting
        // breaksInRead to 0 also restarts the break mask for each read.
        breaksInRead = 0;
        stoppedInRead = false;
        readHash = 0;
        if (vw.read(buffered, proc) != 0) Fail("VwStreamRead answered nonzero");
        ++segmentReads;
        ++stats.reads;
        CheckFileBounds();
        // Run compares this first read with its reference. The pointers may be null when hashFirst
        // is false, as in the first segment.
        if (segmentReads == 1 && hashFirst) {
            *firstHash = readHash;
            *firstStopped = stoppedInRead;
        }

        vw.tell(buffered, proc);
        vw.getData(after.get(), proc);
        std::uint32_t posAfter = 0;
        std::memcpy(&posAfter, after.get(), 4);
        // A host that reads on after a stop would loop here for good. A read that met no stop is
        // exempt: it counts as an end, and reading past the end need not change anything.
        if (stoppedInRead && posAfter == posBefore && SameState(before.get(), after.get())) {
            Fail("a read stopped at a break without progress at position " + std::to_string(posAfter));
        }
        // Allows one stop per byte and 64 more: an empty document may take 64 reads, and the 65th
        // fails.
        if (segmentReads > static_cast<int>(file.size) + 64) {
            Fail(std::to_string(segmentReads) + " reads for a " + std::to_string(file.size) +
                 "-byte document");
        }

        // The snapshot after the first reads of the run.
        if (stats.restores == 0 && plan.snapshotMode == 1 && !takeSnapshotInBreak &&
            stats.reads == plan.snapshotAt + 1 && stoppedInRead) {
            TakeSnapshot();
        }
        // Mode 2 also takes the snapshot after a read that met no stop, which mode 1 does not. If
        // none is taken, Run's loop makes no restore.
        if (plan.snapshotMode == 2 && !takeSnapshotInBreak && stats.restores == 0 &&
            stats.reads == plan.snapshotAt + 1) {
            TakeSnapshot();
        }

        // This is the read right after the snapshot: with snapshotAt 3 the snapshot follows read 4
        // and the reference is read 5.
        if (recordReference && stats.restores == 0 && stats.reads == plan.snapshotAt + 2) {
            originalHash = readHash;
            originalStopped = stoppedInRead;
            haveOriginal = true;
        }

        // Ends add up over the segment and need not follow each other directly.
        if (!stoppedInRead) ++ends;
        if (ends >= 2) {
            stats.ended = true;
            return;
        }
        const bool haveArea = plan.snapshotMode == 3 || snapshot != nullptr;
        // An end cuts the wait for readsBeforeRestore short. The last test matters for mode 3,
        // which has an area from the start: it holds the first segment until snapshotAt is passed.
        if (restoring && haveArea && (segmentReads > plan.readsBeforeRestore || ends >= 1) &&
            (stats.restores > 0 || stats.reads > plan.snapshotAt)) {
            return;  // the caller restores
        }
        // Otherwise read on; after the first end once more, past the end.
    }
}

// Builds a fresh area for one restore, so the snapshot itself stays unchanged for the next. In
// modes 1 and 2 the snapshot must exist, which Run's loop condition ensures.
SaveBytes Host::RestoreArea(int restore) const {
    auto area = std::make_unique<std::uint8_t[]>(VW_SAVEAREA_SIZE);
    if (plan.snapshotMode == 3) {
        std::uint64_t x = 0x2545F4914F6CDD1Dull ^ static_cast<std::uint64_t>(restore);
        // The seed comes only from the plan and the number of the restore, so the same input gives
        // the same areas again.
        for (const auto& m : plan.mutations) x = x * 31 + m.first * 257u + m.second;
        for (int i = 0; i < VW_SAVEAREA_SIZE; ++i) {
            x ^= x << 13;
            x ^= x >> 7;
            x ^= x << 17;
            area[i] = static_cast<std::uint8_t>(x >> 24);
        }
        // A random position is almost always far past the end; keep it
        // inside the document half of the time.
        if ((x & 1) != 0 && file.size > 0) {
            // The remainder is below file.size, so the position falls on a byte of the document.
            const std::uint32_t pos = static_cast<std::uint32_t>(x >> 33) % file.size;
            std::memcpy(area.get(), &pos, 4);
        }
        return area;
    }
    std::memcpy(area.get(), snapshot.get(), VW_SAVEAREA_SIZE);
    if (plan.snapshotMode == 2) {
        // The byte is combined by exclusive or, not stored: 0x0F with a mutation of 0xFF becomes
        // 0xF0, and a mutation of 0 changes nothing.
        for (const auto& m : plan.mutations) area[m.first] ^= m.second;
    }
    return area;
}

// The steps depend on each other: the HostFile must be filled before localUp receives it, proc
// must exist before the callbacks are installed, and these must be in place before open and the
// reads.
void Host::Run(const std::uint8_t* doc, std::size_t docSize) {
    file.host.reserved0 = nullptr;
    file.host.Read = &FileRead;
    file.host.reserved2 = nullptr;
    file.host.Seek = &FileSeek;
    file.host.Tell = &FileTell;
    file.bytes = doc;
    file.size = static_cast<std::uint32_t>(docSize);
    file.faults = plan.faults;
    file.faultAt = plan.faultAt;

    vw = GetEntries();
    const int allocFault = (plan.faults >> kFaultAllocShift) & 0x03;
    if (allocFault == 1 || allocFault == 2) {
        // Armed before allocProc, so that the count starts with its allocation; the second falls
        // to localUp.
        pfs::platform::FailNthAllocation(static_cast<unsigned>(allocFault));
    }
    proc = vw.allocProc();
    if (proc == nullptr) {
        // Disarmed so that the failure does not carry over into a later run. There is nothing to
        // release yet, so returning before Cleanup exists is right.
        pfs::platform::FailNthAllocation(0);
        if (allocFault != 1) Fail("VwAllocProc failed without an allocation failure");
        return;
    }
    vw.localUp(file.Host(), &buffered, proc);
    // Both calls that may be failed are over; no later allocation is to be hit.
    pfs::platform::FailNthAllocation(0);
    // Releases on a normal return and when a Finding is thrown, the buffered file before proc,
    // which localUp was given. If localUp made no file, proc alone is freed.
    struct Cleanup {
        Host* h;
        ~Cleanup() {
            if (h->buffered != nullptr) {
                // The module's memory goes back to it whole.
                if (h->file.window != nullptr) ASAN_UNPOISON_MEMORY_REGION(h->file.window, 2048);
                HostFile* back = nullptr;
                h->vw.localDown(h->buffered, &back);
                // A destructor must not let an exception out, so this ends the process instead of
                // throwing a Finding.
                if (back != h->file.Host()) std::abort();  // not the HostFile given
            }
            h->vw.freeProc(h->proc);
        }
    } cleanup{this};
    if (buffered == nullptr) {
        if (allocFault != 2) Fail("VwLocalUp gave no file without an allocation failure");
        return;
    }
    Install();

    // The FilterInfo lives in a block of its own size, so that writing past
    // it is caught.
    auto info = std::make_unique<FilterInfo>();
    // With kFlagNullInfo the module gets no place to write to, and the checks of the record below
    // are skipped.
    FilterInfo* infoArg = (plan.flags & kFlagNullInfo) != 0 ? nullptr : info.get();
    const int opens = (plan.flags & kFlagOpenTwice) != 0 ? 2 : 1;
    std::int16_t status = 0;
    for (int i = 0; i < opens; ++i) {
        status = vw.open(buffered, plan.typeId, nullptr, infoArg, proc);
        ++stats.opens;
        if (status != 0 && status != -1) Fail("VwStreamOpen answered " + std::to_string(status));
    }
    // Checked whatever the status was, so a refused document must fill in the record too.
    if (infoArg != nullptr) {
        Expect(info->infoWord1 == 120 && info->infoWord2 == 1, "FilterInfo words");
        // The search is bounded by the array, so a name without an end is found without reading
        // past it.
        Expect(std::memchr(info->typeName, 0, sizeof info->typeName) != nullptr,
               "FilterInfo name without its NUL");
    }
    stats.opened = status == 0;
    // The section call and the reads follow even if open answered -1, so a refused document is
    // read as well.
    if ((plan.flags & kFlagNoSection) == 0) vw.section(buffered, proc);

    // Mode 3 makes up its own area and needs no snapshot from a break.
    takeSnapshotInBreak = (plan.flags & kFlagSnapshotInBreak) != 0 && plan.snapshotMode != 3;
    // The read after a snapshot is repeated exactly after the host hands the
    // snapshot back, as long as the host's file and answers behave alike.
    const bool compare = plan.snapshotMode == 1 && !takeSnapshotInBreak &&
                         (plan.flags & kFlagGlobalBreaks) == 0 &&
                         (plan.faults & ~(0x03 << kFaultAllocShift)) == 0;

    // Allocation faults do not rule the comparison out, because they are spent before the first
    // read. A snapshot inside a break does, since it falls in the middle of a read and no whole
    // read follows from it.
    recordReference = compare;
    ReadSegment(false, nullptr, nullptr);

    // Restores, each followed by a segment of reads.  With the host's own
    // snapshot, every first read after a restore repeats the read that
    // followed the snapshot.
    std::uint64_t referenceHash = originalHash;
    bool referenceStopped = originalStopped;
    bool haveReference = haveOriginal;
    while (plan.snapshotMode != 0 && stats.restores < plan.restoreLimit &&
           (plan.snapshotMode == 3 || snapshot != nullptr)) {
        SaveBytes area = RestoreArea(stats.restores);
        // The area goes in before the seek, and the reads of the next segment start from what the
        // two have set up.
        vw.setData(area.get(), proc);
        const std::int16_t seek = vw.seek(buffered, proc);
        if (seek != 0 && seek != -1) Fail("VwStreamSeek answered " + std::to_string(seek));
        // Raised before ReadSegment, which works out from it whether yet another restore may
        // follow.
        ++stats.restores;
        std::uint64_t hash = 0;
        bool stopped = false;
        ReadSegment(true, &hash, &stopped);
        // After a refused seek the segment has still been read and checked against the limits;
        // only the comparison is dropped.
        if (!compare || seek != 0) continue;
        // With snapshotAt 0 and no reads before the restore, the first segment ends with the
        // snapshot itself. The first restored read then serves as the reference for later ones.
        if (!haveReference) {
            referenceHash = hash;
            referenceStopped = stopped;
            haveReference = true;
        } else if (hash != referenceHash || stopped != referenceStopped) {
            Fail("the read after a restored snapshot differs from the read that followed the "
                 "snapshot");
        }
    }
    stats.bytesHandedOut = file.bytesHandedOut;
}

}  // namespace

// Input shorter than a plan is filled up with zeros: 10 bytes leave the groups at 0, so no
// callbacks are installed, and the document is empty. A Finding passes through to the caller, and
// no stats are returned then.
ModuleRunStats RunModuleInput(const std::uint8_t* data, std::size_t size) {
    std::array<std::uint8_t, kPlanSize> planBytes{};
    if (size > 0) std::memcpy(planBytes.data(), data, std::min(size, kPlanSize));
    Host host;
    host.plan = ParsePlan(planBytes.data());
    const std::size_t docSize = size > kPlanSize ? size - kPlanSize : 0;
    // The document in a block of its own size, so that any read outside it
    // is caught.
    auto doc = std::make_unique<std::uint8_t[]>(docSize == 0 ? 1 : docSize);
    // Skipped for an empty document, where data may be null or hold nothing past the plan.
    if (docSize > 0) std::memcpy(doc.get(), data + kPlanSize, docSize);
    host.Run(doc.get(), docSize);
    return host.stats;
}

// The reverse of ParsePlan: the fields must go out in the byte order it reads. Values are written
// raw, so restoreAfter holds both the reads and the restores, and a faultAt of 0 means the first
// call.
std::vector<std::uint8_t> MakeModuleInput(const PlanBytes& plan,
                                          const std::vector<std::uint8_t>& document) {
    std::vector<std::uint8_t> out;
    out.reserve(kPlanSize + document.size());
    out.push_back(plan.typeSelector);
    // Lowest byte first: 0x00000102 goes out as 02 01 00 00.
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(plan.breakMask >> (8 * i)));
    for (std::uint8_t b : {plan.flags, plan.snapshotMode, plan.snapshotAt, plan.restoreAfter,
                           plan.faults, plan.faultAt, plan.callbackMask}) {
        out.push_back(b);
    }
    for (std::uint8_t b : plan.mutations) out.push_back(b);
    for (std::uint8_t b : document) out.push_back(b);
    return out;
}

}  // namespace pfsfuzz
