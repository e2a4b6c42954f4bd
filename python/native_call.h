// What every call of pfsfilter._native shares: the C interface's handles
// owned, the strings it takes checked, and a call run with the GIL released
// and Ctrl-C honoured.
#pragma once

#include <pybind11/pybind11.h>

#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "pfshost/pfshost.h"

namespace native {

namespace py = pybind11;

struct ResultDeleter {
    void operator()(pfshost_result* r) const { pfshost_result_free(r); }
};
using Result = std::unique_ptr<pfshost_result, ResultDeleter>;

// (status, message, kind, type id, output, warnings, what the format lost)
using Answer = std::tuple<int, std::string, std::string, int, py::bytes, std::vector<std::string>,
                          std::vector<std::string>>;

// A call's result as an Answer, its data only when withData.
Answer Make(const pfshost_result* r, int status, bool withData);

// A call refused before it ran (an option, memory).
Answer Refused(int status, const std::string& refusal);

// (option name, value), as pfshost_options_set takes them; the names are
// the package's argument names.
using Settings = std::vector<std::pair<std::string, std::string>>;

// The library takes C strings, which end at a NUL: a string holding one
// would be taken for its part before it.  Answers s, or raises ValueError
// saying what (the argument, as the caller wrote it) holds one.
const std::string& WithoutNul(const std::string& s, const std::string& what);

// s (any bytes) as the library's messages show a name.
std::string Printable(const std::string& s);

// Whether the caller pressed Ctrl-C while a call ran: asked by the library
// at each paragraph's end, it looks at Python's signals (only on the main
// thread, which receives them, and at most every few hundredths of a
// second, since it takes the GIL), and keeps the KeyboardInterrupt that a
// handler raised, to raise it once the call is back.
class Interruption {
public:
    explicit Interruption(bool watch) : watch_(watch) {}
    // Installs the question in options when this call watches for signals.
    void Watch(pfshost_options* options);
    // Raises what a signal handler raised while the call ran, if anything.
    void RaiseIfInterrupted();
    // The library's question: whether to stop now.
    bool Interrupted();

private:
    bool watch_;
    std::int64_t lastLook_ = 0;   // steady clock, nanoseconds
    std::optional<py::error_already_set> raised_;
};

struct OptionsDeleter {
    void operator()(pfshost_options* o) const { pfshost_options_free(o); }
};
using Options = std::unique_ptr<pfshost_options, OptionsDeleter>;

// Options with the settings made; empty when one is refused or memory
// runs out, then status and refusal say why.
Options MakeOptions(const Settings& settings, int& status, std::string& refusal);

// Sets the options, then runs call(options, &result) with the GIL released,
// watching for Ctrl-C when interruption watches.  Answers call's status and
// fills result; when an option is refused or memory runs out, result stays
// empty and refusal says why.
template <typename Call>
int Run(const Settings& settings, Interruption& interruption, Result& result, std::string& refusal, Call&& call) {
    int status = PFSHOST_OK;
    Options o = MakeOptions(settings, status, refusal);
    if (!o) return status;
    interruption.Watch(o.get());
    pfshost_result* raw = nullptr;
    {
        py::gil_scoped_release unlocked;
        status = call(o.get(), &raw);
    }
    result.reset(raw);
    interruption.RaiseIfInterrupted();
    if (!result) refusal = "out of memory";
    return status;
}

}  // namespace native
