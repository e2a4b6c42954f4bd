/*
 * pfsfilter.h - the binary interface of the pfsfilter module.
 *
 * The module (libpfsfilter.so) reads PFS:Write A and B, Professional Write 1
 * and 2, IBM Writing Assistant and PFS:First Choice 2.0 and 3.0 documents.
 * A host loads it at run time, asks VwGetRtns for the routine table and then
 * drives one stream per document through the table.  The module never opens
 * a file: it reads through the host's HostFile and answers through the
 * callbacks the host installs with VwSetSoRtn.
 *
 * Call order for one stream:
 *   VwGetRtns                 once per loaded module
 *   VwAllocProc               a zero-filled instance record
 *   VwLocalUp                 creates the BufferedFile, resets every callback
 *   VwSetSoRtn / VwSetUser    callbacks and the two user words
 *   VwStreamOpen              recognise the document and read its header
 *   VwStreamSection           announces the single section
 *   VwStreamRead ...          convert text until a break answers 1 or the end
 *   VwLocalDown               releases the BufferedFile, hands back HostFile
 *   VwFreeProc
 * Snapshots: VwStreamTell then VwGetData at a break; VwSetData then
 * VwStreamSeek then VwStreamRead to return to it.
 *
 * Every status the module answers is 0 for success and -1 for failure.
 * This header compiles as C99 and as C++.
 */
#ifndef PFSFILTER_PFSFILTER_H
#define PFSFILTER_PFSFILTER_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(_WIN32)
/* pfsfilter.dll names its exports in a module-definition file; a host that
 * links its import library reaches them through the import table. */
#if defined(PFSFILTER_BUILDING_MODULE)
#define PFS_EXPORT
#else
#define PFS_EXPORT __declspec(dllimport)
#endif
#elif defined(PFSFILTER_BUILDING_MODULE) && defined(__GNUC__)
#define PFS_EXPORT __attribute__((visibility("default")))
#else
#define PFS_EXPORT
#endif

/* The version of the host interface, answered by VwGetInfo query 12. */
#define VW_INTERFACE_VERSION 0x00010002u

/* Bytes that VwGetData and VwSetData move (VwGetInfo query 1).  The host may
 * keep them (on disk, too); their layout is little-endian without padding:
 *   0 savedPos (uint32_t: where conversion resumes), 4 leftMargin,
 *   6 rightMargin, 8 lastIndent (int16_t each), 10 hfPending (uint16_t),
 *   12 tabCount (int16_t), 14 attrState, 15 hfAttr, 16 skipFirstCr,
 *   17 lineState, 18 hfOpen, 19 charSize (uint8_t each),
 *   20 tabPos (100 x uint16_t), 220 tabKind (100 x uint8_t), 320 unused (8).
 * Whatever bytes come back through VwSetData, the module stays inside its
 * own records and its reads end. */
#define VW_SAVEAREA_SIZE 328

/* Opaque to the host: it holds pointers to them and never looks inside. */
typedef struct ProcData ProcData;
typedef struct BufferedFile BufferedFile;

/* Generic entry of the routine table; cast back to the entry's own type. */
typedef void (*VwRoutine)(void);
/* Generic callback; the host casts its typed callback to this for
 * VwSetSoRtn, and the module casts it back to the id's own type. */
typedef void (*SoRoutine)(void);

/* ---- The host's file object ------------------------------------------ */

typedef struct HostFile HostFile;
struct HostFile { /* the host may extend it after these five entries */
    void (*reserved0)(void); /* never called */
    /* Reads up to count bytes (always 2048) into buffer and stores the
     * number read (0 at end of file) into *got.  Answers 0 on success,
     * nonzero on failure, which the module treats as end of file. */
    int32_t (*Read)(HostFile *self, void *buffer, uint32_t count, uint32_t *got);
    void (*reserved2)(void); /* never called */
    /* Moves to offset; the module always passes origin 0 (from the start).
     * Answers 0 on success, nonzero on failure. */
    int32_t (*Seek)(HostFile *self, int32_t origin, uint32_t offset);
    /* Stores the current position into *position; the answer is ignored. */
    int32_t (*Tell)(HostFile *self, uint32_t *position);
};

/* ---- Records --------------------------------------------------------- */

/* A tab stop, passed by address to SoPutTabStop; valid during the call. */
/* Values of the tab stop's kind and alignChar. */
#define SO_TAB_ORDINARY        1
#define SO_TAB_DECIMAL         4
#define SO_TAB_ALIGN_NONE      0    /* alignChar of an ordinary tab       */
#define SO_TAB_ALIGN_DECIMAL   0x2E /* alignChar of a decimal tab: '.'    */

typedef struct {            /* 12 bytes */
    uint16_t kind;          /* 1 ordinary, 4 decimal                     */
    uint16_t alignChar;     /* 0, or 0x2E for a decimal tab              */
    uint16_t zero;          /* always 0                                  */
    uint16_t padding;       /* not set by the module                     */
    int32_t  position;      /* 1/1440 inch                               */
} TabStopRec;

/* Filled by VwStreamOpen when given: the name of the kind the host asked
 * for (chosen by the host's type id alone). */
typedef struct {
    uint16_t infoWord1;     /* 120                                       */
    uint16_t infoWord2;     /* 1                                         */
    char     typeName[41];  /* NUL-terminated, at most 40 characters     */
} FilterInfo;

/* ---- File-type ids declared by the module (VwGetInfo queries 6, 7) ---- */

#define VW_TYPE_PFS_WRITE_A        1012 /* "PFS: WRITE A"          */
#define VW_TYPE_PFS_WRITE_B        1013 /* "PFS: WRITE B"          */
#define VW_TYPE_PROFESSIONAL_WRITE_1 1014 /* "Professional Write 1" */
#define VW_TYPE_PROFESSIONAL_WRITE_2 1015 /* "Professional Write 2" */
#define VW_TYPE_IBM_WRITING_ASSISTANT 1016 /* "IBM Writing Assistant" */
#define VW_TYPE_FIRST_CHOICE_2     1017 /* "PFS: First Choice 2.0" */
#define VW_TYPE_FIRST_CHOICE_3     1058 /* "PFS: First Choice 3.0" */

/* ---- Information queries of VwGetInfo ---------------------------------- */

#define VW_INFO_SAVEAREA_SIZE  1  /* uint16_t: 328                       */
#define VW_INFO_CLEARED_SIZE   2  /* uint16_t: 380                       */
#define VW_INFO_3              3  /* uint16_t: 208                       */
#define VW_INFO_4              4  /* uint16_t: 400                       */
#define VW_INFO_5              5  /* uint16_t: 440                       */
#define VW_INFO_TYPE_COUNT     6  /* uint16_t: 7                         */
#define VW_INFO_TYPE_IDS       7  /* 7 x uint16_t                        */
#define VW_INFO_BUILD_DATE     8  /* 12 bytes: "Mmm dd yyyy" and NUL     */
#define VW_INFO_BUILD_TIME     9  /* 9 bytes: "hh:mm:ss" and NUL         */
#define VW_INFO_10            10  /* uint16_t: 0                         */
#define VW_INFO_11            11  /* uint16_t: 0                         */
#define VW_INFO_INTERFACE     12  /* uint32_t: VW_INTERFACE_VERSION      */

/* ---- The routine table (VwGetRtns) ------------------------------------- */

#define VW_RTN_STREAMOPEN        0
#define VW_RTN_STREAMSECTION     1
#define VW_RTN_STREAMREAD        2
#define VW_RTN_STREAMTELL        3
#define VW_RTN_STREAMSEEK        4
#define VW_RTN_GETINFO           5
#define VW_RTN_GETDATA           6
#define VW_RTN_SETDATA           7
#define VW_RTN_LOCALUP           8
#define VW_RTN_LOCALDOWN         9
#define VW_RTN_ALLOCPROC        10
#define VW_RTN_FREEPROC         11
#define VW_RTN_SETUSER          12
#define VW_RTN_SETSORTN         13
#define VW_RTN_STREAMCLOSE      14
#define VW_RTN_NULL15           15 /* always null */
#define VW_RTN_NULL16           16 /* always null */
#define VW_RTN_STREAMREADRECORD 17
#define VW_RTN_DOSPECIAL        18 /* written only when count >= 19 */
#define VW_RTN_MIN_COUNT        18
#define VW_RTN_FULL_COUNT       19

/* ---- Callbacks --------------------------------------------------------- */

/* Ids passed to VwSetSoRtn; 1 to 65 are valid slots. */
#define SO_ID_PUTCHAR          1
#define SO_ID_PUTTYPEDCHAR     2
#define SO_ID_PUTSPECIAL       3
#define SO_ID_PUTCHARATTR      4
#define SO_ID_PUTCHARSIZE      5
#define SO_ID_PUTPARAALIGN     6
#define SO_ID_PUTPARAINDENTS   7
#define SO_ID_STARTTABS        8
#define SO_ID_ENDTABS          9
#define SO_ID_PUTTABSTOP      10
#define SO_ID_PUTMARGINS      11
#define SO_ID_PUTHDRFTRKIND   12
#define SO_ID_PUTBREAK        13
#define SO_ID_PUTSECTIONKIND  26
#define SO_ID_PUTPARASPACING  46
#define SO_ID_COUNT           65

/* Break codes (first argument of SoPutBreak). */
#define SO_BREAK_PARAGRAPH     1 /* end of a paragraph or header/footer line */
#define SO_BREAK_DOCUMENT      2 /* end of the document                      */
#define SO_BREAK_HDRFTR_BEGIN  6 /* a header or footer block begins          */
#define SO_BREAK_HDRFTR_END    7 /* a header or footer block ends            */

/* The answer of SoPutBreak whose low 16 bits ask the module to stop. */
#define SO_STOP 1

/* Attribute codes (first argument of SoPutCharAttr) and their states. */
#define SO_ATTR_BOLD           2
#define SO_ATTR_ITALIC         3
#define SO_ATTR_UNDERLINE      4
#define SO_ATTR_SUBSCRIPT     10
#define SO_ATTR_SUPERSCRIPT   11
#define SO_ATTR_OFF            0
#define SO_ATTR_ON             1

/* Paragraph alignment (argument of SoPutParaAlign). */
#define SO_ALIGN_LEFT          1
#define SO_ALIGN_RIGHT         2
#define SO_ALIGN_CENTRE        3

/* Header and footer block kinds (first argument of SoPutHdrFtrKind) and
 * the second argument, which is always the same. */
#define SO_HDRFTR_HEADER       1
#define SO_HDRFTR_FOOTER       2
#define SO_HDRFTR_SECOND       3

/* The page break (first argument of SoPutSpecial). */
#define SO_SPECIAL_PAGE_BREAK  4

/* The class of every SoPutTypedChar: embedded-command text and typed
 * spaces. */
#define SO_CHAR_CLASS_TYPED    7

/* SoPutCharSize's size: half points (24 is 12 point). */
#define SO_CHAR_SIZE_DEFAULT  24

/* SoPutParaSpacing: the kind is always 1; line spacing in 1/1440 inch. */
#define SO_SPACING_KIND        1
#define SO_LINE_SPACING_SINGLE 240
#define SO_LINE_SPACING_DOUBLE 480

/* One character column in the measures of indents, margins and tab stops,
 * in 1/1440 inch. */
#define SO_COLUMN_WIDTH      144

/* Every callback takes its own arguments, then user1 and user2.  Only the
 * answer of SoPutBreak is examined (low 16 bits: 1 stop, else continue).
 * The host casts its typed routine to SoRoutine for VwSetSoRtn; the module
 * calls it only through the type of its id below, so a routine must have
 * exactly that type.  Ids not listed here are never called. */
typedef int32_t (*SoPutCharRtn)(uint16_t ch, uint32_t user1, uint32_t user2);
/* charClass is always SO_CHAR_CLASS_TYPED (7). */
typedef int32_t (*SoPutTypedCharRtn)(uint16_t ch, uint16_t charClass,
                                     uint32_t user1, uint32_t user2);
/* code SO_SPECIAL_PAGE_BREAK (4); zero is always 0. */
typedef int32_t (*SoPutSpecialRtn)(uint16_t code, uint16_t zero,
                                   uint32_t user1, uint32_t user2);
/* attr one of SO_ATTR_BOLD .. SO_ATTR_SUPERSCRIPT (2, 3, 4, 10, 11);
 * state SO_ATTR_ON (1) or SO_ATTR_OFF (0). */
typedef int32_t (*SoPutCharAttrRtn)(uint16_t attr, uint16_t state,
                                    uint32_t user1, uint32_t user2);
typedef int32_t (*SoPutCharSizeRtn)(uint16_t size, uint32_t user1, uint32_t user2);
/* SO_ALIGN_*: 1 left, 2 right, 3 centre. */
typedef int32_t (*SoPutParaAlignRtn)(uint16_t align, uint32_t user1, uint32_t user2);
/* Measures in 1/1440 inch. */
typedef int32_t (*SoPutParaIndentsRtn)(int32_t left, int32_t right, int32_t firstLine,
                                       uint32_t user1, uint32_t user2);
typedef int32_t (*SoStartTabsRtn)(uint32_t user1, uint32_t user2);
typedef int32_t (*SoEndTabsRtn)(uint32_t user1, uint32_t user2);
typedef int32_t (*SoPutTabStopRtn)(const TabStopRec *stop, uint32_t user1, uint32_t user2);
typedef int32_t (*SoPutMarginsRtn)(int32_t left, int32_t right, uint32_t user1, uint32_t user2);
/* kind SO_HDRFTR_HEADER (1) or SO_HDRFTR_FOOTER (2); three is always
 * SO_HDRFTR_SECOND (3). */
typedef int32_t (*SoPutHdrFtrKindRtn)(uint16_t kind, uint16_t three,
                                      uint32_t user1, uint32_t user2);
/* code: one of SO_BREAK_*; zero is always 0. */
typedef int32_t (*SoPutBreakRtn)(uint16_t code, uint16_t zero, uint32_t user1, uint32_t user2);
typedef int32_t (*SoPutSectionKindRtn)(uint16_t zero, uint32_t user1, uint32_t user2);
/* kind is always SO_SPACING_KIND (1); lineSpacing SO_LINE_SPACING_SINGLE
 * (240) or SO_LINE_SPACING_DOUBLE (480); before, after 0. */
typedef int32_t (*SoPutParaSpacingRtn)(uint16_t kind, int32_t lineSpacing, int32_t before,
                                       int32_t after, uint32_t user1, uint32_t user2);

/* ---- Entry points ------------------------------------------------------ */

/* Writes entries 0 to 17 of the routine table (VW_RTN_*); entry 18
 * (VwDoSpecial) only when count >= 19.  Entries 15 and 16 are null.  The
 * table must have room for at least 18 entries whatever count says.  Cast
 * each entry back to its own type (Vw*Fn below) before calling it. */
PFS_EXPORT void VwGetRtns(VwRoutine *table, uint16_t count);
/* Writes the answer to query 1..12 into answer and returns 1; any other
 * query writes nothing and returns 0. */
PFS_EXPORT int32_t VwGetInfo(void *answer, uint16_t query);
/* A zero-filled instance record, or NULL when memory cannot be had. */
PFS_EXPORT ProcData *VwAllocProc(void);
/* Releases a record from VwAllocProc; NULL, or a record already released,
 * is ignored. */
PFS_EXPORT void VwFreeProc(ProcData *proc);
/* Stores a new BufferedFile over host into *file (NULL when its memory
 * cannot be had; check before opening) and resets every callback slot. */
PFS_EXPORT void VwLocalUp(HostFile *host, BufferedFile **file, ProcData *proc);
/* Stores the HostFile that file was created over into *host and releases
 * file.  file must be one that VwLocalUp stored (not NULL). */
PFS_EXPORT void VwLocalDown(BufferedFile *file, HostFile **host);
/* Installs routine for id 1..65 (a null routine restores the no-op);
 * other ids change nothing.  Call after VwLocalUp. */
PFS_EXPORT void VwSetSoRtn(int16_t id, SoRoutine routine, ProcData *proc);
/* The two words that every callback receives last. */
PFS_EXPORT void VwSetUser(uint32_t user1, uint32_t user2, ProcData *proc);
/* Copies the VW_SAVEAREA_SIZE bytes of the save area out / back in; nothing
 * else of the record is touched.  Snapshot: VwStreamTell, then VwGetData.
 * Return: VwSetData, then VwStreamSeek, then VwStreamRead. */
PFS_EXPORT void VwGetData(void *saveArea, ProcData *proc);
PFS_EXPORT void VwSetData(const void *saveArea, ProcData *proc);
/* Recognises the document and reads its header; fills info (may be NULL)
 * with the name of typeId's kind.  0 when open, -1 when not recognised. */
PFS_EXPORT int16_t VwStreamOpen(BufferedFile *file, int16_t typeId, void *reserved,
                                FilterInfo *info, ProcData *proc);
/* Sends SoPutSectionKind(0).  Returns 0. */
PFS_EXPORT int16_t VwStreamSection(BufferedFile *file, ProcData *proc);
/* Sends the tab stops, then converts text until a SoPutBreak answers 1 or
 * the document ends (SoPutBreak(2, 0)).  Returns 0. */
PFS_EXPORT int16_t VwStreamRead(BufferedFile *file, ProcData *proc);
/* Stores the read position into the save area's first field.  Returns 0. */
PFS_EXPORT int16_t VwStreamTell(BufferedFile *file, ProcData *proc);
/* Moves the read position to the save area's first field: 0, or -1 when
 * the host's Seek failed. */
PFS_EXPORT int16_t VwStreamSeek(BufferedFile *file, ProcData *proc);
/* These five accept whatever the host passes and do nothing. */
PFS_EXPORT void VwStreamClose(BufferedFile *file, ProcData *proc);
PFS_EXPORT void VwStreamReadRecord(BufferedFile *file, ProcData *proc);
PFS_EXPORT void VwDoSpecial(BufferedFile *file, ProcData *proc);
PFS_EXPORT void VwGetSectionData(void *data, ProcData *proc);
PFS_EXPORT void VwSetSectionData(const void *data, ProcData *proc);
/* The module's load and unload entry: answers 1 for every reason. */
PFS_EXPORT int32_t VwModuleEntry(void *module, uint32_t reason, void *reserved);

/* Types of the entry points, for casting routine table entries back. */
typedef void (*VwGetRtnsFn)(VwRoutine *, uint16_t);
typedef int32_t (*VwGetInfoFn)(void *, uint16_t);
typedef ProcData *(*VwAllocProcFn)(void);
typedef void (*VwFreeProcFn)(ProcData *);
typedef void (*VwLocalUpFn)(HostFile *, BufferedFile **, ProcData *);
typedef void (*VwLocalDownFn)(BufferedFile *, HostFile **);
typedef void (*VwSetSoRtnFn)(int16_t, SoRoutine, ProcData *);
typedef void (*VwSetUserFn)(uint32_t, uint32_t, ProcData *);
typedef void (*VwGetDataFn)(void *, ProcData *);
typedef void (*VwSetDataFn)(const void *, ProcData *);
typedef int16_t (*VwStreamOpenFn)(BufferedFile *, int16_t, void *, FilterInfo *, ProcData *);
typedef int16_t (*VwStreamSectionFn)(BufferedFile *, ProcData *);
typedef int16_t (*VwStreamReadFn)(BufferedFile *, ProcData *);
typedef int16_t (*VwStreamTellFn)(BufferedFile *, ProcData *);
typedef int16_t (*VwStreamSeekFn)(BufferedFile *, ProcData *);
typedef void (*VwStreamCloseFn)(BufferedFile *, ProcData *);
typedef void (*VwStreamReadRecordFn)(BufferedFile *, ProcData *);
typedef void (*VwDoSpecialFn)(BufferedFile *, ProcData *);
/* Not in the routine table; a host that wants them looks them up by name. */
typedef void (*VwGetSectionDataFn)(void *, ProcData *);
typedef void (*VwSetSectionDataFn)(const void *, ProcData *);
typedef int32_t (*VwModuleEntryFn)(void *, uint32_t, void *);

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* PFSFILTER_PFSFILTER_H */
