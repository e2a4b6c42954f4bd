// The exported entry points other than stream open and read.
#include <cstring>

#include "filter/buildinfo.h"
#include "filter/procdata.h"
#include "filter/variants.h"
#include "platform/memory.h"

namespace {

// Hands the host the module's routine table and implements its smaller entries: information
// queries, the life of the instance record, callback installation, snapshots and the read
// position. Everything a stream keeps sits in ProcData, apart from the BufferedFile that VwLocalUp
// creates and VwLocalDown releases. VwLocalUp must run before callbacks are installed, because it
// resets their slots. Snapshots pass through the record's save area, whose savedPos links
// VwStreamTell and VwStreamSeek to the copying routines.
void WriteU16(void* answer, std::uint16_t value) { std::memcpy(answer, &value, sizeof value); }

}  // namespace

extern "C" {

void VwGetRtns(VwRoutine* table, uint16_t count) {
    table[VW_RTN_STREAMOPEN] = reinterpret_cast<VwRoutine>(&VwStreamOpen);
    table[VW_RTN_STREAMSECTION] = reinterpret_cast<VwRoutine>(&VwStreamSection);
    table[VW_RTN_STREAMREAD] = reinterpret_cast<VwRoutine>(&VwStreamRead);
    table[VW_RTN_STREAMTELL] = reinterpret_cast<VwRoutine>(&VwStreamTell);
    table[VW_RTN_STREAMSEEK] = reinterpret_cast<VwRoutine>(&VwStreamSeek);
    table[VW_RTN_GETINFO] = reinterpret_cast<VwRoutine>(&VwGetInfo);
    table[VW_RTN_GETDATA] = reinterpret_cast<VwRoutine>(&VwGetData);
    table[VW_RTN_SETDATA] = reinterpret_cast<VwRoutine>(&VwSetData);
    table[VW_RTN_LOCALUP] = reinterpret_cast<VwRoutine>(&VwLocalUp);
    table[VW_RTN_LOCALDOWN] = reinterpret_cast<VwRoutine>(&VwLocalDown);
    table[VW_RTN_ALLOCPROC] = reinterpret_cast<VwRoutine>(&VwAllocProc);
    table[VW_RTN_FREEPROC] = reinterpret_cast<VwRoutine>(&VwFreeProc);
    table[VW_RTN_SETUSER] = reinterpret_cast<VwRoutine>(&VwSetUser);
    table[VW_RTN_SETSORTN] = reinterpret_cast<VwRoutine>(&VwSetSoRtn);
    table[VW_RTN_STREAMCLOSE] = reinterpret_cast<VwRoutine>(&VwStreamClose);
    table[VW_RTN_NULL15] = nullptr;
    table[VW_RTN_NULL16] = nullptr;
    table[VW_RTN_STREAMREADRECORD] = reinterpret_cast<VwRoutine>(&VwStreamReadRecord);
    // The only test of count: a host with 18 slots passes 18 and slot 18 stays untouched, while 19
    // or more fills it.
    if (count >= VW_RTN_FULL_COUNT) {
        table[VW_RTN_DOSPECIAL] = reinterpret_cast<VwRoutine>(&VwDoSpecial);
    }
}

// Answers differ in width, so the host must supply room for the query it asks. They are copied as
// bytes, which puts no alignment demand on the buffer.
int32_t VwGetInfo(void* answer, uint16_t query) {
    switch (query) {
        case VW_INFO_SAVEAREA_SIZE: WriteU16(answer, VW_SAVEAREA_SIZE); return 1;
        case VW_INFO_CLEARED_SIZE: WriteU16(answer, 380); return 1;
        case VW_INFO_3: WriteU16(answer, 208); return 1;
        case VW_INFO_4: WriteU16(answer, 400); return 1;
        case VW_INFO_5: WriteU16(answer, 440); return 1;
        case VW_INFO_TYPE_COUNT: WriteU16(answer, pfs::kVariantCount); return 1;
        case VW_INFO_TYPE_IDS: {
            auto* out = static_cast<unsigned char*>(answer);
            // Ids go out back to back in the order of kVariants, two bytes each, so seven ids take
            // 14 bytes.
            for (const pfs::Variant& variant : pfs::kVariants) {
                WriteU16(out, variant.typeId);
                out += sizeof(std::uint16_t);
            }
            return 1;
        }
        // The 12 bytes include the terminating NUL; the static_asserts in buildinfo.h keep the
        // stamp at exactly that length.
        case VW_INFO_BUILD_DATE: std::memcpy(answer, pfs::kBuildDate, 12); return 1;
        case VW_INFO_BUILD_TIME: std::memcpy(answer, pfs::kBuildTime, 9); return 1;
        case VW_INFO_10: WriteU16(answer, 0); return 1;
        case VW_INFO_11: WriteU16(answer, 0); return 1;
        case VW_INFO_INTERFACE: {
            const std::uint32_t version = VW_INTERFACE_VERSION;
            std::memcpy(answer, &version, sizeof version);
            return 1;
        }
        default: return 0;
    }
}

ProcData* VwAllocProc(void) {
    pfs::platform::MemHandle handle = pfs::platform::LocalAlloc(sizeof(ProcData));
    if (handle == nullptr) return nullptr;
    return static_cast<ProcData*>(pfs::platform::LocalLock(handle));
}

void VwFreeProc(ProcData* proc) {
    // Finds the handle again from the record's address, since the host only ever held the pointer.
    pfs::platform::MemHandle handle = pfs::platform::LocalHandle(proc);
    if (handle != nullptr) pfs::platform::LocalFree(handle);
}

void VwLocalUp(HostFile* host, BufferedFile** file, ProcData* proc) {
    *file = pfs::CreateBufferedFile(host);
    // Fills the slots with no-ops, because the Put helpers call through a slot without testing it
    // for null.
    pfs::ResetCallbacks(proc);
    // A new file may take the address of an old one: nothing measured in
    // the old one holds.
    proc->nextWord = {};
}

void VwLocalDown(BufferedFile* file, HostFile** host) { *host = pfs::FreeBufferedFile(file); }

void VwSetSoRtn(int16_t id, SoRoutine routine, ProcData* proc) {
    // Ids count from 1 and slots from 0: id 1 lands in slot 0 and id 65 in slot 64, the last.
    if (id < 1 || id > SO_ID_COUNT) return;
    proc->soRtn[id - 1] = routine != nullptr ? routine : pfs::NoOpRoutine(id);
}

void VwSetUser(uint32_t user1, uint32_t user2, ProcData* proc) {
    proc->user1 = user1;
    proc->user2 = user2;
}

void VwGetData(void* saveArea, ProcData* proc) {
    std::memcpy(saveArea, &proc->save, VW_SAVEAREA_SIZE);
}

void VwSetData(const void* saveArea, ProcData* proc) {
    // Replaces savedPos along with the rest, but the file itself does not move until VwStreamSeek
    // applies it.
    std::memcpy(&proc->save, saveArea, VW_SAVEAREA_SIZE);
}

int16_t VwStreamSection(BufferedFile*, ProcData* proc) {
    pfs::PutSectionKind(proc);
    return 0;
}

int16_t VwStreamTell(BufferedFile* file, ProcData* proc) {
    // Written into the save area so that a following VwGetData carries the position along.
    proc->save.savedPos = pfs::TellBufferedFile(file);
    return 0;
}

int16_t VwStreamSeek(BufferedFile* file, ProcData* proc) {
    return pfs::SeekBufferedFile(file, proc->save.savedPos) ? 0 : -1;
}

void VwStreamClose(BufferedFile*, ProcData*) {}
void VwStreamReadRecord(BufferedFile*, ProcData*) {}
void VwDoSpecial(BufferedFile*, ProcData*) {}
void VwGetSectionData(void*, ProcData*) {}
void VwSetSectionData(const void*, ProcData*) {}

int32_t VwModuleEntry(void*, uint32_t, void*) { return 1; }

}  // extern "C"
