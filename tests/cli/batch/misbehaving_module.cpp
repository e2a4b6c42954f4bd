// A filter module that misbehaves on purpose, for the batch runner's tests:
// it speaks the host interface, and converts every document to the word
// "fake" unless the document's text holds a marker:
//   HANG!    the read never ends (the worker's time limit must stop it);
//   CRASH!   the read dies of SIGSEGV;
//   MEMORY!  the read asks for address space until none is left;
//   HOARD!   the read keeps all the address space it can get while it
//            sends a long paragraph, so that the host's memory runs out.
#include <pfsfilter/pfsfilter.h>

#include <signal.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

struct BufferedFile {
    HostFile* host;
};

struct ProcData {
    SoRoutine so[SO_ID_COUNT];
    std::uint32_t user1, user2;
};

namespace {

void NoOp() {}

// Looks for a marker in the first 4 KiB of the file.
bool Holds(BufferedFile* file, const char* marker) {
    std::vector<char> bytes;
    file->host->Seek(file->host, 0, 0);
    char buffer[2048];
    for (int piece = 0; piece < 2; ++piece) {
        std::uint32_t got = 0;
        if (file->host->Read(file->host, buffer, sizeof buffer, &got) != 0 || got == 0) break;
        bytes.insert(bytes.end(), buffer, buffer + got);
    }
    const std::size_t length = std::strlen(marker);
    for (std::size_t i = 0; i + length <= bytes.size(); ++i) {
        if (std::memcmp(bytes.data() + i, marker, length) == 0) return true;
    }
    return false;
}

int32_t Break(ProcData* proc, uint16_t code) {
    auto put = reinterpret_cast<SoPutBreakRtn>(proc->so[SO_ID_PUTBREAK - 1]);
    return put(code, 0, proc->user1, proc->user2);
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) int32_t VwGetInfo(void* answer, uint16_t query) {
    if (query != VW_INFO_INTERFACE) return 0;
    const std::uint32_t version = VW_INTERFACE_VERSION;
    std::memcpy(answer, &version, sizeof version);
    return 1;
}

ProcData* FakeAllocProc() { return new (std::nothrow) ProcData{}; }
void FakeFreeProc(ProcData* proc) { delete proc; }

void FakeLocalUp(HostFile* host, BufferedFile** file, ProcData* proc) {
    *file = new (std::nothrow) BufferedFile{host};
    for (SoRoutine& r : proc->so) r = NoOp;
}


void FakeSetSoRtn(int16_t id, SoRoutine routine, ProcData* proc) {
    if (id >= 1 && id <= SO_ID_COUNT) proc->so[id - 1] = routine != nullptr ? routine : NoOp;
}

void FakeSetUser(uint32_t user1, uint32_t user2, ProcData* proc) {
    proc->user1 = user1;
    proc->user2 = user2;
}

void FakeGetData(void* area, ProcData*) { std::memset(area, 0, VW_SAVEAREA_SIZE); }
void FakeSetData(const void*, ProcData*) {}

int16_t FakeStreamOpen(BufferedFile*, int16_t, void*, FilterInfo* info, ProcData*) {
    if (info != nullptr) {
        info->infoWord1 = 120;
        info->infoWord2 = 1;
        std::strcpy(info->typeName, "PFS: WRITE A");
    }
    return 0;
}

int16_t FakeStreamSection(BufferedFile*, ProcData*) { return 0; }
int16_t FakeStreamTell(BufferedFile*, ProcData*) { return 0; }
int16_t FakeStreamSeek(BufferedFile*, ProcData*) { return 0; }
// What HOARD! took, until the host lets the file go (its last call for a
// stream, where a module gives back what it holds): blocks of falling
// sizes, so that hardly any address space is left.
std::array<void*, 8192> hoard{};
std::size_t hoarded = 0;

void Hoard() {
    for (std::size_t size = std::size_t{256} << 20; size >= 4096; size /= 16) {
        while (hoarded < hoard.size()) {
            void* block = ::operator new(size, std::nothrow);
            if (block == nullptr) break;
            hoard[hoarded++] = block;
        }
    }
}

void GiveBackHoard() {
    while (hoarded > 0) ::operator delete(hoard[--hoarded]);
}

void FakeStreamClose(BufferedFile*, ProcData*) { GiveBackHoard(); }

void FakeLocalDown(BufferedFile* file, HostFile** host) {
    GiveBackHoard();
    *host = file->host;
    delete file;
}

int16_t FakeStreamRead(BufferedFile* file, ProcData* proc) {
    if (Holds(file, "HANG!")) {
        volatile std::uint64_t spins = 0;
        for (;;) spins = spins + 1;
    }
    if (Holds(file, "CRASH!")) raise(SIGSEGV);
    if (Holds(file, "MEMORY!")) {
        // Address space only: the blocks are never touched. Without a limit
        // the hog gives up after 64 GiB and the document converts.
        std::vector<char*> blocks;
        for (int i = 0; i < 256; ++i) {
            char* block = static_cast<char*>(::operator new(std::size_t{256} << 20, std::nothrow));
            if (block == nullptr) raise(SIGSEGV);
            blocks.push_back(block);
        }
        for (char* block : blocks) ::operator delete(block);
    }
    auto put = reinterpret_cast<SoPutCharRtn>(proc->so[SO_ID_PUTCHAR - 1]);
    if (Holds(file, "HOARD!")) {
        Hoard();
        for (int i = 0; i < (1 << 22); ++i) put('x', proc->user1, proc->user2);
    }
    for (const char* c = "fake"; *c != '\0'; ++c) put(static_cast<uint16_t>(*c), proc->user1, proc->user2);
    Break(proc, SO_BREAK_PARAGRAPH);
    Break(proc, SO_BREAK_DOCUMENT);
    return 0;
}

__attribute__((visibility("default"))) void VwGetRtns(VwRoutine* table, uint16_t count) {
    for (uint16_t i = 0; i < VW_RTN_MIN_COUNT; ++i) table[i] = nullptr;
    table[VW_RTN_STREAMOPEN] = reinterpret_cast<VwRoutine>(FakeStreamOpen);
    table[VW_RTN_STREAMSECTION] = reinterpret_cast<VwRoutine>(FakeStreamSection);
    table[VW_RTN_STREAMREAD] = reinterpret_cast<VwRoutine>(FakeStreamRead);
    table[VW_RTN_STREAMTELL] = reinterpret_cast<VwRoutine>(FakeStreamTell);
    table[VW_RTN_STREAMSEEK] = reinterpret_cast<VwRoutine>(FakeStreamSeek);
    table[VW_RTN_GETINFO] = reinterpret_cast<VwRoutine>(VwGetInfo);
    table[VW_RTN_GETDATA] = reinterpret_cast<VwRoutine>(FakeGetData);
    table[VW_RTN_SETDATA] = reinterpret_cast<VwRoutine>(FakeSetData);
    table[VW_RTN_LOCALUP] = reinterpret_cast<VwRoutine>(FakeLocalUp);
    table[VW_RTN_LOCALDOWN] = reinterpret_cast<VwRoutine>(FakeLocalDown);
    table[VW_RTN_ALLOCPROC] = reinterpret_cast<VwRoutine>(FakeAllocProc);
    table[VW_RTN_FREEPROC] = reinterpret_cast<VwRoutine>(FakeFreeProc);
    table[VW_RTN_SETUSER] = reinterpret_cast<VwRoutine>(FakeSetUser);
    table[VW_RTN_SETSORTN] = reinterpret_cast<VwRoutine>(FakeSetSoRtn);
    table[VW_RTN_STREAMCLOSE] = reinterpret_cast<VwRoutine>(FakeStreamClose);
    if (count >= VW_RTN_FULL_COUNT) table[VW_RTN_DOSPECIAL] = nullptr;
}

}  // extern "C"
