/* pfshost_convert: converts one document with the installed libpfshost.
 *
 *   pfshost_convert FILE [FORMAT]
 *
 * writes FILE converted to FORMAT (text by default; any name pfsconv -t
 * takes) on standard output, warnings and errors on standard error, and
 * exits with pfsconv's statuses.  Built against the installed tree:
 *
 *   cc pfshost_convert.c $(pkg-config --cflags --libs pfshost)
 *
 * or with CMake, find_package(pfshost CONFIG) and pfshost::pfshost (see
 * CMakeLists.txt beside this file). */
#include <stdio.h>

#include <pfshost/pfshost.h>

int main(int argc, char **argv) {
    if (argc < 2 || argc > 3) {
        fprintf(stderr, "usage: pfshost_convert FILE [FORMAT]\n");
        return PFSHOST_USAGE;
    }
    pfshost_options *options = pfshost_options_new();
    if (!options) {
        fprintf(stderr, "pfshost_convert: out of memory\n");
        return PFSHOST_IO_ERROR;
    }
    if (argc == 3 && pfshost_options_set(options, "to", argv[2]) != PFSHOST_OK) {
        fprintf(stderr, "pfshost_convert: %s\n", pfshost_options_message(options));
        pfshost_options_free(options);
        return PFSHOST_USAGE;
    }

    pfshost_result *result = NULL;
    const int status = pfshost_convert_file(argv[1], options, &result);
    for (size_t i = 0; i < pfshost_result_warning_count(result); ++i)
        fprintf(stderr, "pfshost_convert: warning: %s\n", pfshost_result_warning(result, i));
    if (status == PFSHOST_OK) {
        size_t size = 0;
        const void *data = pfshost_result_data(result, &size);
        if (size > 0 && fwrite(data, 1, size, stdout) != size) {
            fprintf(stderr, "pfshost_convert: writing standard output failed\n");
            pfshost_result_free(result);
            pfshost_options_free(options);
            return PFSHOST_IO_ERROR;
        }
    } else {
        fprintf(stderr, "pfshost_convert: %s\n", result ? pfshost_result_message(result) : "out of memory");
    }
    pfshost_result_free(result);
    pfshost_options_free(options);
    return status;
}
