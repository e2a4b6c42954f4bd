/* The C interface's disk images, called from C as any program would: a
 * FAT12 floppy made by mtools (make_floppy.sh) listed entry by entry, each
 * document converted as the same document converted as a file, its
 * provenance naming the image, and every refusal with its message.
 * Arguments: the floppy, the samples folder and the golden outputs
 * folder; the module comes from $PFSFILTER_MODULE. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "pfshost/pfshost.h"
#include "support/capi_check.h"

/* Walks a floppy image through the library's C functions and checks what each step answers. main
   stores the three arguments here before any test runs, then asks whether the module can read
   images and runs either the four image tests or the single one for a build without them.
   test_listing drives the main path: it hands each entry to check_entry, which chooses the checks
   by path and passes documents on to check_converts. Conversion has to happen inside the walk,
   because an entry can be converted only while it is the image's current one. */
static const char *floppy, *samples, *golden;

/* The value of an entry's origin item, or NULL. */
static const char *origin_item(const pfshost_image_entry *e, const char *name, int *type) {
    /* Origin items are reached by index only, so this scans for the name and takes the first
       match. type is written only on a match, so a caller's starting value survives when the item
       is absent. */
    for (size_t i = 0; i < pfshost_image_entry_origin_count(e); ++i) {
        if (strcmp(pfshost_image_entry_origin_name(e, i), name) == 0) {
            if (type) *type = pfshost_image_entry_origin_type(e, i);
            return pfshost_image_entry_origin_value(e, i);
        }
    }
    return NULL;
}

static pfshost_options *options_for(const char *format) {
    pfshost_options *o = pfshost_options_new();
    /* Without options nothing after this means anything, so the program ends with 2, the status
       main uses for bad arguments, not the 1 of a failed check. The caller frees the options. */
    if (!o || pfshost_options_set(o, "to", format) != PFSHOST_OK) exit(2);
    return o;
}

/* The document's text output equals the golden output of the same sample
 * converted as a file; its HTML names the image and the path. */
static void check_converts(pfshost_image *image, const pfshost_image_entry *e, const char *golden_text,
                           const char *path) {
    pfshost_options *text = options_for("text"), *html = options_for("html");
    pfshost_result *r = NULL;
    CHECK(pfshost_image_convert(image, e, text, &r) == PFSHOST_OK, "%s: %s", path, pfshost_result_message(r));
    size_t size = 0;
    const void *data = pfshost_result_data(r, &size);
    bytes expected = slurp(golden, golden_text);
    /* The sizes are compared first, so memcmp never reads past the shorter buffer. */
    CHECK(size == expected.size && data && memcmp(data, expected.data, size) == 0, "%s: not the file's text", path);
    free(expected.data);
    pfshost_result_free(r);

    CHECK(pfshost_image_convert(image, e, html, &r) == PFSHOST_OK, "%s: %s", path, pfshost_result_message(r));
    data = pfshost_result_data(r, &size);
    /* The result is bytes with a size; the copy adds the closing NUL that the string searches
       below need. */
    char *page = malloc(size + 1);
    if (!page) exit(2);
    memcpy(page, data, size);
    page[size] = '\0';
    char want[512];
    /* The path goes in as it stands, which works because the names converted here hold no
       character that HTML escapes. */
    snprintf(want, sizeof want, "<meta name=\"source-path\" content=\"%s\">", path);
    CHECK(contains(page, want), "%s: no %s", path, want);
    CHECK(contains(page, "<meta name=\"source-file-system\" content=\"fat12\">"), "%s", path);
    CHECK(contains(page, "<meta name=\"source-container-type\" content=\"raw\">"), "%s", path);
    free(page);
    pfshost_result_free(r);
    pfshost_options_free(text);
    pfshost_options_free(html);
}

/* How often the walk met each expected file. test_listing wants exactly 1 in each, so a file
   listed twice fails just as a missing one does. */
struct seen {
    int memo, letter, readme, deleted;
};

/* The checks before the first path comparison hold for every entry; those after it depend on the
   path. A file that is neither named here nor deleted gets only the common checks. */
static void check_entry(pfshost_image *image, const pfshost_image_entry *e, struct seen *seen) {
    const char *path = pfshost_image_entry_path(e);
    /* Only a read error is ruled out here, since README.TXT rightly answers that it is not a
       document. */
    CHECK(pfshost_image_entry_status(e) != PFSHOST_IO_ERROR, "%s: %s", path, pfshost_image_entry_message(e));
    CHECK(pfshost_image_entry_carved(e) == 0 && pfshost_image_entry_carved_offset(e) == 0, "%s", path);
    /* The container must be named exactly as the path given to pfshost_image_open, without being
       made absolute or shortened. */
    const char *container = origin_item(e, "source-container", NULL);
    CHECK(container && strcmp(container, floppy) == 0, "%s: container %s", path, container ? container : "none");
    /* Starts at -1 so that a missing item is not taken for one of some real type. */
    int type = -1;
    const char *deleted = origin_item(e, "source-deleted", &type);
    CHECK(deleted && type == PFSHOST_ORIGIN_BOOLEAN, "%s: no source-deleted", path);
    if (strcmp(path, "LETTERS/MEMO.PFS") == 0) {
        ++seen->memo;
        CHECK(strcmp(pfshost_image_entry_kind(e), "PFS: WRITE B") == 0, "%s", pfshost_image_entry_kind(e));
        CHECK(pfshost_image_entry_type_id(e) == 1013 && pfshost_image_entry_size(e) == 1642, "%s", path);
        CHECK(pfshost_image_entry_deleted(e) == 0 && strcmp(deleted, "false") == 0, "%s", path);
        const char *zone = origin_item(e, "source-modified-time-zone", NULL);
        CHECK(zone && strcmp(zone, "local") == 0, "%s: FAT's times are local", path);
        check_converts(image, e, "memo-write-b.txt", path);
    } else if (strcmp(path, "Letter to the bank.pfs") == 0) {
        ++seen->letter;
        CHECK(pfshost_image_entry_status(e) == PFSHOST_OK && pfshost_image_entry_type_id(e) == 1012, "%s", path);
        check_converts(image, e, "letter-write-a.txt", path);
    } else if (strcmp(path, "README.TXT") == 0) {
        ++seen->readme;
        CHECK(pfshost_image_entry_status(e) == PFSHOST_NOT_A_DOCUMENT, "%s", path);
        CHECK(strcmp(pfshost_image_entry_kind(e), "") == 0, "%s", path);
        pfshost_result *r = NULL;
        /* A refused conversion still hands back a result: its message is read and it has to be
           freed like a successful one. */
        CHECK(pfshost_image_convert(image, e, NULL, &r) == PFSHOST_NOT_A_DOCUMENT, "%s", path);
        CHECK(contains(pfshost_result_message(r), "README.TXT"), "%s", pfshost_result_message(r));
        /* Deleted files are recognised by their flag, not by path, so any deleted entry other than
           the expected one fails the next check. */
        pfshost_result_free(r);
    } else if (pfshost_image_entry_deleted(e)) {
        ++seen->deleted;
        /* Deleting a file on FAT overwrites the first byte of its directory name, so that letter
           is lost; the path shows "_" in its place and the name is marked as guessed. */
        CHECK(strcmp(path, "_OTICE.PFS") == 0 && pfshost_image_entry_name_guessed(e) == 1, "%s", path);
        CHECK(strcmp(deleted, "true") == 0, "%s", path);
        /* Deletion frees the clusters without clearing them, so the contents can be read until
           something else is written there. */
        CHECK(pfshost_image_entry_type_id(e) == 1017, "%s: its clusters are still free", path);
        check_converts(image, e, "notice-first-choice-2.txt", path);
    }
}

/* Every file of the floppy, once each, in one walk. */
static void test_listing(void) {
    pfshost_image *image = NULL;
    /* NULL options mean the defaults, and these list deleted files: the count of seen.deleted
       below depends on it. */
    CHECK(pfshost_image_open(floppy, NULL, &image) == PFSHOST_OK, "%s", pfshost_image_message(image));
    CHECK(strcmp(pfshost_image_message(image), "") == 0, "%s", pfshost_image_message(image));
    struct seen seen = {0, 0, 0, 0};
    const pfshost_image_entry *e, *last = NULL;
    while ((e = pfshost_image_next(image)) != NULL) {
        check_entry(image, e, &seen);
        /* Kept only to be handed back after the walk; the test does not read through it then. */
        last = e;
    }
    CHECK(seen.memo == 1 && seen.letter == 1 && seen.readme == 1 && seen.deleted == 1, "%d %d %d %d", seen.memo,
          seen.letter, seen.readme, seen.deleted);
    /* Past the walk's end no entry is current any more. */
    pfshost_result *r = NULL;
    CHECK(pfshost_image_convert(image, last, NULL, &r) == PFSHOST_USAGE, "past the end");
    CHECK(contains(pfshost_result_message(r), "not the image's current one"), "%s", pfshost_result_message(r));
    pfshost_result_free(r);
    CHECK(pfshost_image_next(image) == NULL, "the end stays the end");
    pfshost_image_free(image);
}

/* Without deleted files the deleted document is left out; a walk freed
 * half way ends there. */
static void test_options(void) {
    pfshost_options *o = pfshost_options_new();
    /* The same floppy lists one deleted file by default, as test_listing checks, so this option
       alone makes the difference. */
    CHECK(pfshost_options_set(o, "deleted", "0") == PFSHOST_OK, "%s", pfshost_options_message(o));
    pfshost_image *image = NULL;
    CHECK(pfshost_image_open(floppy, o, &image) == PFSHOST_OK, "%s", pfshost_image_message(image));
    const pfshost_image_entry *e;
    while ((e = pfshost_image_next(image)) != NULL)
        CHECK(!pfshost_image_entry_deleted(e), "%s listed", pfshost_image_entry_path(e));
    pfshost_image_free(image);

    CHECK(pfshost_image_open(floppy, NULL, &image) == PFSHOST_OK, "%s", pfshost_image_message(image));
    CHECK(pfshost_image_next(image) != NULL, "a first entry");
    pfshost_image_free(image);
    pfshost_options_free(o);
}

static void test_refusals(void) {
    pfshost_options *o = pfshost_options_new();
    CHECK(pfshost_options_set(o, "carve", "everything") == PFSHOST_USAGE, "a bad carve");
    CHECK(contains(pfshost_options_message(o), "carve 'everything'"), "%s", pfshost_options_message(o));
    /* The same options object takes a good value after refusing a bad one. */
    CHECK(pfshost_options_set(o, "carve", "unallocated") == PFSHOST_OK, "%s", pfshost_options_message(o));
    CHECK(pfshost_options_set(o, "deleted", "yes") == PFSHOST_USAGE, "a bad deleted");
    pfshost_options_free(o);

    pfshost_image *image = NULL;
    /* A failed open still gives a handle, which carries the message, answers an empty walk and
       must be freed. */
    CHECK(pfshost_image_open("no/such/floppy.img", NULL, &image) == PFSHOST_IO_ERROR, "a missing image");
    CHECK(contains(pfshost_image_message(image), "no/such/floppy.img"), "%s", pfshost_image_message(image));
    CHECK(pfshost_image_next(image) == NULL, "a missing image has no entries");
    pfshost_image_free(image);

    char sample[1024];
    snprintf(sample, sizeof sample, "%s/memo-write-b.pfs", samples);
    /* A readable file of the wrong kind gets another status than the missing file above. */
    CHECK(pfshost_image_open(sample, NULL, &image) == PFSHOST_NOT_A_DOCUMENT, "a document is no image");
    CHECK(contains(pfshost_image_message(image), "memo-write-b.pfs"), "%s", pfshost_image_message(image));
    pfshost_image_free(image);

    /* image still holds the handle just freed, so open must store a new value even when it refuses
       for want of a path; otherwise the next line would free the old handle again. */
    CHECK(pfshost_image_open(NULL, NULL, &image) == PFSHOST_USAGE, "no path");
    pfshost_image_free(image);
    pfshost_result *r = NULL;
    CHECK(pfshost_image_convert(NULL, NULL, NULL, &r) == PFSHOST_USAGE, "no image");
    pfshost_result_free(r);
    /* For no entry the path is an empty string, not NULL, so callers can compare or print it
       directly. */
    CHECK(pfshost_image_entry_status(NULL) == PFSHOST_USAGE && strcmp(pfshost_image_entry_path(NULL), "") == 0,
          "NULL entry");
}

/* The walk may hand its first file over before it is asked for: each of
 * many opens still lists every file, the first included. */
static void test_reopened(void) {
    size_t first = 0;
    for (int i = 0; i < 300; ++i) {
        pfshost_image *image = NULL;
        const int status = pfshost_image_open(floppy, NULL, &image);
        size_t count = 0;
        while (pfshost_image_next(image) != NULL) ++count;
        /* The first round sets the count the other 299 must match; count > 0 below is what checks
           the first round itself. */
        if (i == 0) first = count;
        CHECK(status == PFSHOST_OK && count == first && count > 0, "open %d: status %d, %zu files: %s", i, status,
              count, pfshost_image_message(image));
        pfshost_image_free(image);
        /* One report is enough, as later rounds would likely repeat it. The image is freed before
           the loop is left. */
        if (status != PFSHOST_OK || count != first) break;
    }
}

/* A build without the image libraries says so, naming the file. */
static void test_unsupported(void) {
    pfshost_image *image = NULL;
    /* The floppy exists here too, but the refusal has the status of an unreadable file, and the
       handle behaves as after any failed open. */
    CHECK(pfshost_image_open(floppy, NULL, &image) == PFSHOST_IO_ERROR, "no images in this build");
    CHECK(contains(pfshost_image_message(image), floppy), "%s", pfshost_image_message(image));
    CHECK(pfshost_image_next(image) == NULL, "no entries");
    pfshost_image_free(image);
}

int main(int argc, char **argv) {
    if (argc != 4) {
        fprintf(stderr, "usage: capi_image_test FLOPPY SAMPLES GOLDEN\n");
        return 2;
    }
    floppy = argv[1];
    samples = argv[2];
    golden = argv[3];
    /* Asked of the loaded module at run time, so one test program serves builds with and without
       image support. */
    if (pfshost_image_supported()) {
        test_listing();
        test_options();
        test_refusals();
        test_reopened();
    } else {
        test_unsupported();
    }
    if (failures) fprintf(stderr, "%d check(s) failed\n", failures);
    /* 1 means failed checks; 2 is kept for a run that could not be set up. */
    return failures ? 1 : 0;
}
