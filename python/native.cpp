// pfsfilter._native: the host library's C interface for Python.  Each call
// releases the GIL while the document is read and converted, stops when
// Ctrl-C is pressed, and answers plain values; python/pfsfilter/__init__.py
// turns statuses into exceptions and warnings.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "native_call.h"
#include "native_image.h"
#include "native_model.h"
#include "pfshost/format.h"
#include "pfshost/pfshost.h"

namespace py = pybind11;

namespace {

using native::Answer;
using native::Interruption;
using native::Make;
using native::Refused;
using native::Result;
using native::Settings;
using native::WithoutNul;

// The document to work on: a file's path (as the bytes the system names it
// by) or the document's own bytes, copied so that no other thread can
// change them while the GIL is released.
struct Input {
    // Selects the library call: true means path is used, false means bytes and name are.
    bool isPath = false;
    std::string path;
    std::string bytes;
    // Unset when Python passes None, which NameOf turns into a null pointer; an empty string stays
    // a real, empty name.
    std::optional<std::string> name;
};

const char* NameOf(const Input& in) { return in.name ? in.name->c_str() : nullptr; }

Answer Identify(const Input& in) {
    Result r;
    std::string refusal;
    Interruption unwatched(false);   // identification reads a few bytes
    const int status = native::Run({}, unwatched, r, refusal, [&](const pfshost_options*, pfshost_result** out) {
        return in.isPath ? pfshost_identify_file(in.path.c_str(), out)
                         : pfshost_identify_bytes(in.bytes.data(), in.bytes.size(), NameOf(in), out);
    });
    return r ? Make(r.get(), status, false) : Refused(status, refusal);
}

Answer Convert(const Input& in, const Settings& settings, bool interruptible) {
    Result r;
    std::string refusal;
    Interruption interruption(interruptible);
    const int status = native::Run(settings, interruption, r, refusal, [&](const pfshost_options* o, pfshost_result** out) {
        return in.isPath ? pfshost_convert_file(in.path.c_str(), o, out)
                         : pfshost_convert_bytes(in.bytes.data(), in.bytes.size(), NameOf(in), o, out);
    });
    return r ? Make(r.get(), status, true) : Refused(status, refusal);
}

// (status, message, kind, type id, Model or None, warnings)
py::tuple Read(const Input& in, const Settings& settings, bool interruptible) {
    Result r;
    std::string refusal;
    Interruption interruption(interruptible);
    const int status = native::Run(settings, interruption, r, refusal, [&](const pfshost_options* o, pfshost_result** out) {
        return in.isPath ? pfshost_read_file(in.path.c_str(), o, out)
                         : pfshost_read_bytes(in.bytes.data(), in.bytes.size(), NameOf(in), o, out);
    });
    if (!r) return py::make_tuple(status, refusal, "", 0, py::none(), py::list());
    Answer a = Make(r.get(), status, false);
    const py::object model = status == PFSHOST_OK ? native::MakeModel(r.release()) : py::none();
    return py::make_tuple(std::get<0>(a), std::get<1>(a), std::get<2>(a), std::get<3>(a), model, std::get<5>(a));
}

// (canonical name, extension, output is text, a width wraps it, header,
// footer and command text can be left out, ""), or ("", "", False, False,
// False, why) for a name no format has.
std::tuple<std::string, std::string, bool, bool, bool, std::string> Format(const std::string& name) {
    if (const auto format = pfshost::ParseFormat(WithoutNul(name, "to=" + name))) {
        return {std::string(pfshost::FormatName(*format)), std::string(pfshost::FormatExtension(*format)),
                pfshost::FormatIsText(*format), pfshost::FormatWraps(*format), pfshost::FormatChoosesContent(*format),
                ""};
    }
    std::unique_ptr<pfshost_options, void (*)(pfshost_options*)> o(pfshost_options_new(), &pfshost_options_free);
    const bool refused = o && pfshost_options_set(o.get(), "to", name.c_str()) != PFSHOST_OK;
    return {"", "", false, false, false, refused ? pfshost_options_message(o.get()) : "out of memory"};
}

Input FromPath(py::bytes path) {
    Input in;
    in.isPath = true;
    in.path = path;
    WithoutNul(in.path, "the path " + in.path);
    return in;
}

Input FromBytes(py::bytes data, std::optional<std::string> name) {
    Input in;
    in.bytes = data;
    if (name) WithoutNul(*name, "name=" + *name);
    in.name = std::move(name);
    return in;
}

}  // namespace

PYBIND11_MODULE(_native, m) {
    m.doc() = "The host library's calls; use the pfsfilter package, not this module.";
    py::class_<Input>(m, "Input").def_static("from_path", &FromPath).def_static("from_bytes", &FromBytes);
    native::BindModel(m);
    native::BindImage(m);
    m.def("identify", &Identify);
    m.def("convert", &Convert);
    m.def("read", &Read);
    m.def("format", &Format);
    m.def("version", [] { return std::string(pfshost_version()); });
    m.def("printable_name", [](py::bytes name) { return native::Printable(name); });
}
