// The module's callbacks as a typed event stream: one virtual function per
// callback, with the callback's own arguments.
#pragma once

#include <cstdint>

#include "pfsfilter/pfsfilter.h"

namespace pfshost {

class EventSink {
public:
    virtual ~EventSink() = default;
    // The stream is open (VwStreamOpen answered 0); no callback came yet.
    virtual void Opened(const FilterInfo& /*info*/) {}
    virtual void PutChar(std::uint16_t /*ch*/) {}
    virtual void PutTypedChar(std::uint16_t /*ch*/, std::uint16_t /*charClass*/) {}
    virtual void PutSpecial(std::uint16_t /*code*/, std::uint16_t /*zero*/) {}
    virtual void PutCharAttr(std::uint16_t /*attr*/, std::uint16_t /*state*/) {}
    virtual void PutCharSize(std::uint16_t /*size*/) {}
    virtual void PutParaAlign(std::uint16_t /*align*/) {}
    virtual void PutParaIndents(std::int32_t /*left*/, std::int32_t /*right*/, std::int32_t /*firstLine*/) {}
    virtual void StartTabs() {}
    virtual void EndTabs() {}
    virtual void PutTabStop(const TabStopRec& /*stop*/) {}
    virtual void PutMargins(std::int32_t /*left*/, std::int32_t /*right*/) {}
    virtual void PutHdrFtrKind(std::uint16_t /*kind*/, std::uint16_t /*three*/) {}
    // Answers true to ask the module to stop (the host's answer 1).
    virtual bool PutBreak(std::uint16_t /*code*/, std::uint16_t /*zero*/) { return false; }
    virtual void PutSectionKind(std::uint16_t /*zero*/) {}
    virtual void PutParaSpacing(std::uint16_t /*kind*/, std::int32_t /*lineSpacing*/,
                                std::int32_t /*before*/, std::int32_t /*after*/) {}
};

// Passes every event to two sinks, first a then b; a break stops when
// either asks.
class TeeSink final : public EventSink {
public:
    TeeSink(EventSink& a, EventSink& b) : a_(a), b_(b) {}
    void Opened(const FilterInfo& info) override { a_.Opened(info); b_.Opened(info); }
    void PutChar(std::uint16_t ch) override { a_.PutChar(ch); b_.PutChar(ch); }
    void PutTypedChar(std::uint16_t ch, std::uint16_t c) override { a_.PutTypedChar(ch, c); b_.PutTypedChar(ch, c); }
    void PutSpecial(std::uint16_t code, std::uint16_t z) override { a_.PutSpecial(code, z); b_.PutSpecial(code, z); }
    void PutCharAttr(std::uint16_t attr, std::uint16_t s) override { a_.PutCharAttr(attr, s); b_.PutCharAttr(attr, s); }
    void PutCharSize(std::uint16_t size) override { a_.PutCharSize(size); b_.PutCharSize(size); }
    void PutParaAlign(std::uint16_t align) override { a_.PutParaAlign(align); b_.PutParaAlign(align); }
    void PutParaIndents(std::int32_t l, std::int32_t r, std::int32_t f) override {
        a_.PutParaIndents(l, r, f);
        b_.PutParaIndents(l, r, f);
    }
    void StartTabs() override { a_.StartTabs(); b_.StartTabs(); }
    void EndTabs() override { a_.EndTabs(); b_.EndTabs(); }
    void PutTabStop(const TabStopRec& s) override { a_.PutTabStop(s); b_.PutTabStop(s); }
    void PutMargins(std::int32_t l, std::int32_t r) override { a_.PutMargins(l, r); b_.PutMargins(l, r); }
    void PutHdrFtrKind(std::uint16_t k, std::uint16_t t) override { a_.PutHdrFtrKind(k, t); b_.PutHdrFtrKind(k, t); }
    bool PutBreak(std::uint16_t code, std::uint16_t z) override {
        const bool sa = a_.PutBreak(code, z);
        const bool sb = b_.PutBreak(code, z);
        return sa || sb;
    }
    void PutSectionKind(std::uint16_t z) override { a_.PutSectionKind(z); b_.PutSectionKind(z); }
    void PutParaSpacing(std::uint16_t k, std::int32_t s, std::int32_t b, std::int32_t a) override {
        a_.PutParaSpacing(k, s, b, a);
        b_.PutParaSpacing(k, s, b, a);
    }

private:
    EventSink& a_;
    EventSink& b_;
};

}  // namespace pfshost
