/* pfshost: the host library's C interface.
 *
 * Identifies and converts PFS:Write A and B, Professional Write 1 and 2,
 * IBM Writing Assistant and PFS:First Choice 2.0 and 3.0 documents, the
 * same way and with the same messages as pfsconv, from any language with a
 * foreign-function interface.  Installed as <pfshost/pfshost.h>; link with
 * -lpfshost (pkg-config pfshost, or CMake's find_package(pfshost CONFIG)
 * and the target pfshost::pfshost).
 *
 * Conventions that hold for every call:
 * - No call throws, aborts or exits; each answers a status, one of the
 *   PFSHOST_* statuses below, which are pfsconv's exit statuses.
 * - Every object is made by a _new or a call that fills a **out, and freed
 *   by the matching _free; freeing NULL does nothing.  Strings and bytes a
 *   result hands out belong to the result and live until it is freed.
 * - A call that fills *out always fills it when out is not NULL, also on
 *   failure (then the result carries the status and pfsconv's message,
 *   which names the document, the cause and what to do).  *out is NULL only
 *   when no memory could be had for the result itself; the status is then
 *   PFSHOST_IO_ERROR.
 * - Options and results may be used from several threads at once as long
 *   as none is freed or changed while another thread reads it; conversions
 *   on different threads run in parallel.
 * - Text (names, messages, kinds, converted text) is UTF-8.
 * - An accessor handed NULL, or an index out of range, answers a neutral
 *   value ("", 0 or NULL, as each says); pfshost_result_status(NULL)
 *   answers PFSHOST_USAGE.
 * - The filter module libpfsfilter.so is loaded on first use, from the
 *   "module" option, else $PFSFILTER_MODULE, else beside this library (in
 *   the build tree the same folder, installed lib/pfsfilter/), else beside
 *   the program, else the installed library folder.
 */
#ifndef PFSHOST_H
#define PFSHOST_H

#include <stddef.h>
#include <stdint.h>

#include "pfshost/export.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Statuses: pfsconv's exit statuses. */
enum {
    PFSHOST_OK = 0,              /* done (a conversion may still carry warnings) */
    PFSHOST_NOT_A_DOCUMENT = 1,  /* the input is empty or none of these documents */
    PFSHOST_USAGE = 2,           /* an unknown option name or value, a bad argument */
    PFSHOST_IO_ERROR = 3         /* the input cannot be read, the output cannot be written,
                                    the module cannot be loaded, memory ran out */
};

/* The version of this library, "MAJOR.MINOR.PATCH" (the project's version).
 * Programs built against another major version are not compatible. */
PFSHOST_API const char *pfshost_version(void);

/* The canonical name ("text", "markdown", "html", "json", "odt", "fodt",
 * "pdf", "docx") and the file extension pfsconv gives outputs (".txt",
 * ".md", ".html", ".jsonl", ".odt", ".fodt", ".pdf", ".docx") of a format
 * name that pfsconv -t takes (any case); NULL for another name.  The strings are static. */
PFSHOST_API const char *pfshost_format_name(const char *name);
PFSHOST_API const char *pfshost_format_extension(const char *name);

/* The form in which pfsconv's messages show a file name (size bytes at
 * name, any bytes): printable UTF-8 as it is; tab, newline, carriage
 * return and ESC as \t \n \r \e; other control bytes, DEL, C1 controls
 * and bytes that are no UTF-8 as \xHH; a backslash as \\ (on Windows,
 * where it separates folders, as it is).  For messages
 * of the caller's own about the same files.  A NUL-terminated string the
 * caller frees with pfshost_string_free; NULL when no memory could be had
 * or name is NULL with a size. */
PFSHOST_API char *pfshost_printable_name(const char *name, size_t size);
PFSHOST_API void pfshost_string_free(char *string);

/* ---- Options ------------------------------------------------------------ */

typedef struct pfshost_options pfshost_options;   /* opaque */

/* New options with pfsconv's defaults: text, code page CP437, no wrapping,
 * header and footer lines kept, embedded-command text kept, the module
 * searched for.  NULL when no memory could be had. */
PFSHOST_API pfshost_options *pfshost_options_new(void);

PFSHOST_API void pfshost_options_free(pfshost_options *options);

/* Sets one option by name, as pfsconv's command line would:
 *   "to"        any name pfsconv -t takes: text, txt, markdown, md, html,
 *               htm, json, jsonl, odt, fodt, epub, pdf, docx (any case;
 *               pdf and docx run LibreOffice's soffice on the ODT)
 *   "encoding"  a DOS code page pfsconv -e takes (cp437, cp850, ...)
 *   "width"     text: wrap at this many columns, 0 to 10000 ("0" = no wrap)
 *   "headers"   "1" keeps header and footer lines, "0" leaves them out
 *   "commands"  "1" keeps embedded-command text, "0" leaves it out; unset,
 *               it is kept, except in pdf and docx
 *   "module"    the path of libpfsfilter.so to load
 *   "deleted"   images: "1" (the default) also lists files whose entries
 *               are marked deleted, "0" leaves them out
 *   "carve"     images: "none" (the default), "unallocated" also looks in
 *               the space no file holds for documents by their
 *               signatures, "all" looks through the whole image
 * Answers PFSHOST_OK, or PFSHOST_USAGE for an unknown name, a bad value or
 * a NULL argument; then the options are unchanged and (unless options is
 * NULL) pfshost_options_message tells why, in pfsconv's words, with advice
 * in this interface's terms (the option's name, not pfsconv's).
 * PFSHOST_IO_ERROR when memory ran out; the options are unchanged. */
PFSHOST_API int pfshost_options_set(pfshost_options *options, const char *name, const char *value);

/* Why the last pfshost_options_set on these options failed; "" after one
 * that succeeded.  Valid until the next call on the options. */
PFSHOST_API const char *pfshost_options_message(const pfshost_options *options);

/* Asked while a document converts or is read, at the end of each
 * paragraph, on the converting thread: answers 0 to go on, anything else
 * to stop there (the user interrupted).  context is the caller's pointer,
 * handed back unchanged.  Conversions on several threads with the same
 * options ask it at once. */
typedef int (*pfshost_stop_fn)(void *context);

/* Conversions and readings with these options ask stop whether to stop
 * (NULL: they never stop).  One stopped answers PFSHOST_IO_ERROR with a
 * message that it was stopped; its result holds no data and no model, and
 * a file it read is left as it was.  Does nothing when options is NULL. */
PFSHOST_API void pfshost_options_set_stop(pfshost_options *options, pfshost_stop_fn stop, void *context);

/* ---- Identifying and converting ----------------------------------------- */

typedef struct pfshost_result pfshost_result;     /* opaque */

/* Each call below answers the status and, unless out is NULL, sets *out to
 * a result (also on failure) that the caller frees with
 * pfshost_result_free.  name is the document's name in messages and
 * titles; NULL means "the document".  options may be NULL for the
 * defaults.  data may be NULL only when size is 0.  path is a file's path
 * ("-" is standard input; it, a pipe or a device is read only as far as
 * the document goes). */

/* The kind of a document in memory, from its signatures (the module is not
 * needed).  PFSHOST_OK and the kind, or PFSHOST_NOT_A_DOCUMENT. */
PFSHOST_API int pfshost_identify_bytes(const void *data, size_t size, const char *name, pfshost_result **out);

/* The kind of a file.  Also PFSHOST_IO_ERROR for a missing, unreadable or
 * too large file or a folder. */
PFSHOST_API int pfshost_identify_file(const char *path, pfshost_result **out);

/* Converts a document in memory into the result's data
 * (pfshost_result_data).  "odt" gives the zipped package. */
PFSHOST_API int pfshost_convert_bytes(const void *data, size_t size, const char *name,
                                      const pfshost_options *options, pfshost_result **out);

/* Converts a file into the result's data; the document's name in titles
 * is the file's base name.  The file is read in place, a piece at a time,
 * as pfsconv reads it, not copied into memory. */
PFSHOST_API int pfshost_convert_file(const char *path, const pfshost_options *options, pfshost_result **out);

/* Receives converted bytes as they are made: size bytes at data (size > 0).
 * Answers 0 to go on; any other answer stops the conversion, which then
 * answers PFSHOST_IO_ERROR with a message that the output was refused.
 * context is the caller's pointer, handed back unchanged. */
typedef int (*pfshost_write_fn)(void *context, const void *data, size_t size);

/* As pfshost_convert_bytes and pfshost_convert_file, but the converted
 * bytes go to write as they are made (text, Markdown, HTML and the trace
 * stream paragraph by paragraph; ODT comes at the end) and the result holds
 * no data.  On failure write may already have received part of the output:
 * the caller discards it.  write must not be NULL. */
PFSHOST_API int pfshost_convert_bytes_to(const void *data, size_t size, const char *name,
                                         const pfshost_options *options, pfshost_write_fn write,
                                         void *context, pfshost_result **out);
PFSHOST_API int pfshost_convert_file_to(const char *path, const pfshost_options *options,
                                        pfshost_write_fn write, void *context, pfshost_result **out);

/* Reads a document into its model: header lines, footer lines and body
 * paragraphs, read with pfshost_result_paragraph_count and
 * pfshost_result_paragraph below.  Of the options only "encoding" and
 * "module" matter: the model holds embedded-command text and header and
 * footer lines whatever "commands" and "headers" say. */
PFSHOST_API int pfshost_read_bytes(const void *data, size_t size, const char *name,
                                   const pfshost_options *options, pfshost_result **out);
PFSHOST_API int pfshost_read_file(const char *path, const pfshost_options *options, pfshost_result **out);

/* ---- Disk images and archives -------------------------------------------- */
/* The documents inside a disk image (raw and split raw, E01, VMDK, VHD, with
 * their partition tables and file systems: FAT, NTFS, ext, ISO 9660, HFS)
 * or an archive (zip, LHA, CAB, 7-Zip, RAR, tar, cpio, ISO 9660), archives
 * inside them included, listed and converted without mounting or unpacking
 * anything; the image is opened read-only and never changed.  The walk
 * goes through the image once, in its own order: an entry can be
 * converted while it is the current one, that is until the next
 * pfshost_image_next or pfshost_image_free on its image; its content is
 * read from the image in place, never copied whole into memory.  One
 * image is walked by one thread at a time; several images on several
 * threads at once. */

/* 1 when this build reads disk images and archives, else 0 (the Windows
 * and WebAssembly builds, which have no image or archive library). */
PFSHOST_API int pfshost_image_supported(void);

typedef struct pfshost_image pfshost_image;               /* opaque */
typedef struct pfshost_image_entry pfshost_image_entry;   /* opaque, owned by its image */

/* Opens the image or archive at path and begins its walk, with the
 * options "deleted" and "carve" (options may be NULL for the defaults).
 * Answers the status and, unless out is NULL, sets *out to an image (also
 * on failure) that the caller frees with pfshost_image_free.
 * PFSHOST_NOT_A_DOCUMENT for a file that is no image or archive this
 * library reads, PFSHOST_IO_ERROR for one that cannot be read (or a build
 * that reads no images); then pfshost_image_message says why, naming the
 * file and what to do, and the image has no entries. */
PFSHOST_API int pfshost_image_open(const char *path, const pfshost_options *options, pfshost_image **out);

/* The status pfshost_image_open answered (PFSHOST_USAGE for NULL), and its
 * message ("" when it opened). */
PFSHOST_API int pfshost_image_status(const pfshost_image *image);
PFSHOST_API const char *pfshost_image_message(const pfshost_image *image);

/* The next entry in the walk's order, or NULL when there are no more (or
 * image is NULL).  The image has one entry, which each call moves on to
 * the next file: what it answers before describes the file before, which
 * can no longer be converted; at the end none is current. */
PFSHOST_API const pfshost_image_entry *pfshost_image_next(pfshost_image *image);

/* Ends the walk where it stands and frees the image and its entries. */
PFSHOST_API void pfshost_image_free(pfshost_image *image);

/* What an entry is (its status):
 *   PFSHOST_OK              a document of one of the seven kinds, by its
 *                           first bytes (pfshost_image_entry_kind)
 *   PFSHOST_NOT_A_DOCUMENT  a file that is none of them
 *   PFSHOST_IO_ERROR        a part of the image that could not be walked (a
 *                           truncated image, a damaged file system, an
 *                           archive past the expansion limit, ...):
 *                           pfshost_image_entry_message says what, naming
 *                           the image, and what to do; the rest of the image
 *                           is still walked.
 * NULL answers PFSHOST_USAGE. */
PFSHOST_API int pfshost_image_entry_status(const pfshost_image_entry *entry);
PFSHOST_API const char *pfshost_image_entry_message(const pfshost_image_entry *entry);

/* Which part could not be walked, as pfsconv's batch report names the
 * record's outcome: "image-truncated", "image-damaged", "image-loop",
 * "image-partition-past-end", "image-empty", "not-an-image",
 * "archive-damaged", "archive-expansion-limit", "archive-depth-limit",
 * "image-read-error", "image-unsupported", "carved-unopened"; "" for a
 * file. */
PFSHOST_API const char *pfshost_image_entry_problem(const pfshost_image_entry *entry);

/* Where the entry lies, "/" between the parts: the archives inside the
 * image it lies in, then the folders and the file's name in the file
 * system or archive, as they hold them (any bytes but NUL: show them with
 * pfshost_printable_name); "" for a carved document.  A deleted FAT
 * short name whose first letter is lost shows it as '_'
 * (pfshost_image_entry_name_guessed). */
PFSHOST_API const char *pfshost_image_entry_path(const pfshost_image_entry *entry);
PFSHOST_API int pfshost_image_entry_deleted(const pfshost_image_entry *entry);       /* 1 or 0 */
PFSHOST_API int pfshost_image_entry_name_guessed(const pfshost_image_entry *entry);  /* 1 or 0 */
PFSHOST_API int pfshost_image_entry_carved(const pfshost_image_entry *entry);        /* 1 or 0 */
/* A carved document's first byte in the image; 0 for a file. */
PFSHOST_API uint64_t pfshost_image_entry_carved_offset(const pfshost_image_entry *entry);
/* The bytes that can be read of it (of a deleted file possibly fewer, or
 * other files' bytes). */
PFSHOST_API uint64_t pfshost_image_entry_size(const pfshost_image_entry *entry);
/* The kind and type id, as pfshost_result_kind and _type_id; "" and 0 for
 * an entry that is no document. */
PFSHOST_API const char *pfshost_image_entry_kind(const pfshost_image_entry *entry);
PFSHOST_API int pfshost_image_entry_type_id(const pfshost_image_entry *entry);

/* Where the entry lies, item by item, as the outputs that record their
 * provenance name it ("source-container", "source-container-sha256",
 * "source-file-system", "source-partition", "source-path",
 * "source-address", "source-modified" with "source-modified-time-zone"
 * "local" for a time kept without a zone, "source-deleted", ...): index
 * from 0 to count - 1, NULL beyond.  A value is text, a number or a truth
 * value ("true", "false") as its type says. */
enum { PFSHOST_ORIGIN_TEXT = 0, PFSHOST_ORIGIN_NUMBER = 1, PFSHOST_ORIGIN_BOOLEAN = 2 };
PFSHOST_API size_t pfshost_image_entry_origin_count(const pfshost_image_entry *entry);
PFSHOST_API const char *pfshost_image_entry_origin_name(const pfshost_image_entry *entry, size_t index);
PFSHOST_API const char *pfshost_image_entry_origin_value(const pfshost_image_entry *entry, size_t index);
PFSHOST_API int pfshost_image_entry_origin_type(const pfshost_image_entry *entry, size_t index);

/* Converts the current entry of image as pfshost_convert_file converts a
 * file, with the same statuses and messages, its outputs recording where
 * it lay; the document's name in titles is the file's own name, in
 * messages its place in the image; an entry that is no document answers
 * PFSHOST_NOT_A_DOCUMENT as such a file would.  PFSHOST_USAGE when entry
 * is not the image's current one (the walk has gone past it) or is a part
 * that could not be walked. */
PFSHOST_API int pfshost_image_convert(pfshost_image *image, const pfshost_image_entry *entry,
                                      const pfshost_options *options, pfshost_result **out);
PFSHOST_API int pfshost_image_convert_to(pfshost_image *image, const pfshost_image_entry *entry,
                                         const pfshost_options *options, pfshost_write_fn write,
                                         void *context, pfshost_result **out);

/* ---- Results ------------------------------------------------------------ */

/* The status the call answered. */
PFSHOST_API int pfshost_result_status(const pfshost_result *result);

/* pfsconv's message (naming the document, the cause and what to do); ""
 * on success. */
PFSHOST_API const char *pfshost_result_message(const pfshost_result *result);

/* The kind ("PFS: WRITE A", "PFS: WRITE B", "IBM Writing Assistant",
 * "Professional Write 1", "Professional Write 2", "PFS: First Choice 2.0",
 * "PFS: First Choice 3.0"), or "" when not identified. */
PFSHOST_API const char *pfshost_result_kind(const pfshost_result *result);

/* The kind's type id: 1012..1017 or 1058; 0 when not identified. */
PFSHOST_API int pfshost_result_type_id(const pfshost_result *result);

/* The kind's MIME type ("application/x-pfs-write-a",
 * "application/x-pfs-write-b", "application/x-ibm-writing-assistant",
 * "application/x-professional-write-1", "application/x-professional-write-2",
 * "application/x-first-choice-2", "application/x-first-choice-3"), or ""
 * when not identified. */
PFSHOST_API const char *pfshost_result_mime_type(const pfshost_result *result);

/* The converted bytes and, unless size is NULL, their count in *size.
 * NULL and 0 for identify, read, the _to calls and a failed conversion.
 * Text, Markdown, HTML, JSON and flat ODT are UTF-8 without a final NUL. */
PFSHOST_API const void *pfshost_result_data(const pfshost_result *result, size_t *size);

/* The warnings of a conversion (for example a document that looks
 * truncated), each naming the document; index from 0 to count - 1, NULL
 * beyond. */
PFSHOST_API size_t pfshost_result_warning_count(const pfshost_result *result);
PFSHOST_API const char *pfshost_result_warning(const pfshost_result *result, size_t index);

/* What a conversion's format could not keep of what the document uses,
 * as pfsconv's batch report names it ("bold", "alignment", "header and
 * footer", ...; none for the trace); none after a failed conversion and
 * for identify and read.  Index from 0 to count - 1, NULL beyond. */
PFSHOST_API size_t pfshost_result_lost_count(const pfshost_result *result);
PFSHOST_API const char *pfshost_result_lost(const pfshost_result *result, size_t index);

PFSHOST_API void pfshost_result_free(pfshost_result *result);

/* ---- The document model (results of pfshost_read_*) --------------------- */
/* Measures are in 1/1440 inch (twips); margins and tab positions from the
 * page's left edge, one character column being 144; indents from the left
 * margin.  A paragraph and its runs live as long as the result. */

enum { PFSHOST_BODY = 0, PFSHOST_HEADER = 1, PFSHOST_FOOTER = 2 };   /* blocks */
enum { PFSHOST_ALIGN_LEFT = 0, PFSHOST_ALIGN_RIGHT = 1, PFSHOST_ALIGN_CENTRE = 2 };
enum { PFSHOST_TAB_ORDINARY = 0, PFSHOST_TAB_DECIMAL = 1 };
enum {
    PFSHOST_RUN_TEXT = 0,        /* characters of the document */
    PFSHOST_RUN_TAB = 1,         /* advance to the next tab stop (no text) */
    PFSHOST_RUN_PAGE_BREAK = 2,  /* a page break (no text) */
    PFSHOST_RUN_COMMAND = 3,     /* embedded-command text, stars included */
    PFSHOST_RUN_TYPED_SPACE = 4  /* spaces typed as such (blank lines) */
};
enum {                            /* run attributes, or-ed */
    PFSHOST_BOLD = 1,
    PFSHOST_ITALIC = 2,
    PFSHOST_UNDERLINE = 4,
    PFSHOST_SUPERSCRIPT = 8,
    PFSHOST_SUBSCRIPT = 16
};

typedef struct pfshost_paragraph pfshost_paragraph;   /* opaque, owned by the result */

/* The number of paragraphs (lines, for headers and footers) in a block;
 * 0 for an unknown block or a result that holds no model. */
PFSHOST_API size_t pfshost_result_paragraph_count(const pfshost_result *result, int block);

/* One paragraph of a block; NULL when index or block is out of range. */
PFSHOST_API const pfshost_paragraph *pfshost_result_paragraph(const pfshost_result *result, int block,
                                                              size_t index);

PFSHOST_API int pfshost_paragraph_align(const pfshost_paragraph *paragraph);        /* PFSHOST_ALIGN_* */
PFSHOST_API int32_t pfshost_paragraph_left_indent(const pfshost_paragraph *paragraph);
PFSHOST_API int32_t pfshost_paragraph_right_indent(const pfshost_paragraph *paragraph);
PFSHOST_API int32_t pfshost_paragraph_first_line_indent(const pfshost_paragraph *paragraph);
PFSHOST_API int32_t pfshost_paragraph_line_spacing(const pfshost_paragraph *paragraph); /* 240 single, 480 double */
PFSHOST_API int32_t pfshost_paragraph_left_margin(const pfshost_paragraph *paragraph);
PFSHOST_API int32_t pfshost_paragraph_right_margin(const pfshost_paragraph *paragraph);

/* The tab stops in force; index out of range answers 0. */
PFSHOST_API size_t pfshost_paragraph_tab_count(const pfshost_paragraph *paragraph);
PFSHOST_API int32_t pfshost_paragraph_tab_position(const pfshost_paragraph *paragraph, size_t index);
PFSHOST_API int pfshost_paragraph_tab_kind(const pfshost_paragraph *paragraph, size_t index); /* PFSHOST_TAB_* */

/* The runs of the paragraph, in order; index out of range answers -1,
 * NULL and 0. */
PFSHOST_API size_t pfshost_paragraph_run_count(const pfshost_paragraph *paragraph);
PFSHOST_API int pfshost_paragraph_run_kind(const pfshost_paragraph *paragraph, size_t index); /* PFSHOST_RUN_* */
/* The run's UTF-8 text, NUL-terminated ("" for tabs and page breaks), its
 * length in bytes in *size unless size is NULL. */
PFSHOST_API const char *pfshost_paragraph_run_text(const pfshost_paragraph *paragraph, size_t index,
                                                   size_t *size);
PFSHOST_API unsigned pfshost_paragraph_run_attributes(const pfshost_paragraph *paragraph, size_t index);
/* Character size in half points (24 is 12 pt). */
PFSHOST_API int pfshost_paragraph_run_size(const pfshost_paragraph *paragraph, size_t index);

#ifdef __cplusplus
}
#endif

#endif /* PFSHOST_H */
