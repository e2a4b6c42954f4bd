/*
 * Runs the module over a document in memory and reduces its callbacks to counts and one running
 * digest, so two runs can be compared without keeping their events. The constructor sets up the
 * proc, the file and the callbacks; Open must come next, then Read, which answers true as long as
 * a paragraph break stopped it. The module's file calls pass through a relay that can shorten one
 * read or fail one seek before handing on to the MemoryFile. The callbacks reach the object
 * through the two user words, the relay through its owner pointer.
 */
#include "counting.h"

#include <stdexcept>

namespace robust {
namespace {

CountingStream* Self(std::uint32_t u1, std::uint32_t u2) {
    return reinterpret_cast<CountingStream*>(std::uintptr_t{u1} |
                                             static_cast<std::uintptr_t>(std::uint64_t{u2} << 32));
}

std::int32_t OnChar(std::uint16_t ch, std::uint32_t u1, std::uint32_t u2) {
    CountingStream* s = Self(u1, u2);
    ++s->chars;
    s->Note(1, ch);
    return 0;
}
std::int32_t OnTyped(std::uint16_t ch, std::uint16_t cls, std::uint32_t u1, std::uint32_t u2) {
    CountingStream* s = Self(u1, u2);
    ++s->chars;
    // Typed characters add to the same count as plain ones, but their id of 2 keeps the two kinds
    // apart in the digest.
    s->Note(2, ch, cls);
    return 0;
}
// Serves specials, attributes and header/footer kinds alike, so id 3 in the digest stands for all
// three.
std::int32_t OnU16U16(std::uint16_t a, std::uint16_t b, std::uint32_t u1, std::uint32_t u2) {
    Self(u1, u2)->Note(3, a, b);
    return 0;
}
// Shared by character size and paragraph alignment, both noted under id 5.
std::int32_t OnU16(std::uint16_t a, std::uint32_t u1, std::uint32_t u2) {
    Self(u1, u2)->Note(5, a);
    return 0;
}
std::int32_t OnIndents(std::int32_t l, std::int32_t r, std::int32_t f, std::uint32_t u1,
                       std::uint32_t u2) {
    Self(u1, u2)->Note(7, static_cast<std::uint32_t>(l), static_cast<std::uint32_t>(r),
                       static_cast<std::uint32_t>(f));
    return 0;
}
std::int32_t OnUser(std::uint32_t u1, std::uint32_t u2) {
    Self(u1, u2)->Note(8);
    return 0;
}
std::int32_t OnTab(const TabStopRec* stop, std::uint32_t u1, std::uint32_t u2) {
    Self(u1, u2)->Note(10, stop->kind, static_cast<std::uint32_t>(stop->position));
    return 0;
}
std::int32_t OnMargins(std::int32_t l, std::int32_t r, std::uint32_t u1, std::uint32_t u2) {
    Self(u1, u2)->Note(11, static_cast<std::uint32_t>(l), static_cast<std::uint32_t>(r));
    return 0;
}
std::int32_t OnBreak(std::uint16_t code, std::uint16_t, std::uint32_t u1, std::uint32_t u2) {
    CountingStream* s = Self(u1, u2);
    s->Note(13, code);
    ++s->breaks;
    // Counted before the answer is chosen, so document ends are counted whether or not the stream
    // stops at breaks.
    if (code == SO_BREAK_DOCUMENT) ++s->documentEnds;
    if (!s->stopAtBreaks) return 0;
    // Every break is answered with a stop, but just a paragraph break sets the flag. At the end of
    // the document Read therefore answers false, and a loop on it ends.
    if (code == SO_BREAK_PARAGRAPH) s->stopped = true;
    return SO_STOP;
}
std::int32_t OnSection(std::uint16_t a, std::uint32_t u1, std::uint32_t u2) {
    Self(u1, u2)->Note(26, a);
    return 0;
}
std::int32_t OnSpacing(std::uint16_t k, std::int32_t s, std::int32_t b, std::int32_t a,
                       std::uint32_t u1, std::uint32_t u2) {
    // Note takes three values after the id, so the space before and after goes in as one sum.
    Self(u1, u2)->Note(46, k, static_cast<std::uint32_t>(s), static_cast<std::uint32_t>(b + a));
    return 0;
}

// Works because host lies at the start of Relay, so both have the same address.
CountingStream* Owner(HostFile* host) { return reinterpret_cast<CountingStream::Relay*>(host)->owner; }

std::int32_t RelayRead(HostFile* host, void* buffer, std::uint32_t count, std::uint32_t* got) {
    CountingStream* s = Owner(host);
    ++s->relayReads;
    // The cap is lowered for the one chosen call and put back afterwards, so a maxRead set by the
    // test stays in force for the others. The count is raised first: shortReadAt 1 means the first
    // read.
    const std::uint32_t saved = s->mem.maxRead;
    if (s->relayReads == s->shortReadAt) s->mem.maxRead = s->shortReadBytes;
    HostFile* inner = s->mem.Host();
    const std::int32_t answer = inner->Read(inner, buffer, count, got);
    s->mem.maxRead = saved;
    return answer;
}

std::int32_t RelaySeek(HostFile* host, std::int32_t origin, std::uint32_t offset) {
    CountingStream* s = Owner(host);
    // A failed seek is counted here but does not reach the MemoryFile, whose position and own
    // count stay as they were.
    if (++s->relaySeeks == s->seekFailAt) return 1;
    HostFile* inner = s->mem.Host();
    return inner->Seek(inner, origin, offset);
}

std::int32_t RelayTell(HostFile* host, std::uint32_t* position) {
    HostFile* inner = Owner(host)->mem.Host();
    return inner->Tell(inner, position);
}

template <typename Rtn>
SoRoutine Generic(Rtn rtn) {
    return reinterpret_cast<SoRoutine>(rtn);
}

}  // namespace

CountingStream::CountingStream(std::vector<std::uint8_t> bytes) : mem(std::move(bytes)) {
    // The proc comes first because the calls below all take it.
    proc = VwAllocProc();
    if (proc == nullptr) throw std::runtime_error("VwAllocProc failed");
    relay.host.Read = &RelayRead;
    relay.host.Seek = &RelaySeek;
    relay.host.Tell = &RelayTell;
    relay.owner = this;
    // The module is given the relay and not the MemoryFile's own host; otherwise shortReadAt and
    // seekFailAt would have no effect. The relay's functions must be in place by now.
    VwLocalUp(&relay.host, &file, proc);
    if (file == nullptr) throw std::runtime_error("VwLocalUp failed");
    VwSetSoRtn(SO_ID_PUTCHAR, Generic<SoPutCharRtn>(OnChar), proc);
    VwSetSoRtn(SO_ID_PUTTYPEDCHAR, Generic<SoPutTypedCharRtn>(OnTyped), proc);
    VwSetSoRtn(SO_ID_PUTSPECIAL, Generic<SoPutSpecialRtn>(OnU16U16), proc);
    VwSetSoRtn(SO_ID_PUTCHARATTR, Generic<SoPutCharAttrRtn>(OnU16U16), proc);
    VwSetSoRtn(SO_ID_PUTCHARSIZE, Generic<SoPutCharSizeRtn>(OnU16), proc);
    VwSetSoRtn(SO_ID_PUTPARAALIGN, Generic<SoPutParaAlignRtn>(OnU16), proc);
    VwSetSoRtn(SO_ID_PUTPARAINDENTS, Generic<SoPutParaIndentsRtn>(OnIndents), proc);
    VwSetSoRtn(SO_ID_STARTTABS, Generic<SoStartTabsRtn>(OnUser), proc);
    VwSetSoRtn(SO_ID_ENDTABS, Generic<SoEndTabsRtn>(OnUser), proc);
    VwSetSoRtn(SO_ID_PUTTABSTOP, Generic<SoPutTabStopRtn>(OnTab), proc);
    VwSetSoRtn(SO_ID_PUTMARGINS, Generic<SoPutMarginsRtn>(OnMargins), proc);
    VwSetSoRtn(SO_ID_PUTHDRFTRKIND, Generic<SoPutHdrFtrKindRtn>(OnU16U16), proc);
    VwSetSoRtn(SO_ID_PUTBREAK, Generic<SoPutBreakRtn>(OnBreak), proc);
    VwSetSoRtn(SO_ID_PUTSECTIONKIND, Generic<SoPutSectionKindRtn>(OnSection), proc);
    VwSetSoRtn(SO_ID_PUTPARASPACING, Generic<SoPutParaSpacingRtn>(OnSpacing), proc);
    // The module holds this address from here on, so the object must not be moved or copied to
    // another place while in use.
    const auto self = reinterpret_cast<std::uintptr_t>(this);
    VwSetUser(static_cast<std::uint32_t>(self), static_cast<std::uint32_t>(std::uint64_t{self} >> 32),
              proc);
}

CountingStream::~CountingStream() {
    if (file != nullptr) {
        HostFile* host = nullptr;
        // The file is taken down before the proc is freed. The host that comes back is the relay,
        // a member, so there is nothing to release.
        VwLocalDown(file, &host);
    }
    VwFreeProc(proc);
}

std::int16_t CountingStream::Open(std::int16_t typeId) {
    const std::int16_t status = VwStreamOpen(file, typeId, nullptr, nullptr, proc);
    // Called whatever the open answered; the caller gets the status of the open alone.
    VwStreamSection(file, proc);
    return status;
}

bool CountingStream::Read() {
    // Cleared first, or a read that meets no paragraph break would still answer with the flag of
    // the one before.
    stopped = false;
    VwStreamRead(file, proc);
    return stopped;
}

std::vector<std::uint8_t> CountingStream::Snapshot() {
    VwStreamTell(file, proc);
    std::vector<std::uint8_t> area(VW_SAVEAREA_SIZE);
    VwGetData(area.data(), proc);
    return area;
}

void CountingStream::Note(std::uint64_t id, std::uint64_t a, std::uint64_t b, std::uint64_t c) {
    // Each callback calls Note exactly once, so this is the number of callbacks received.
    ++callbacks;
    for (std::uint64_t v : {id, a, b, c}) {
        // The old digest is mixed into each step, so the order of the calls matters as well as
        // their values. From a digest of 0, the value 1 gives 0x9E3779B97F4A7C16; the constant
        // makes even zeros change it.
        digest ^= v + 0x9E3779B97F4A7C15ull + (digest << 6) + (digest >> 2);
    }
}

}  // namespace robust
