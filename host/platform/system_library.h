// Libraries of the system opened when a conversion first needs them, not
// when the program starts: the OpenDocument and EPUB writers' libxml2 and
// minizip (with what those pull in: ICU, liblzma, zlib), which a text or
// HTML conversion never uses, and the digest's Nettle, which text and
// Markdown never use; each would otherwise be paid for in relocations and
// symbol bindings at every start.  Only the POSIX side has them: the
// other builds have none of these libraries.
#pragma once

#include <string>

namespace pfshost::loader {

// The system's library of that soname ("libxml2.so.2"), looked up exactly
// as the dynamic linker looks up the libraries a program is linked with
// and no more widely: a bare name is never taken from the working folder,
// and only what already decides where the program's linked libraries come
// from (the loader's cache, the system's library folders, the library's
// own run path, LD_LIBRARY_PATH) decides it.  Null and why not (in words
// for a message).
void* OpenSystem(const char* soname, std::string& why);

// A function of it by name, as an address to cast to the function's own
// type; null when the library has none of that name.
void* Find(void* handle, const char* name);

}  // namespace pfshost::loader
