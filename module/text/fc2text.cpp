// The body reader of First Choice documents of version 2.
//
// The body is laid out in lines: 0x0C ends a line with single spacing, 0x0D
// with double spacing.  There are no paragraph marks, so at each line end a
// lookahead measures the next line's first word: if it would have fitted on
// this line the writer ended the line (a paragraph break), otherwise the
// line was wrapped and is joined to the next with a space.
#include "text/fc2text.h"

#include "text/firstchoicechar.h"
#include "text/paragraph.h"
#include "text/readstart.h"
#include "text/wordtokens.h"

namespace pfs {
namespace {

constexpr std::uint16_t kLineEndSingle = 0x0C;
constexpr std::uint16_t kLineEndDouble = 0x0D;

}  // namespace

void ReadFirstChoice2Text(BufferedFile* file, ProcData* proc) {
    if (!SendReadOpening(file, proc, OpeningOrder::kAttrsThenMargins)) return;
    ByteCursor in(file);

    SaveArea& save = proc->save;
    Paragraph para(save.leftMargin);

    for (;;) {
        if (!para.lineBlank && save.attrState == 0) para.TakePlainRun(in, proc);
        const std::uint16_t byte = in.Next();
        if (byte == kLineEndSingle || byte == kLineEndDouble) {
            PutParaSpacing(proc, byte == kLineEndDouble ? kDoubleLine : kSingleLine);
            const bool wrapped =
                para.WasWrapped<FirstChoiceWordToken, FirstChoice2ReadingsPart>(in, proc);
            if (para.EndLine(in, proc, wrapped)) return;
            continue;
        }
        if (!TakeFirstChoiceChar(in, proc, para, byte)) return;
        if ((byte & kHighBit) != 0 && !para.lineBlank) TakeAttributedRun(in, proc, para);
    }
}

}  // namespace pfs
