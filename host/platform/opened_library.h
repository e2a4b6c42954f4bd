// A library of the system opened for a table of its functions
// (system_library.h), or why it could not be: the library itself missing,
// or one of the functions the table lists.  Its user says what the library
// is for and what to install; this knows only the library and its names.
//
// A table is listed once, as a list macro of the functions' names, and
// both its members and their takes are made from that list:
//
//   #define PFSHOST_FOO_FUNCTIONS(X) X(foo_open) X(foo_close)
//   struct FooFunctions { PFSHOST_FOO_FUNCTIONS(PFSHOST_FUNCTION_MEMBER) };
//   ... FooFunctions functions{}; loader::OpenedLibrary library{"libfoo.so.1"};
//       PFSHOST_FOO_FUNCTIONS(PFSHOST_FUNCTION_TAKE)
//
// Each member is a pointer of the function's own declared type, taken from
// the library's own header, so every call goes through a pointer of
// exactly the function's type.
#pragma once

#include <string>

#include "host/platform/system_library.h"

namespace pfshost::loader {

class OpenedLibrary {
public:
    explicit OpenedLibrary(const char* soname) : soname_(soname) { handle_ = OpenSystem(soname, why_); }

    // Sets f to the function name, of f's own type; notes the first missing one.
    template <typename F>
    void Take(F& f, const char* name) {
        f = nullptr;
        if (handle_ == nullptr) return;
        f = reinterpret_cast<F>(Find(handle_, name));
        if (f == nullptr && why_.empty()) why_ = std::string("it has no function ") + name;
    }

    // "" when the library and every function taken are there, else why not
    // (in words for a message).
    const std::string& Why() const { return why_; }
    const char* Soname() const { return soname_; }

private:
    const char* soname_;
    void* handle_ = nullptr;
    std::string why_;
};

}  // namespace pfshost::loader

// A table's member for one name of its list.
#define PFSHOST_FUNCTION_MEMBER(name) decltype(&::name) name;
// The take of one name of a list, into `functions` from `library`.
#define PFSHOST_FUNCTION_TAKE(name) library.Take(functions.name, #name);
