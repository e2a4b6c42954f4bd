/*
 * Runs a body reader over bytes in memory and compares the events it sends with an expected list.
 * Body owns the stream and its recorder, Run collects the events of one reader call, and
 * ExpectRead puts the opening sequence in front of a case's own events before comparing. Snapshot
 * and Restore carry the reading state through the save area, so a test can go back to an earlier
 * stop.
 */
#include "body.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

namespace text2 {

Events operator+(Events a, const Events& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Events Chars(std::string_view text) {
    Events out;
    for (char c : text) {
        out.push_back(pfstest::CharEvent("Char", static_cast<std::uint8_t>(c)));
    }
    return out;
}

Events TypedSpaces(int n) { return Events(static_cast<std::size_t>(n), "Typed ' '"); }

// Margins are given in columns and sent multiplied by 144, so 0 and 70 become "Margins 0 10080".
Events Opening(bool marginsFirst, std::int16_t left, std::int16_t right) {
    const Events attrs{"Attr 2 off", "Attr 4 off", "Attr 3 off", "Attr 11 off", "Attr 10 off"};
    const Events margins{"Margins " + std::to_string(left * 144) + " " +
                         std::to_string(right * 144)};
    const Events defaults{"Indents 0 0 0", "Align 1", "Size 24", "Spacing 1 240 0 0"};
    return (marginsFirst ? margins + attrs : attrs + margins) + defaults;
}

Body::Body(Bytes bytes, std::int16_t left, std::int16_t right) : mem(std::move(bytes)) {
    proc = VwAllocProc();
    if (proc == nullptr) throw std::runtime_error("VwAllocProc failed");
    VwLocalUp(mem.Host(), &file, proc);
    if (file == nullptr) throw std::runtime_error("VwLocalUp failed");
    rec.Install(proc);
    // These fields are set by hand because no header is read here; the opening sequence reports
    // them, the size as "Size 24".
    proc->save.leftMargin = left;
    proc->save.rightMargin = right;
    proc->save.charSize = 24;
}

Body::~Body() {
    HostFile* host = nullptr;
    VwLocalDown(file, &host);
    VwFreeProc(proc);
}

// Old events are dropped first, so the answer holds those of this call only.
Events Body::Run(Reader reader) {
    rec.events.clear();
    reader(file, proc);
    return rec.Take();
}

Events Body::RunToEnd(Reader reader, int maxRuns) {
    Events all;
    for (int i = 0; i < maxRuns; ++i) {
        Events part = Run(reader);
        const bool end = HasEnd(part);
        all = std::move(all) + part;
        if (end) break;
    }
    return all;
}

std::vector<std::uint8_t> Body::Snapshot() {
    // The tell must come before the copy, since Restore gets nothing but the area and seeks from
    // it.
    VwStreamTell(file, proc);
    std::vector<std::uint8_t> area(VW_SAVEAREA_SIZE);
    VwGetData(area.data(), proc);
    return area;
}

void Body::Restore(const std::vector<std::uint8_t>& area) {
    VwSetData(area.data(), proc);
    VwStreamSeek(file, proc);
}

void Body::StopAtBreaks(bool stop) {
    if (stop) {
        // Code 1 is the paragraph break; the end of the document, code 2, is still answered with
        // 0.
        rec.breakAnswer = [](std::uint16_t code) { return code == 1 ? 1 : 0; };
    } else {
        rec.breakAnswer = nullptr;
    }
}

void ExpectRead(const ReadPlan& plan, const Bytes& body, const Events& expected, std::int16_t left,
                std::int16_t right, const std::function<void(Body&)>& prepare,
                const std::function<void(Body&)>& check) {
    Body b(body, left, right);
    if (prepare) prepare(b);
    const Events got = b.Run(plan.reader);
    // The joined events are printed on failure, which is easier to read than two long vectors.
    EXPECT_EQ(got, Opening(plan.marginsFirst, left, right) + expected) << pfstest::Join(got);
    EXPECT_TRUE(HasEnd(got));
    if (plan.endsAtFileEnd) {
        EXPECT_EQ(pfs::TellBufferedFile(b.file), body.size());
    }
    if (check) check(b);
}

bool HasEnd(const Events& events) {
    // Only the start of the event is compared, so a suffix such as " -> stop" does not hide the
    // end.
    return std::any_of(events.begin(), events.end(),
                       [](const std::string& e) { return e.rfind("Break 2", 0) == 0; });
}

}  // namespace text2
