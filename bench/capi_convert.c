/* Converts one file through the C interface, the way a program linked to
 * libpfshost does (pfshost_convert_file_to, the output handed on in
 * pieces), so that tools/compare.sh can put its peak memory beside
 * pfsconv's.
 *
 *     pfs_capi_convert FORMAT INPUT > OUTPUT
 *
 * Exits with the result's status, after printing its message. */
#include <stdio.h>

#include "pfshost/pfshost.h"

static int write_out(void *context, const void *data, size_t size) {
    return fwrite(data, 1, size, (FILE *)context) == size ? 0 : 1;
}

int main(int argc, char **argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: pfs_capi_convert FORMAT INPUT > OUTPUT\n");
        return 2;
    }
    pfshost_options *options = pfshost_options_new();
    if (!options) {
        fprintf(stderr, "pfs_capi_convert: out of memory\n");
        return 3;
    }
    if (pfshost_options_set(options, "to", argv[1]) != PFSHOST_OK) {
        fprintf(stderr, "pfs_capi_convert: %s\n", pfshost_options_message(options));
        pfshost_options_free(options);
        return 2;
    }
    pfshost_result *result = NULL;
    int status = pfshost_convert_file_to(argv[2], options, write_out, stdout, &result);
    if (status == PFSHOST_OK && fflush(stdout) != 0) status = PFSHOST_IO_ERROR;
    if (status != PFSHOST_OK) fprintf(stderr, "pfs_capi_convert: %s\n", pfshost_result_message(result));
    pfshost_result_free(result);
    pfshost_options_free(options);
    return status;
}
