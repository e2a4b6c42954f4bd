/*
 * A Windows host in C99 that links pfsfilter.dll's import library instead of
 * loading it: the public header's declarations, imported, reach the DLL's
 * exports by their plain names.  Exits 0 when the module answers.
 */
#include <stdio.h>

#include "pfsfilter/pfsfilter.h"

int main(void) {
    uint16_t size = 0;
    uint32_t version = 0;
    if (VwGetInfo(&size, VW_INFO_SAVEAREA_SIZE) != 1 || size != VW_SAVEAREA_SIZE) {
        fprintf(stderr, "import_host: VwGetInfo(1) answered %u, not %u\n", size, VW_SAVEAREA_SIZE);
        return 1;
    }
    if (VwGetInfo(&version, VW_INFO_INTERFACE) != 1 || version != VW_INTERFACE_VERSION) {
        fprintf(stderr, "import_host: VwGetInfo(12) answered %lx\n", (unsigned long)version);
        return 1;
    }
    return 0;
}
