/* pfshost: what libpfshost exports.
 *
 * The library is compiled with hidden visibility: only what its installed
 * headers (<pfshost/...>) mark PFSHOST_API is part of its interface, the C
 * interface of pfshost.h and the C++ interface of the other headers; every
 * other function stays inside.  Where the library is linked in statically
 * (Windows' pfsconv.exe, the page's WebAssembly program) PFSHOST_API marks
 * nothing.  C and C++.
 */
#ifndef PFSHOST_EXPORT_H
#define PFSHOST_EXPORT_H

#if defined(_WIN32) || defined(__EMSCRIPTEN__)
#define PFSHOST_API
#elif defined(__GNUC__)
#define PFSHOST_API __attribute__((visibility("default")))
#else
#define PFSHOST_API
#endif

#endif
