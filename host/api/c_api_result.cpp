// The C interface's result and document-model accessors: each reads one
// field of a result made by host/c_api.cpp, and answers a neutral value
// for a NULL handle or an index out of range.
#include <utility>

#include "host/api/c_api_types.h"

namespace {

const pfshost::Run* RunAt(const pfshost_paragraph* p, size_t index) {
    // All run accessors get their bounds check here. The address points into the paragraph, so it
    // lasts as long as the result that owns it.
    return p && index < p->value.runs.size() ? &p->value.runs[index] : nullptr;
}

const pfshost::TabStop* TabAt(const pfshost_paragraph* p, size_t index) {
    // An index equal to the count is already refused, which also covers a paragraph without tabs.
    return p && index < p->value.tabs.size() ? &p->value.tabs[index] : nullptr;
}

const std::vector<pfshost_paragraph>* Block(const pfshost_result* r, int block) {
    // Checked while still an int, because a negative block turned into size_t would become a huge
    // index. The test relies on body and footer being the lowest and highest block numbers.
    if (!r || block < PFSHOST_BODY || block > PFSHOST_FOOTER) return nullptr;
    return &r->blocks[static_cast<size_t>(block)];
}

}  // namespace

extern "C" {

// A NULL result reads as a usage error, so a missing result is not taken for success.
int pfshost_result_status(const pfshost_result* r) { return r ? r->status : PFSHOST_USAGE; }
const char* pfshost_result_message(const pfshost_result* r) { return r ? r->message.c_str() : ""; }
const char* pfshost_result_kind(const pfshost_result* r) { return r ? r->kind.c_str() : ""; }
int pfshost_result_type_id(const pfshost_result* r) { return r ? r->typeId : 0; }

const char* pfshost_result_mime_type(const pfshost_result* r) {
    if (r == nullptr) return "";
    // Worked out from the type id at each call rather than stored. An id that matches no kind
    // gives an empty string.
    const auto kind = pfshost::KindOfTypeId(static_cast<std::uint16_t>(r->typeId));
    return kind ? pfshost::MimeType(*kind).data() : "";
}

const void* pfshost_result_data(const pfshost_result* r, size_t* size) {
    // NULL and size 0 go together. That is the answer after a failed conversion, whose data is
    // cleared, and after one that used a write function, whose bytes never reach the result.
    const bool any = r && !r->data.empty();
    if (size) *size = any ? r->data.size() : 0;
    return any ? r->data.data() : nullptr;
}

// Warnings are kept whatever the status, so they are worth reading after a failure too.
size_t pfshost_result_warning_count(const pfshost_result* r) { return r ? r->warnings.size() : 0; }
const char* pfshost_result_warning(const pfshost_result* r, size_t index) {
    return r && index < r->warnings.size() ? r->warnings[index].c_str() : nullptr;
}

// Filled only by a successful conversion, and emptied again when the write function refused the
// output.
size_t pfshost_result_lost_count(const pfshost_result* r) { return r ? r->lost.size() : 0; }
const char* pfshost_result_lost(const pfshost_result* r, size_t index) {
    return r && index < r->lost.size() ? r->lost[index].c_str() : nullptr;
}

// Ends every string, data and paragraph pointer obtained from this result; NULL is accepted.
void pfshost_result_free(pfshost_result* r) { delete r; }

size_t pfshost_result_paragraph_count(const pfshost_result* r, int block) {
    const auto* b = Block(r, block);
    // An unknown block answers 0, just as an empty one does.
    return b ? b->size() : 0;
}

const pfshost_paragraph* pfshost_result_paragraph(const pfshost_result* r, int block, size_t index) {
    const auto* b = Block(r, block);
    // The handle is an address inside the result, so it is not freed on its own and ends with the
    // result.
    return b && index < b->size() ? &(*b)[index] : nullptr;
}

int pfshost_paragraph_align(const pfshost_paragraph* p) {
    if (!p) return PFSHOST_ALIGN_LEFT;
    switch (p->value.align) {
    case pfshost::Align::Left: return PFSHOST_ALIGN_LEFT;
    case pfshost::Align::Right: return PFSHOST_ALIGN_RIGHT;
    case pfshost::Align::Centre: return PFSHOST_ALIGN_CENTRE;
    }
    // Reached only by a value outside the enumeration, which is treated as left, like a NULL
    // paragraph.
    return PFSHOST_ALIGN_LEFT;
}

// This and the measures below answer 0 for NULL, which looks the same as a real 0.
int32_t pfshost_paragraph_left_indent(const pfshost_paragraph* p) { return p ? p->value.leftIndent : 0; }
int32_t pfshost_paragraph_right_indent(const pfshost_paragraph* p) { return p ? p->value.rightIndent : 0; }
int32_t pfshost_paragraph_first_line_indent(const pfshost_paragraph* p) { return p ? p->value.firstLineIndent : 0; }
int32_t pfshost_paragraph_line_spacing(const pfshost_paragraph* p) { return p ? p->value.lineSpacing : 0; }
int32_t pfshost_paragraph_left_margin(const pfshost_paragraph* p) { return p ? p->value.leftMargin : 0; }
int32_t pfshost_paragraph_right_margin(const pfshost_paragraph* p) { return p ? p->value.rightMargin : 0; }

size_t pfshost_paragraph_tab_count(const pfshost_paragraph* p) { return p ? p->value.tabs.size() : 0; }
int32_t pfshost_paragraph_tab_position(const pfshost_paragraph* p, size_t index) {
    const auto* t = TabAt(p, index);
    return t ? t->position : 0;
}
int pfshost_paragraph_tab_kind(const pfshost_paragraph* p, size_t index) {
    const auto* t = TabAt(p, index);
    // Whatever is not a decimal tab counts as ordinary, an index out of range included.
    return t && t->kind == pfshost::TabKind::Decimal ? PFSHOST_TAB_DECIMAL : PFSHOST_TAB_ORDINARY;
}

size_t pfshost_paragraph_run_count(const pfshost_paragraph* p) { return p ? p->value.runs.size() : 0; }

int pfshost_paragraph_run_kind(const pfshost_paragraph* p, size_t index) {
    const auto* run = RunAt(p, index);
    // Here -1 stands for "no such run", and also for a kind the switch does not list.
    if (!run) return -1;
    switch (run->kind) {
    case pfshost::RunKind::Text: return PFSHOST_RUN_TEXT;
    case pfshost::RunKind::Tab: return PFSHOST_RUN_TAB;
    case pfshost::RunKind::PageBreak: return PFSHOST_RUN_PAGE_BREAK;
    case pfshost::RunKind::Command: return PFSHOST_RUN_COMMAND;
    case pfshost::RunKind::TypedSpace: return PFSHOST_RUN_TYPED_SPACE;
    }
    return -1;
}

const char* pfshost_paragraph_run_text(const pfshost_paragraph* p, size_t index, size_t* size) {
    const auto* run = RunAt(p, index);
    // The size is set even when there is no run. An empty run gives size 0 with a valid pointer, a
    // missing one size 0 with NULL.
    if (size) *size = run ? run->text.size() : 0;
    return run ? run->text.c_str() : nullptr;
}

unsigned pfshost_paragraph_run_attributes(const pfshost_paragraph* p, size_t index) {
    const auto* run = RunAt(p, index);
    if (!run) return 0;
    const pfshost::Attributes& a = run->attrs;
    const std::pair<bool, unsigned> bits[] = {
        {a.bold, PFSHOST_BOLD},           {a.italic, PFSHOST_ITALIC},         {a.underline, PFSHOST_UNDERLINE},
        {a.superscript, PFSHOST_SUPERSCRIPT}, {a.subscript, PFSHOST_SUBSCRIPT},
    };
    unsigned set = 0;
    // Adds one bit for each attribute that is on: a bold, underlined run gives PFSHOST_BOLD |
    // PFSHOST_UNDERLINE. A plain run gives 0, as does a missing one.
    for (const auto& [on, bit] : bits) set |= on ? bit : 0u;
    return set;
}

int pfshost_paragraph_run_size(const pfshost_paragraph* p, size_t index) {
    const auto* run = RunAt(p, index);
    return run ? run->attrs.size : 0;
}

}  // extern "C"
