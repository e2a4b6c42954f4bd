// The JSON trace: JSON Lines, an opening record, one record per callback
// in the order the module made them, a closing record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/driver/events.h"
#include "pfshost/code_page.h"
#include "pfshost/document.h"
#include "pfshost/origin.h"

namespace pfshost {

class JsonTraceWriter final : public EventSink {
public:
    // facts: what is known before reading; the opening record is written
    // when the stream opens.  origin: where the document lay inside an
    // image or archive, which the opening record then names.
    // digestInPlace: the input's digest is taken in this reading; the
    // opening record holds its place and Close writes it there (out can
    // be written again in place, output/in_place.h).
    JsonTraceWriter(std::ostream& out, const CodePage& codePage, const DocumentFacts& facts,
                    std::optional<SourceOrigin> origin = std::nullopt, bool digestInPlace = false);
    ~JsonTraceWriter() override;
    JsonTraceWriter(const JsonTraceWriter&) = delete;
    JsonTraceWriter& operator=(const JsonTraceWriter&) = delete;

    void Opened(const FilterInfo& info) override { Open(facts_, info); }
    void Open(const DocumentFacts& facts, const FilterInfo& info);
    void Close(const DocumentFacts& facts, const std::vector<std::string>& warnings);

    PFSHOST_EVENT_OVERRIDES

private:
    // A whole record made once, for the records that come by the million
    // (a character, an attribute going on or off), copied a slot at a time
    // whatever its size; one that does not fit its slot (size 0) is
    // written the general way.
    template <std::size_t Slot, std::size_t Count>
    struct RecordTable {
        static constexpr std::size_t kSlot = Slot;
        char records[Count][Slot];
        std::uint8_t sizes[Count] = {};
    };
    static constexpr std::uint16_t kAttrRecords = 16;
    struct Records {
        RecordTable<64, 256> chars;        // SoPutChar
        RecordTable<64, 256> typedChars;   // SoPutTypedChar of class SO_CHAR_CLASS_TYPED
        RecordTable<96, kAttrRecords * 2> attrs;   // SoPutCharAttr, at attr * 2 + state
    };
    // The most any slot copies.
    static constexpr std::size_t kSlot = 96;
    // Records gather in buffer_ and go to out_ in pieces that the system
    // copies while they are still in the processor's cache; between
    // records at least a slot is free.
    static constexpr std::size_t kBuffer = std::size_t{256} << 10;

    template <class Table>
    void Made(Table& table, std::size_t at);
    template <class Table>
    void Copy(const Table& table, std::size_t at, int id);
    void Put(std::string_view bytes);
    void Origin(const SourceOrigin& origin);
    void Count(int id);
    void Num(std::int64_t v);
    void Field(const char* name, std::int64_t v);
    void Meaning(const char* name);
    void End();
    void Flush();
    void WriteChar(std::uint16_t ch);
    void WriteTypedChar(std::uint16_t ch, std::uint16_t charClass);
    void WriteCharAttr(std::uint16_t attr, std::uint16_t state);
    void FillDigest(const std::string& sha256);

    std::ostream& out_;
    const CodePage& codePage_;
    const DocumentFacts& facts_;
    const std::optional<SourceOrigin> origin_;
    const bool digestInPlace_;
    std::int64_t digestAt_ = -1;   // where the digest's place begins in out_
    std::unique_ptr<char[]> buffer_;
    std::size_t size_ = 0;   // of buffer_, not yet written
    std::unique_ptr<Records> records_;
    std::uint64_t counts_[SO_ID_COUNT + 1] = {};
};

// A record made once, into the buffer: the room is there (a slot free).
template <class Table>
inline void JsonTraceWriter::Copy(const Table& table, std::size_t at, int id) {
    std::memcpy(buffer_.get() + size_, table.records[at], Table::kSlot);
    size_ += table.sizes[at];
    ++counts_[id];
    if (size_ > kBuffer - kSlot) Flush();
}

inline void JsonTraceWriter::PutChar(std::uint16_t ch) {
    if (ch <= 0xFF && records_->chars.sizes[ch] != 0) return Copy(records_->chars, ch, SO_ID_PUTCHAR);
    WriteChar(ch);
}

inline void JsonTraceWriter::PutTypedChar(std::uint16_t ch, std::uint16_t charClass) {
    if (ch <= 0xFF && charClass == SO_CHAR_CLASS_TYPED && records_->typedChars.sizes[ch] != 0)
        return Copy(records_->typedChars, ch, SO_ID_PUTTYPEDCHAR);
    WriteTypedChar(ch, charClass);
}

inline void JsonTraceWriter::PutCharAttr(std::uint16_t attr, std::uint16_t state) {
    const std::size_t at = std::size_t{attr} * 2 + state;
    if (attr < kAttrRecords && state <= SO_ATTR_ON && records_->attrs.sizes[at] != 0)
        return Copy(records_->attrs, at, SO_ID_PUTCHARATTR);
    WriteCharAttr(attr, state);
}

}  // namespace pfshost
