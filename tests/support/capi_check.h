/* What the C programs that test the C interface share: a check that
 * counts its failures and goes on, and a file's bytes read whole. */
#pragma once

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static int failures = 0;

#define CHECK(cond, ...)                                                  \
    do {                                                                  \
        if (!(cond)) {                                                    \
            ++failures;                                                   \
            fprintf(stderr, "%s:%d: failed: %s: ", __FILE__, __LINE__, #cond); \
            fprintf(stderr, __VA_ARGS__);                                 \
            fputc('\n', stderr);                                          \
        }                                                                 \
    } while (0)

static inline int contains(const char *haystack, const char *needle) { return strstr(haystack, needle) != NULL; }

typedef struct {
    char *data;   /* followed by a '\0' not counted in size */
    size_t size;
} bytes;

/* The file dir/name, whole; the test stops (status 2) when it cannot be read. */
static inline bytes slurp(const char *dir, const char *name) {
    char path[1024];
    bytes b = {NULL, 0};
    snprintf(path, sizeof path, "%s/%s", dir, name);
    FILE *f = fopen(path, "rb");
    if (!f) {
        fprintf(stderr, "cannot open %s\n", path);
        exit(2);
    }
    fseek(f, 0, SEEK_END);
    b.size = (size_t)ftell(f);
    fseek(f, 0, SEEK_SET);
    b.data = malloc(b.size + 1);
    if (!b.data || fread(b.data, 1, b.size, f) != b.size) exit(2);
    b.data[b.size] = '\0';
    fclose(f);
    return b;
}
