// A host that loads the module at run time (dlopen, or LoadLibrary on
// Windows) and writes down everything the module does with a document: the
// host-file calls, every callback with its arguments and user words, and
// after each read its answer, the read position and the SaveArea bytes.
// Built for Linux and for both Windows widths, its output must be the same
// byte for byte wherever it runs.
//
//   trace_host trace MODULE TYPEID SNAPDIR DOC...
//       each document read three ways: never stopping, stopping at every
//       break (each SaveArea then also written to SNAPDIR/<DOC>.<n>.save),
//       and restoring each of those snapshots on the same stream in turn
//   trace_host restore MODULE TYPEID SAVE...
//       for each document of the SaveArea files (named as trace names
//       them), a stream opened and each of its SaveAreas restored and read
//       once
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include "pfsfilter/pfsfilter.h"

namespace {

constexpr std::uint32_t kUser1 = 0x12345678u, kUser2 = 0x9ABCDEF0u;
constexpr int kMaxReads = 5000;

std::string out;          // the trace, written to standard output at the end
bool stopAtBreaks = false;
bool documentEnded = false;

void Line(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Line(const char* format, ...) {
    char buffer[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    out += buffer;
    out += '\n';
}

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "trace_host: %s\n", what.c_str());
    std::exit(2);
}

std::vector<std::uint8_t> ReadWhole(const char* path) {
    std::FILE* f = std::fopen(path, "rb");
    if (f == nullptr) Fail(std::string("cannot open ") + path);
    std::vector<std::uint8_t> bytes;
    int c;
    while ((c = std::fgetc(f)) != EOF) bytes.push_back(static_cast<std::uint8_t>(c));
    std::fclose(f);
    return bytes;
}

// ---- The host file: bytes in memory, every call written down ----------

struct TraceFile {
    HostFile host;  // first: a HostFile* of ours is a TraceFile*
    std::vector<std::uint8_t> bytes;
    std::uint32_t position = 0;
};

TraceFile* Of(HostFile* self) { return reinterpret_cast<TraceFile*>(self); }

std::int32_t FileRead(HostFile* self, void* buffer, std::uint32_t count, std::uint32_t* got) {
    TraceFile* f = Of(self);
    const std::uint32_t size = static_cast<std::uint32_t>(f->bytes.size());
    const std::uint32_t left = f->position < size ? size - f->position : 0;
    const std::uint32_t n = count < left ? count : left;
    if (n > 0) std::memcpy(buffer, f->bytes.data() + f->position, n);
    f->position += n;
    *got = n;
    Line("  host Read %u -> %u", count, n);
    return 0;
}

std::int32_t FileSeek(HostFile* self, std::int32_t origin, std::uint32_t offset) {
    Line("  host Seek %d %u", origin, offset);
    if (origin != 0) return 1;
    Of(self)->position = offset;
    return 0;
}

std::int32_t FileTell(HostFile* self, std::uint32_t* position) {
    *position = Of(self)->position;
    Line("  host Tell -> %u", *position);
    return 0;
}

// ---- The callbacks ----------------------------------------------------

// The user words end every line, so that a host that splits its context
// over them would see them come back unchanged.
#define PFS_TRACE(...) Line(__VA_ARGS__), Line("    user %08x %08x", user1, user2)

std::int32_t PutChar(std::uint16_t ch, std::uint32_t user1, std::uint32_t user2) {
    return PFS_TRACE("  SoPutChar %u", ch), 0;
}
std::int32_t PutTypedChar(std::uint16_t ch, std::uint16_t cls, std::uint32_t user1,
                          std::uint32_t user2) {
    return PFS_TRACE("  SoPutTypedChar %u %u", ch, cls), 0;
}
std::int32_t PutSpecial(std::uint16_t code, std::uint16_t zero, std::uint32_t user1,
                        std::uint32_t user2) {
    return PFS_TRACE("  SoPutSpecial %u %u", code, zero), 0;
}
std::int32_t PutCharAttr(std::uint16_t attr, std::uint16_t state, std::uint32_t user1,
                         std::uint32_t user2) {
    return PFS_TRACE("  SoPutCharAttr %u %u", attr, state), 0;
}
std::int32_t PutCharSize(std::uint16_t size, std::uint32_t user1, std::uint32_t user2) {
    return PFS_TRACE("  SoPutCharSize %u", size), 0;
}
std::int32_t PutParaAlign(std::uint16_t align, std::uint32_t user1, std::uint32_t user2) {
    return PFS_TRACE("  SoPutParaAlign %u", align), 0;
}
std::int32_t PutParaIndents(std::int32_t left, std::int32_t right, std::int32_t first,
                            std::uint32_t user1, std::uint32_t user2) {
    return PFS_TRACE("  SoPutParaIndents %d %d %d", left, right, first), 0;
}
std::int32_t StartTabs(std::uint32_t user1, std::uint32_t user2) {
    return PFS_TRACE("  SoStartTabs"), 0;
}
std::int32_t EndTabs(std::uint32_t user1, std::uint32_t user2) {
    return PFS_TRACE("  SoEndTabs"), 0;
}
std::int32_t PutTabStop(const TabStopRec* stop, std::uint32_t user1, std::uint32_t user2) {
    // padding is not set by the module, so it is not shown.
    return PFS_TRACE("  SoPutTabStop %u %u %u %d", stop->kind, stop->alignChar, stop->zero,
                     stop->position), 0;
}
std::int32_t PutMargins(std::int32_t left, std::int32_t right, std::uint32_t user1,
                        std::uint32_t user2) {
    return PFS_TRACE("  SoPutMargins %d %d", left, right), 0;
}
std::int32_t PutHdrFtrKind(std::uint16_t kind, std::uint16_t three, std::uint32_t user1,
                           std::uint32_t user2) {
    return PFS_TRACE("  SoPutHdrFtrKind %u %u", kind, three), 0;
}
std::int32_t PutBreak(std::uint16_t code, std::uint16_t zero, std::uint32_t user1,
                      std::uint32_t user2) {
    PFS_TRACE("  SoPutBreak %u %u", code, zero);
    if (code == SO_BREAK_DOCUMENT) documentEnded = true;
    return stopAtBreaks ? SO_STOP : 0;
}
std::int32_t PutSectionKind(std::uint16_t zero, std::uint32_t user1, std::uint32_t user2) {
    return PFS_TRACE("  SoPutSectionKind %u", zero), 0;
}
std::int32_t PutParaSpacing(std::uint16_t kind, std::int32_t line, std::int32_t before,
                            std::int32_t after, std::uint32_t user1, std::uint32_t user2) {
    return PFS_TRACE("  SoPutParaSpacing %u %d %d %d", kind, line, before, after), 0;
}

// ---- The module, through its routine table only ------------------------

struct Module {
    VwRoutine table[VW_RTN_FULL_COUNT] = {};

    template <typename Fn>
    Fn At(int index) const {
        return reinterpret_cast<Fn>(table[index]);
    }
};

Module Load(const char* path) {
    Module m;
#ifdef _WIN32
    HMODULE handle = LoadLibraryA(path);
    if (handle == nullptr) Fail(std::string("cannot load ") + path);
    auto getRtns = reinterpret_cast<VwGetRtnsFn>(
        reinterpret_cast<void (*)(void)>(GetProcAddress(handle, "VwGetRtns")));
#else
    void* handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) Fail(std::string("cannot load ") + path + ": " + dlerror());
    auto getRtns = reinterpret_cast<VwGetRtnsFn>(dlsym(handle, "VwGetRtns"));
#endif
    if (getRtns == nullptr) Fail(std::string(path) + " has no VwGetRtns");
    getRtns(m.table, VW_RTN_FULL_COUNT);
    return m;
}

void Install(const Module& m, ProcData* proc) {
    const auto set = m.At<VwSetSoRtnFn>(VW_RTN_SETSORTN);
    set(SO_ID_PUTCHAR, reinterpret_cast<SoRoutine>(&PutChar), proc);
    set(SO_ID_PUTTYPEDCHAR, reinterpret_cast<SoRoutine>(&PutTypedChar), proc);
    set(SO_ID_PUTSPECIAL, reinterpret_cast<SoRoutine>(&PutSpecial), proc);
    set(SO_ID_PUTCHARATTR, reinterpret_cast<SoRoutine>(&PutCharAttr), proc);
    set(SO_ID_PUTCHARSIZE, reinterpret_cast<SoRoutine>(&PutCharSize), proc);
    set(SO_ID_PUTPARAALIGN, reinterpret_cast<SoRoutine>(&PutParaAlign), proc);
    set(SO_ID_PUTPARAINDENTS, reinterpret_cast<SoRoutine>(&PutParaIndents), proc);
    set(SO_ID_STARTTABS, reinterpret_cast<SoRoutine>(&StartTabs), proc);
    set(SO_ID_ENDTABS, reinterpret_cast<SoRoutine>(&EndTabs), proc);
    set(SO_ID_PUTTABSTOP, reinterpret_cast<SoRoutine>(&PutTabStop), proc);
    set(SO_ID_PUTMARGINS, reinterpret_cast<SoRoutine>(&PutMargins), proc);
    set(SO_ID_PUTHDRFTRKIND, reinterpret_cast<SoRoutine>(&PutHdrFtrKind), proc);
    set(SO_ID_PUTBREAK, reinterpret_cast<SoRoutine>(&PutBreak), proc);
    set(SO_ID_PUTSECTIONKIND, reinterpret_cast<SoRoutine>(&PutSectionKind), proc);
    set(SO_ID_PUTPARASPACING, reinterpret_cast<SoRoutine>(&PutParaSpacing), proc);
    m.At<VwSetUserFn>(VW_RTN_SETUSER)(kUser1, kUser2, proc);
}

using SaveArea = std::vector<std::uint8_t>;

// One open stream over a document.
class Stream {
public:
    Stream(const Module& m, std::int16_t typeId, std::vector<std::uint8_t> bytes) : m_(m) {
        file_.host = HostFile{nullptr, &FileRead, nullptr, &FileSeek, &FileTell};
        file_.bytes = std::move(bytes);
        proc_ = m.At<VwAllocProcFn>(VW_RTN_ALLOCPROC)();
        if (proc_ == nullptr) Fail("VwAllocProc answered null");
        m.At<VwLocalUpFn>(VW_RTN_LOCALUP)(&file_.host, &bf_, proc_);
        if (bf_ == nullptr) Fail("VwLocalUp gave no BufferedFile");
        Install(m, proc_);
        FilterInfo info{};
        const int open =
            m.At<VwStreamOpenFn>(VW_RTN_STREAMOPEN)(bf_, typeId, nullptr, &info, proc_);
        Line("open %d info %u %u %s", open, info.infoWord1, info.infoWord2, info.typeName);
        opened_ = open == 0;
        if (opened_) Line("section %d", m.At<VwStreamSectionFn>(VW_RTN_STREAMSECTION)(bf_, proc_));
    }
    ~Stream() {
        HostFile* back = nullptr;
        m_.At<VwLocalDownFn>(VW_RTN_LOCALDOWN)(bf_, &back);
        if (back != &file_.host) Fail("VwLocalDown handed back another HostFile");
        m_.At<VwFreeProcFn>(VW_RTN_FREEPROC)(proc_);
    }
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    bool Opened() const { return opened_; }

    // One read, then its answer, the position and the SaveArea.
    SaveArea Read() {
        documentEnded = false;
        const int answer = m_.At<VwStreamReadFn>(VW_RTN_STREAMREAD)(bf_, proc_);
        m_.At<VwStreamTellFn>(VW_RTN_STREAMTELL)(bf_, proc_);
        SaveArea save(VW_SAVEAREA_SIZE);
        m_.At<VwGetDataFn>(VW_RTN_GETDATA)(save.data(), proc_);
        std::string hex;
        char two[3];
        for (std::uint8_t b : save) {
            std::snprintf(two, sizeof two, "%02x", b);
            hex += two;
        }
        std::uint32_t position = 0;
        std::memcpy(&position, save.data(), sizeof position);  // savedPos, little-endian
        Line("read %d position %u ended %d", answer, position, documentEnded ? 1 : 0);
        Line("save %s", hex.c_str());
        return save;
    }

    void Restore(const SaveArea& save) {
        m_.At<VwSetDataFn>(VW_RTN_SETDATA)(save.data(), proc_);
        Line("seek %d", m_.At<VwStreamSeekFn>(VW_RTN_STREAMSEEK)(bf_, proc_));
    }

private:
    const Module& m_;
    TraceFile file_;
    BufferedFile* bf_ = nullptr;
    ProcData* proc_ = nullptr;
    bool opened_ = false;
};

// Reads until the document ends (or the bound), keeping each SaveArea.
std::vector<SaveArea> ReadToEnd(Stream& s) {
    std::vector<SaveArea> saves;
    for (int n = 0; n < kMaxReads; ++n) {
        saves.push_back(s.Read());
        if (documentEnded) break;
    }
    return saves;
}

void Trace(const Module& m, std::int16_t typeId, const std::string& snapDir, const char* path) {
    const std::vector<std::uint8_t> bytes = ReadWhole(path);
    Line("document %s type %d", path, typeId);
    Line("never stopping");
    stopAtBreaks = false;
    {
        Stream s(m, typeId, bytes);
        if (s.Opened()) ReadToEnd(s);
    }
    Line("stopping at every break");
    stopAtBreaks = true;
    Stream s(m, typeId, bytes);
    if (!s.Opened()) return;
    const std::vector<SaveArea> saves = ReadToEnd(s);
    for (std::size_t n = 0; n < saves.size(); ++n) {
        const std::string name = snapDir + "/" + path + "." + std::to_string(n) + ".save";
        std::FILE* f = std::fopen(name.c_str(), "wb");
        if (f == nullptr || std::fwrite(saves[n].data(), 1, saves[n].size(), f) != saves[n].size())
            Fail("cannot write " + name);
        std::fclose(f);
    }
    Line("restoring each snapshot");
    for (std::size_t n = 0; n < saves.size(); ++n) {
        Line("snapshot %u", static_cast<unsigned>(n));
        s.Restore(saves[n]);
        s.Read();
    }
}

// The document a SaveArea file was taken from: its name without the
// ".<n>.save" that Trace added.
std::string DocumentOf(const std::string& save) {
    const std::size_t dot = save.rfind('.', save.size() - sizeof ".save");
    return dot == std::string::npos ? save : save.substr(0, dot);
}

// The SaveArea files of one document restored in turn on one stream.
void RestoreFiles(const Module& m, std::int16_t typeId, int count, char** saves) {
    stopAtBreaks = true;
    for (int first = 0; first < count;) {
        const std::string doc = DocumentOf(saves[first]);
        Line("document %s type %d", doc.c_str(), typeId);
        Stream s(m, typeId, ReadWhole(doc.c_str()));
        int n = first;
        for (; n < count && DocumentOf(saves[n]) == doc; ++n) {
            if (!s.Opened()) continue;
            const SaveArea save = ReadWhole(saves[n]);
            if (save.size() != VW_SAVEAREA_SIZE) Fail(std::string(saves[n]) + " is no SaveArea");
            Line("snapshot %s", saves[n]);
            s.Restore(save);
            s.Read();
        }
        first = n;
    }
}

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
    _setmode(_fileno(stdout), _O_BINARY);  // the same LF line ends as on Linux
#endif
    if (argc < 4) Fail("usage: trace_host trace|restore MODULE TYPEID ...");
    const std::string mode = argv[1];
    const Module m = Load(argv[2]);
    const auto typeId = static_cast<std::int16_t>(std::atoi(argv[3]));
    if (mode == "trace") {
        if (argc < 5) Fail("usage: trace_host trace MODULE TYPEID SNAPDIR DOC...");
        for (int i = 5; i < argc; ++i) Trace(m, typeId, argv[4], argv[i]);
    } else if (mode == "restore") {
        RestoreFiles(m, typeId, argc - 4, argv + 4);
    } else {
        Fail("unknown mode " + mode);
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
