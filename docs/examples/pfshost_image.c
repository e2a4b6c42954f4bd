/* pfshost_image: lists the files of a disk image or archive with the
 * installed libpfshost, and converts its documents.
 *
 *   pfshost_image IMAGE [FORMAT]
 *
 * writes one line a file on standard output: its status (0 a document, 1
 * none, 3 a part of the image that could not be walked), its kind, whether
 * it was deleted, and its path inside the image (as pfsconv's messages
 * show names).  With FORMAT, each document's conversion follows its line.
 * Exits with pfsconv's statuses: 3 when a part of the image could not be
 * walked or a document did not convert.  Built as pfshost_convert.c is:
 *
 *   cc pfshost_image.c $(pkg-config --cflags --libs pfshost) */
#include <stdio.h>
#include <string.h>

#include <pfshost/pfshost.h>

/* Converts the current entry, writing its output after its line. */
static int convert(pfshost_image *image, const pfshost_image_entry *entry, const pfshost_options *options) {
    pfshost_result *result = NULL;
    const int status = pfshost_image_convert(image, entry, options, &result);
    size_t size = 0;
    const void *data = pfshost_result_data(result, &size);
    if (status == PFSHOST_OK && size > 0) fwrite(data, 1, size, stdout);
    else if (status != PFSHOST_OK) fprintf(stderr, "pfshost_image: %s\n", pfshost_result_message(result));
    pfshost_result_free(result);
    return status;
}

int main(int argc, char **argv) {
    if (argc < 2 || argc > 3) {
        fprintf(stderr, "usage: pfshost_image IMAGE [FORMAT]\n");
        return PFSHOST_USAGE;
    }
    pfshost_options *options = pfshost_options_new();
    if (!options || (argc == 3 && pfshost_options_set(options, "to", argv[2]) != PFSHOST_OK)) {
        fprintf(stderr, "pfshost_image: %s\n", options ? pfshost_options_message(options) : "out of memory");
        pfshost_options_free(options);
        return options ? PFSHOST_USAGE : PFSHOST_IO_ERROR;
    }
    pfshost_image *image = NULL;
    int status = pfshost_image_open(argv[1], options, &image);
    if (status != PFSHOST_OK) fprintf(stderr, "pfshost_image: %s\n", pfshost_image_message(image));
    const pfshost_image_entry *entry;
    while ((entry = pfshost_image_next(image)) != NULL) {
        const char *path = pfshost_image_entry_path(entry);
        char *shown = pfshost_printable_name(path, strlen(path));
        const int what = pfshost_image_entry_status(entry);
        printf("%d\t%s\t%s\t%s\n", what, pfshost_image_entry_kind(entry),
               pfshost_image_entry_deleted(entry) ? "deleted" : "live", shown ? shown : "?");
        pfshost_string_free(shown);
        if (what == PFSHOST_IO_ERROR) {
            fprintf(stderr, "pfshost_image: %s\n", pfshost_image_entry_message(entry));
            status = PFSHOST_IO_ERROR;
        } else if (what == PFSHOST_OK && argc == 3 && convert(image, entry, options) != PFSHOST_OK) {
            status = PFSHOST_IO_ERROR;
        }
    }
    pfshost_image_free(image);
    pfshost_options_free(options);
    return status;
}
