// pfsconv's entry on Windows: the arguments come from the wide-character
// command line and go on as UTF-8, and standard input and output are
// binary, so that what is written is byte for byte what Linux writes.
#include <fcntl.h>
#include <io.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "pfshost/wide.h"

int PfsconvMain(int argc, char** argv);

int wmain(int argc, wchar_t** argv) {
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    std::vector<std::string> args;
    for (int i = 0; i < argc; ++i) args.push_back(pfshost::windows::Utf8(argv[i]));
    std::vector<char*> pointers;
    for (std::string& a : args) pointers.push_back(a.data());
    pointers.push_back(nullptr);
    return PfsconvMain(argc, pointers.data());
}
