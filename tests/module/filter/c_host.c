/*
 * A host written in C99: loads the module named by PFSFILTER_MODULE, takes
 * the routine table and drives a stream over a file in memory that the
 * module refuses.  Built with -std=c99 -pedantic, it also shows that the
 * public header is plain C.  Exits 0 when every check holds.
 */
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "pfsfilter/pfsfilter.h"

/* Counts failed checks, so that one run can report several of them before the exit status is
   decided. */
static int failures = 0;

/* A failed check does not stop the program. Where later code needs the value, main tests it again
   and returns. */
static void Check(int ok, const char *what) {
    if (!ok) {
        fprintf(stderr, "c_host: %s\n", what);
        ++failures;
    }
}

/* The host's file: 100 spaces, none of the signatures. */
struct MemFile {
    HostFile host; /* first, so a HostFile* of ours is a struct MemFile* */
    unsigned char bytes[100];
    uint32_t position;
};

static int32_t MemRead(HostFile *self, void *buffer, uint32_t count, uint32_t *got) {
    struct MemFile *f = (struct MemFile *)self;
    /* The comparison comes before the subtraction because the unsigned difference would wrap for a
       position past the end. At position 96 a request for 10 bytes gives left 4, so 4 bytes are
       copied and the position becomes 100. */
    uint32_t left = f->position < sizeof f->bytes ? (uint32_t)sizeof f->bytes - f->position : 0;
    uint32_t n = count < left ? count : left;
    if (n > 0) memcpy(buffer, f->bytes + f->position, n);
    f->position += n;
    *got = n;
    /* The end of the file is no error: the call still returns 0 and reports the shortage through
       *got, which is 0 from position 100 on. */
    return 0;
}

/* Accepts only offsets from the start, origin 0. An offset past the end is stored as it is, and
   MemRead then delivers no bytes. */
static int32_t MemSeek(HostFile *self, int32_t origin, uint32_t offset) {
    struct MemFile *f = (struct MemFile *)self;
    if (origin != 0) return 1;
    f->position = offset;
    return 0;
}

static int32_t MemTell(HostFile *self, uint32_t *position) {
    *position = ((struct MemFile *)self)->position;
    return 0;
}

/* Counts the calls of OnSection, since main has to know that exactly one section was announced. */
static int sections = 0;
static int32_t OnSection(uint16_t zero, uint32_t user1, uint32_t user2) {
    Check(zero == 0 && user1 == 0x12345678u && user2 == 0x9ABCDEF0u,
          "SoPutSectionKind got other arguments than 0 and the user words");
    ++sections;
    return 0;
}

int main(void) {
    const char *path = getenv("PFSFILTER_MODULE");
    void *module;
    void *symbol;
    VwGetRtnsFn getRtns;
    VwRoutine table[VW_RTN_FULL_COUNT];
    VwGetInfoFn getInfo;
    VwAllocProcFn allocProc;
    VwLocalUpFn localUp;
    VwSetSoRtnFn setSoRtn;
    VwSetUserFn setUser;
    VwStreamOpenFn streamOpen;
    VwStreamSectionFn streamSection;
    VwLocalDownFn localDown;
    VwFreeProcFn freeProc;
    /* The typed variable lets the compiler check OnSection against the slot's signature before the
       cast to SoRoutine drops that type. */
    SoPutSectionKindRtn onSection = &OnSection;
    SoRoutine generic;
    struct MemFile file;
    /* Both pointers start as null so that the checks below can tell whether the module stored
       anything. */
    BufferedFile *buffered = NULL;
    HostFile *back = NULL;
    ProcData *proc;
    FilterInfo info;
    uint16_t saveSize = 0;

    /* Status 2 means that the module could not be tested at all, and 1 that a check failed. */
    if (path == NULL) {
        fprintf(stderr, "c_host: PFSFILTER_MODULE is not set; run this test through ctest\n");
        return 2;
    }
    /* RTLD_NOW resolves the module's symbols at once, so a missing one is reported here and not at
       some later call. */
    module = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (module == NULL) {
        fprintf(stderr, "c_host: cannot load %s: %s\n", path, dlerror());
        return 2;
    }
    symbol = dlsym(module, "VwGetRtns");
    if (symbol == NULL || sizeof symbol != sizeof getRtns) {
        fprintf(stderr, "c_host: %s has no usable VwGetRtns\n", path);
        return 2;
    }
    /* POSIX guarantees that an object pointer from dlsym holds a function
     * pointer; copying its bytes keeps the conversion within ISO C. */
    memcpy(&getRtns, &symbol, sizeof getRtns);
    getRtns(table, VW_RTN_FULL_COUNT);
    Check(table[VW_RTN_NULL15] == NULL && table[VW_RTN_NULL16] == NULL, "entries 15 and 16 are not null");

    /* The table holds generic pointers. Each must be cast back to its own type before the call,
       because calling through another function type is undefined in C. */
    getInfo = (VwGetInfoFn)table[VW_RTN_GETINFO];
    allocProc = (VwAllocProcFn)table[VW_RTN_ALLOCPROC];
    freeProc = (VwFreeProcFn)table[VW_RTN_FREEPROC];
    localUp = (VwLocalUpFn)table[VW_RTN_LOCALUP];
    localDown = (VwLocalDownFn)table[VW_RTN_LOCALDOWN];
    setSoRtn = (VwSetSoRtnFn)table[VW_RTN_SETSORTN];
    setUser = (VwSetUserFn)table[VW_RTN_SETUSER];
    streamOpen = (VwStreamOpenFn)table[VW_RTN_STREAMOPEN];
    streamSection = (VwStreamSectionFn)table[VW_RTN_STREAMSECTION];

    /* The && guarantees that saveSize is read only after getInfo has stored it. */
    Check(getInfo(&saveSize, VW_INFO_SAVEAREA_SIZE) == 1 && saveSize == VW_SAVEAREA_SIZE,
          "query 1 does not answer the save area's size");

    memset(&file, 0, sizeof file);
    memset(file.bytes, ' ', sizeof file.bytes);
    file.host.Read = &MemRead;
    file.host.Seek = &MemSeek;
    file.host.Tell = &MemTell;

    proc = allocProc();
    Check(proc != NULL, "VwAllocProc answered null");
    if (proc == NULL) return 1;
    localUp(&file.host, &buffered, proc);
    Check(buffered != NULL, "VwLocalUp stored no buffered file");
    if (buffered == NULL) return 1;
    generic = (SoRoutine)onSection;
    /* Must follow localUp, which puts the default routine in every slot and would drop this one. */
    setSoRtn(SO_ID_PUTSECTIONKIND, generic, proc);
    setUser(0x12345678u, 0x9ABCDEF0u, proc);

    /* The filter information is filled in although the open answers -1, and the next check relies
       on that. */
    Check(streamOpen(buffered, 9999, NULL, &info, proc) == -1, "a file of spaces was not refused");
    Check(info.infoWord1 == 120 && info.infoWord2 == 1 &&
              strcmp(info.typeName, "PFS: First Choice 3.0") == 0,
          "the filter information of type 9999 is not that of First Choice 3.0");
    /* The section is announced even after a refused open. */
    Check(streamSection(buffered, proc) == 0 && sections == 1, "VwStreamSection did not announce one section");

    /* The buffered file is given up before the instance record, and the host gets its own pointer
       back. */
    localDown(buffered, &back);
    Check(back == &file.host, "VwLocalDown did not hand back the host's file");
    freeProc(proc);

    if (failures == 0) printf("c_host: all checks hold\n");
    return failures == 0 ? 0 : 1;
}
