// Writes the host library's table of kinds as JSON, at build time, for what
// is made from it or checked against it: the LibreOffice extension's types
// and filters, the magic file's and the MIME package's tests.
//
// pfs_print_kinds OUTPUT.json
//   [{"kind":"PFS: WRITE A","typeId":1012,"mimeType":"application/x-pfs-write-a"}, ...]
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "pfshost/convert.h"
#include "host/base/json_string.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: pfs_print_kinds OUTPUT.json (the table of kinds is written to OUTPUT.json)\n");
        return 2;
    }
    std::string json = "[";
    for (const pfshost::Identification& k : pfshost::EveryKind()) {
        if (json.size() > 1) json += ",";
        json += "\n {\"kind\":" + pfshost::JsonString(k.kindName) + ",\"typeId\":" + std::to_string(k.typeId) +
                ",\"mimeType\":" + pfshost::JsonString(k.mimeType) + "}";
    }
    json += "\n]\n";
    std::FILE* out = std::fopen(argv[1], "wb");
    if (out == nullptr) {
        std::fprintf(stderr, "pfs_print_kinds: cannot write %s: %s; check that its folder exists and is writable\n",
                     argv[1], std::strerror(errno));
        return 1;
    }
    const bool written = std::fwrite(json.data(), 1, json.size(), out) == json.size();
    if (std::fclose(out) != 0 || !written) {
        std::fprintf(stderr, "pfs_print_kinds: cannot write %s (disk full?); free some space and build again\n", argv[1]);
        return 1;
    }
    return 0;
}
