#include "host/driver/stream.h"

#include <cstring>
#include <exception>
#include <new>

namespace pfshost {

namespace {

constexpr std::uint8_t kEndOfText = 0x0E;

// The context every callback receives, split over the two user words.
struct Dispatch {
    EventSink* sink = nullptr;
    // The sink's text run (EventSink::Characters), which takes nothing
    // once the sink fails; the characters it takes are callbacks too,
    // counted once at the end.
    CharacterRun* run = nullptr;
    const std::function<bool()>* stop = nullptr;
    bool cancelled = false;
    std::uint64_t callbacks = 0;
    bool failed = false;
    bool endSeen = false;
    bool stopped = false;
    bool outOfMemory = false;
    std::string error;

    template <class F>
    void Deliver(F&& f) {
        ++callbacks;
        if (failed) return;
        try {
            f(*sink);
        } catch (const std::bad_alloc&) {
            Fail("out of memory");
            outOfMemory = true;
        } catch (const std::exception& e) {
            Fail(e.what());
        } catch (...) {
            Fail("unknown failure while handling the document");
        }
    }

    // A failed sink gets nothing more, its run included.
    void Fail(const char* why) {
        failed = true;
        if (run) run->Refuse();
        error = why;
    }
};

Dispatch* From(std::uint32_t user1, std::uint32_t user2) {
    const std::uint64_t bits = (static_cast<std::uint64_t>(user2) << 32) | user1;
    return reinterpret_cast<Dispatch*>(static_cast<std::uintptr_t>(bits));
}

// An argument of the module as the sink takes it: a tab stop's record
// copied (all zero when the module passes none).
template <class T>
T EventValue(T value) {
    return value;
}
TabStopRec EventValue(const TabStopRec* stop) {
    TabStopRec copy{};
    if (stop) copy = *stop;
    return copy;
}

// Passes a callback with args to the sink's function Event, and answers the
// module 0 (continue).
template <auto Event, class... A>
std::int32_t Deliver(std::uint32_t user1, std::uint32_t user2, A... args) {
    From(user1, user2)->Deliver([&](EventSink& s) { (s.*Event)(EventValue(args)...); });
    return 0;
}

// A character the sink's text run does not take: out of the way of the
// characters that go straight in.
[[gnu::noinline]] void DeliverChar(Dispatch* d, std::uint16_t ch) {
    d->Deliver([&](EventSink& s) { s.PutChar(ch); });
}

// A break answers SO_STOP when the sink asks to stop, or has failed.
template <>
std::int32_t Deliver<&EventSink::PutBreak>(std::uint32_t user1, std::uint32_t user2, std::uint16_t code,
                                           std::uint16_t zero) {
    Dispatch* d = From(user1, user2);
    if (code == SO_BREAK_DOCUMENT) d->endSeen = true;
    bool stop = false;
    d->Deliver([&](EventSink& s) { stop = s.PutBreak(code, zero); });
    if (d->failed) stop = true;
    if (!stop && *d->stop && (*d->stop)()) stop = d->cancelled = true;
    if (stop) d->stopped = true;
    return stop ? SO_STOP : 0;
}

}  // namespace

// The routines the module calls, of the types pfsfilter.h gives them:
// CbPutChar and the like.
extern "C" {
#define PFSHOST_ROUTINE_(Name, Result, Id, Routine, ...)                                                       \
    static std::int32_t Cb##Name(PFSHOST_EACH(PFSHOST_MODULE_PARAM_, __VA_ARGS__) __VA_OPT__(, ) std::uint32_t u1, \
                                 std::uint32_t u2) {                                                           \
        return Deliver<&EventSink::Name>(u1, u2 __VA_OPT__(, ) PFSHOST_EACH(PFSHOST_ARG_NAME_, __VA_ARGS__));   \
    }
PFSHOST_CALLBACKS(PFSHOST_ROUTINE_)
#undef PFSHOST_ROUTINE_

// The character routine of a sink that offers its text run, in place of
// CbPutChar: a character that continues the run goes into it at once, with
// no call; the others go to PutChar.
static std::int32_t CbPutCharIntoRun(std::uint16_t ch, std::uint32_t u1, std::uint32_t u2) {
    Dispatch* d = From(u1, u2);
    if (!d->run->Take(ch)) DeliverChar(d, ch);
    return 0;
}
}

namespace {

// Each routine goes in as SoRoutine, as VwSetSoRtn takes it; the module
// casts it back to the type of its id, which the routine is declared with
// here (a routine of any other type does not compile).  intoRun: the sink
// offers its text run, whose characters take CbPutCharIntoRun.
template <int Id, class Routine>
void Install(const Module& m, Routine routine, ProcData* proc, bool intoRun) {
    if constexpr (Id == SO_ID_PUTCHAR) {
        if (intoRun) routine = &CbPutCharIntoRun;
    }
    m.setSoRtn(Id, reinterpret_cast<SoRoutine>(routine), proc);
}

void InstallCallbacks(const Module& m, ProcData* proc, bool intoRun) {
#define PFSHOST_INSTALL_(Name, Result, Id, Routine, ...) Install<Id, Routine>(m, &Cb##Name, proc, intoRun);
    PFSHOST_CALLBACKS(PFSHOST_INSTALL_)
#undef PFSHOST_INSTALL_
}

}  // namespace

StreamOutcome RunStream(const Module& m, InputSource& input, std::int16_t typeId, EventSink& sink,
                        const std::function<bool()>& stop) {
    StreamOutcome out;
    Dispatch d;
    d.sink = &sink;
    d.run = sink.Characters();
    CharacterRun* const run = d.run;
    const std::uint64_t takenBefore = run ? run->Taken() : 0;
    d.stop = &stop;

    ProcData* proc = m.allocProc();
    if (!proc) {
        out.error = "the filter module could not get memory for a stream; close other programs and try again";
        return out;
    }
    BufferedFile* file = nullptr;
    m.localUp(input.Host(), &file, proc);
    if (!file) {
        m.freeProc(proc);
        out.error = "the filter module could not get memory for its read buffer; close other programs and try again";
        return out;
    }
    out.started = true;
    InstallCallbacks(m, proc, run != nullptr);
    const auto bits = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(&d));
    m.setUser(static_cast<std::uint32_t>(bits & 0xFFFFFFFFu), static_cast<std::uint32_t>(bits >> 32), proc);

    out.opened = m.streamOpen(file, typeId, nullptr, &out.info, proc) == 0;
    if (out.opened) {
        d.Deliver([&](EventSink& s) { s.Opened(out.info); });
        --d.callbacks;   // not a callback of the module
        m.streamSection(file, proc);
        // Every break is answered "continue", so one read runs to the end
        // of the document (or to the break where a failing sink stopped it).
        m.streamRead(file, proc);
        m.streamTell(file, proc);
        unsigned char save[VW_SAVEAREA_SIZE] = {};
        m.getData(save, proc);
        out.endPosition = static_cast<std::uint32_t>(save[0]) | (static_cast<std::uint32_t>(save[1]) << 8) |
                          (static_cast<std::uint32_t>(save[2]) << 16) | (static_cast<std::uint32_t>(save[3]) << 24);
        if (out.endPosition >= 1 && out.endPosition <= input.Size()) {
            std::uint8_t last = 0;
            if (input.ReadAt(out.endPosition - 1, &last, 1) == 1) out.endsWithEndOfText = last == kEndOfText;
        }
    }
    HostFile* back = nullptr;
    m.localDown(file, &back);
    m.freeProc(proc);

    out.endSeen = d.endSeen;
    out.stopped = d.stopped;
    out.cancelled = d.cancelled;
    out.outOfMemory = d.outOfMemory;
    out.callbacks = d.callbacks + (run ? run->Taken() - takenBefore : 0);
    if (d.failed) out.error = d.error;
    out.info.typeName[sizeof out.info.typeName - 1] = '\0';
    return out;
}

}  // namespace pfshost
