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
            failed = true;
            outOfMemory = true;
            error = "out of memory";
        } catch (const std::exception& e) {
            failed = true;
            error = e.what();
        } catch (...) {
            failed = true;
            error = "unknown failure while handling the document";
        }
    }
};

Dispatch* From(std::uint32_t user1, std::uint32_t user2) {
    const std::uint64_t bits = (static_cast<std::uint64_t>(user2) << 32) | user1;
    return reinterpret_cast<Dispatch*>(static_cast<std::uintptr_t>(bits));
}

}  // namespace

extern "C" {
static std::int32_t CbPutChar(std::uint16_t ch, std::uint32_t u1, std::uint32_t u2) {
    From(u1, u2)->Deliver([&](EventSink& s) { s.PutChar(ch); });
    return 0;
}
static std::int32_t CbPutTypedChar(std::uint16_t ch, std::uint16_t cls, std::uint32_t u1, std::uint32_t u2) {
    From(u1, u2)->Deliver([&](EventSink& s) { s.PutTypedChar(ch, cls); });
    return 0;
}
static std::int32_t CbPutSpecial(std::uint16_t code, std::uint16_t zero, std::uint32_t u1, std::uint32_t u2) {
    From(u1, u2)->Deliver([&](EventSink& s) { s.PutSpecial(code, zero); });
    return 0;
}
static std::int32_t CbPutCharAttr(std::uint16_t attr, std::uint16_t state, std::uint32_t u1, std::uint32_t u2) {
    From(u1, u2)->Deliver([&](EventSink& s) { s.PutCharAttr(attr, state); });
    return 0;
}
static std::int32_t CbPutCharSize(std::uint16_t size, std::uint32_t u1, std::uint32_t u2) {
    From(u1, u2)->Deliver([&](EventSink& s) { s.PutCharSize(size); });
    return 0;
}
static std::int32_t CbPutParaAlign(std::uint16_t align, std::uint32_t u1, std::uint32_t u2) {
    From(u1, u2)->Deliver([&](EventSink& s) { s.PutParaAlign(align); });
    return 0;
}
static std::int32_t CbPutParaIndents(std::int32_t l, std::int32_t r, std::int32_t f, std::uint32_t u1,
                                     std::uint32_t u2) {
    From(u1, u2)->Deliver([&](EventSink& s) { s.PutParaIndents(l, r, f); });
    return 0;
}
static std::int32_t CbStartTabs(std::uint32_t u1, std::uint32_t u2) {
    From(u1, u2)->Deliver([&](EventSink& s) { s.StartTabs(); });
    return 0;
}
static std::int32_t CbEndTabs(std::uint32_t u1, std::uint32_t u2) {
    From(u1, u2)->Deliver([&](EventSink& s) { s.EndTabs(); });
    return 0;
}
static std::int32_t CbPutTabStop(const TabStopRec* stop, std::uint32_t u1, std::uint32_t u2) {
    TabStopRec copy{};
    if (stop) copy = *stop;
    From(u1, u2)->Deliver([&](EventSink& s) { s.PutTabStop(copy); });
    return 0;
}
static std::int32_t CbPutMargins(std::int32_t l, std::int32_t r, std::uint32_t u1, std::uint32_t u2) {
    From(u1, u2)->Deliver([&](EventSink& s) { s.PutMargins(l, r); });
    return 0;
}
static std::int32_t CbPutHdrFtrKind(std::uint16_t kind, std::uint16_t three, std::uint32_t u1, std::uint32_t u2) {
    From(u1, u2)->Deliver([&](EventSink& s) { s.PutHdrFtrKind(kind, three); });
    return 0;
}
static std::int32_t CbPutBreak(std::uint16_t code, std::uint16_t zero, std::uint32_t u1, std::uint32_t u2) {
    Dispatch* d = From(u1, u2);
    if (code == SO_BREAK_DOCUMENT) d->endSeen = true;
    bool stop = false;
    d->Deliver([&](EventSink& s) { stop = s.PutBreak(code, zero); });
    if (d->failed) stop = true;
    if (stop) d->stopped = true;
    return stop ? SO_STOP : 0;
}
static std::int32_t CbPutSectionKind(std::uint16_t zero, std::uint32_t u1, std::uint32_t u2) {
    From(u1, u2)->Deliver([&](EventSink& s) { s.PutSectionKind(zero); });
    return 0;
}
static std::int32_t CbPutParaSpacing(std::uint16_t kind, std::int32_t spacing, std::int32_t before,
                                     std::int32_t after, std::uint32_t u1, std::uint32_t u2) {
    From(u1, u2)->Deliver([&](EventSink& s) { s.PutParaSpacing(kind, spacing, before, after); });
    return 0;
}
}

namespace {

void InstallCallbacks(const Module& m, ProcData* proc) {
    m.setSoRtn(SO_ID_PUTCHAR, reinterpret_cast<SoRoutine>(&CbPutChar), proc);
    m.setSoRtn(SO_ID_PUTTYPEDCHAR, reinterpret_cast<SoRoutine>(&CbPutTypedChar), proc);
    m.setSoRtn(SO_ID_PUTSPECIAL, reinterpret_cast<SoRoutine>(&CbPutSpecial), proc);
    m.setSoRtn(SO_ID_PUTCHARATTR, reinterpret_cast<SoRoutine>(&CbPutCharAttr), proc);
    m.setSoRtn(SO_ID_PUTCHARSIZE, reinterpret_cast<SoRoutine>(&CbPutCharSize), proc);
    m.setSoRtn(SO_ID_PUTPARAALIGN, reinterpret_cast<SoRoutine>(&CbPutParaAlign), proc);
    m.setSoRtn(SO_ID_PUTPARAINDENTS, reinterpret_cast<SoRoutine>(&CbPutParaIndents), proc);
    m.setSoRtn(SO_ID_STARTTABS, reinterpret_cast<SoRoutine>(&CbStartTabs), proc);
    m.setSoRtn(SO_ID_ENDTABS, reinterpret_cast<SoRoutine>(&CbEndTabs), proc);
    m.setSoRtn(SO_ID_PUTTABSTOP, reinterpret_cast<SoRoutine>(&CbPutTabStop), proc);
    m.setSoRtn(SO_ID_PUTMARGINS, reinterpret_cast<SoRoutine>(&CbPutMargins), proc);
    m.setSoRtn(SO_ID_PUTHDRFTRKIND, reinterpret_cast<SoRoutine>(&CbPutHdrFtrKind), proc);
    m.setSoRtn(SO_ID_PUTBREAK, reinterpret_cast<SoRoutine>(&CbPutBreak), proc);
    m.setSoRtn(SO_ID_PUTSECTIONKIND, reinterpret_cast<SoRoutine>(&CbPutSectionKind), proc);
    m.setSoRtn(SO_ID_PUTPARASPACING, reinterpret_cast<SoRoutine>(&CbPutParaSpacing), proc);
}

}  // namespace

StreamOutcome RunStream(const Module& m, InputSource& input, std::int16_t typeId, EventSink& sink) {
    StreamOutcome out;
    Dispatch d;
    d.sink = &sink;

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
    InstallCallbacks(m, proc);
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
    out.outOfMemory = d.outOfMemory;
    out.callbacks = d.callbacks;
    if (d.failed) out.error = d.error;
    out.info.typeName[sizeof out.info.typeName - 1] = '\0';
    return out;
}

}  // namespace pfshost
