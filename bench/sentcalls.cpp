// What a conversion sent, made again (sentcalls.h).
#include "sentcalls.h"

#include <benchmark/benchmark.h>

#include "spanfile.h"

namespace pfsbench {
namespace {

// The counting host's callbacks, each kept in a variable of its own type
// that the compiler must not see into, as the module holds them.
struct Callbacks {
    SoPutCharRtn putChar = &counting::PutChar;
    SoPutTypedCharRtn typedChar = &counting::PutTypedChar;
    SoPutCharAttrRtn charAttr = &counting::PutCharAttr;
    SoPutBreakRtn putBreak = &counting::PutBreak;
    SoPutSpecialRtn twoWords = &counting::TwoWords;
    SoPutCharSizeRtn oneWord = &counting::OneWord;
    SoStartTabsRtn noArgs = &counting::NoArgs;
    SoPutParaIndentsRtn indents = &counting::Indents;
    SoPutTabStopRtn tabStop = &counting::TabStop;
    SoPutMarginsRtn margins = &counting::Margins;
    SoPutParaSpacingRtn spacing = &counting::Spacing;

    // DoNotOptimize makes the compiler assume each pointer may have changed, so calls stay
    // indirect and cannot be inlined. A callback added above needs its own line here, or its calls
    // could become cheaper than the module's.
    Callbacks() {
        benchmark::DoNotOptimize(putChar);
        benchmark::DoNotOptimize(typedChar);
        benchmark::DoNotOptimize(charAttr);
        benchmark::DoNotOptimize(putBreak);
        benchmark::DoNotOptimize(twoWords);
        benchmark::DoNotOptimize(oneWord);
        benchmark::DoNotOptimize(noArgs);
        benchmark::DoNotOptimize(indents);
        benchmark::DoNotOptimize(tabStop);
        benchmark::DoNotOptimize(margins);
        benchmark::DoNotOptimize(spacing);
    }
};

void SendOther(const Callbacks& cb, const SentCalls::Other& o, std::uint32_t u1, std::uint32_t u2) {
    // Keep widened the 16-bit words to 32 bits without sign, so this cast gives back exactly what
    // was sent: 0xFFFF was kept as 65535 and leaves as 0xFFFF.
    const auto w = [](std::int32_t v) { return static_cast<std::uint16_t>(v); };
    switch (o.id) {
        case SO_ID_PUTTYPEDCHAR: cb.typedChar(w(o.a), w(o.b), u1, u2); break;
        case SO_ID_PUTCHARATTR: cb.charAttr(w(o.a), w(o.b), u1, u2); break;
        case SO_ID_PUTBREAK: cb.putBreak(w(o.a), w(o.b), u1, u2); break;
        // Ids whose callbacks take the same arguments share one pointer; the id itself is not
        // passed on.
        case SO_ID_PUTSPECIAL:
        case SO_ID_PUTHDRFTRKIND: cb.twoWords(w(o.a), w(o.b), u1, u2); break;
        case SO_ID_PUTCHARSIZE:
        case SO_ID_PUTPARAALIGN:
        case SO_ID_PUTSECTIONKIND: cb.oneWord(w(o.a), u1, u2); break;
        case SO_ID_STARTTABS:
        case SO_ID_ENDTABS: cb.noArgs(u1, u2); break;
        case SO_ID_PUTPARAINDENTS: cb.indents(o.a, o.b, o.c, u1, u2); break;
        case SO_ID_PUTTABSTOP: cb.tabStop(&o.stop, u1, u2); break;
        case SO_ID_PUTMARGINS: cb.margins(o.a, o.b, u1, u2); break;
        // Of the ids InstallKeepingHost sets, only SO_ID_PUTPARASPACING is left for this case. An
        // id newly kept there needs a case above, or it would be sent as spacing.
        default: cb.spacing(o.kind, o.a, o.b, o.c, u1, u2); break;
    }
}

}  // namespace

// The document read as the floor reads it, and every call of sent made
// again to the counting host.
void SendAgain(const std::vector<std::uint8_t>& doc, const SentCalls& sent, Counts& counts) {
    SpanFile file(doc.data(), doc.size());
    HostFile* host = file.Host();
    std::uint8_t window[2048];
    std::uint32_t got = 0;
    host->Seek(host, 0, 0);
    // Read answers 0 at the end too, so got ends the loop: 5000 bytes come as 2048, 2048, 904 and
    // then 0.
    while (host->Read(host, window, sizeof window, &got) == 0 && got > 0) {
        benchmark::DoNotOptimize(window);
    }
    std::uint32_t u1 = 0, u2 = 0;
    SplitPointer(&counts, u1, u2);
    const Callbacks cb;
    const std::uint16_t* chars = sent.chars.data();
    std::uint64_t c = 0;
    for (const SentCalls::Other& o : sent.others) {
        // A count from the start of the document, not a gap, so c is never reset. With charsBefore
        // 3, 3 and 5, characters 0 to 2 go out, then two calls, then characters 3 and 4, then the
        // third call.
        const std::uint64_t until = o.charsBefore;
        for (; c < until; ++c) cb.putChar(chars[c], u1, u2);
        SendOther(cb, o, u1, u2);
    }
    // Characters after the last other call, or all of them when there was none.
    for (; c < sent.chars.size(); ++c) cb.putChar(chars[c], u1, u2);
}

}  // namespace pfsbench
