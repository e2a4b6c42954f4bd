// pfsfilter._native: the host library's C interface for Python.  Each call
// releases the GIL while the document is read and converted, and answers
// plain values; python/pfsfilter/__init__.py turns statuses into
// exceptions and warnings.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "pfshost/pfshost.h"

namespace py = pybind11;

namespace {

struct ResultDeleter {
    void operator()(pfshost_result* r) const { pfshost_result_free(r); }
};
using Result = std::unique_ptr<pfshost_result, ResultDeleter>;

struct OptionsDeleter {
    void operator()(pfshost_options* o) const { pfshost_options_free(o); }
};
using Options = std::unique_ptr<pfshost_options, OptionsDeleter>;

// The document to work on: a file's path (as the bytes the system names it
// by) or the document's own bytes, copied so that no other thread can
// change them while the GIL is released.
struct Input {
    bool isPath = false;
    std::string path;
    std::string bytes;
    std::optional<std::string> name;
};

// (status, message, kind, type id, output, warnings, what the format lost)
using Answer = std::tuple<int, std::string, std::string, int, py::bytes, std::vector<std::string>,
                          std::vector<std::string>>;

Answer Make(const pfshost_result* r, int status, bool withData) {
    std::vector<std::string> warnings, lost;
    for (size_t i = 0; i < pfshost_result_warning_count(r); ++i) warnings.emplace_back(pfshost_result_warning(r, i));
    for (size_t i = 0; i < pfshost_result_lost_count(r); ++i) lost.emplace_back(pfshost_result_lost(r, i));
    size_t size = 0;
    const void* data = withData ? pfshost_result_data(r, &size) : nullptr;
    return {status, pfshost_result_message(r), pfshost_result_kind(r), pfshost_result_type_id(r),
            py::bytes(data ? static_cast<const char*>(data) : "", size), std::move(warnings), std::move(lost)};
}

const char* NameOf(const Input& in) { return in.name ? in.name->c_str() : nullptr; }

using Settings = std::vector<std::pair<std::string, std::string>>;

// Sets the options by name, as pfshost_options_set takes them, then runs
// call(options, &result) with the GIL released.  Answers call's status and
// fills result; when an option is refused or memory runs out, result stays
// empty and refusal says why.
template <typename Call>
int Run(const Settings& settings, Result& result, std::string& refusal, Call&& call) {
    Options o(pfshost_options_new());
    if (!o) {
        refusal = "out of memory";
        return PFSHOST_IO_ERROR;
    }
    for (const auto& [name, value] : settings) {
        const int status = pfshost_options_set(o.get(), name.c_str(), value.c_str());
        if (status != PFSHOST_OK) {
            refusal = pfshost_options_message(o.get());
            return status;
        }
    }
    pfshost_result* raw = nullptr;
    int status;
    {
        py::gil_scoped_release unlocked;
        status = call(o.get(), &raw);
    }
    result.reset(raw);
    if (!result) refusal = "out of memory";
    return status;
}

Answer Refused(int status, const std::string& refusal) { return {status, refusal, "", 0, py::bytes(), {}, {}}; }

Answer Identify(const Input& in) {
    Result r;
    std::string refusal;
    const int status = Run({}, r, refusal, [&](const pfshost_options*, pfshost_result** out) {
        return in.isPath ? pfshost_identify_file(in.path.c_str(), out)
                         : pfshost_identify_bytes(in.bytes.data(), in.bytes.size(), NameOf(in), out);
    });
    return r ? Make(r.get(), status, false) : Refused(status, refusal);
}

Answer Convert(const Input& in, const Settings& settings) {
    Result r;
    std::string refusal;
    const int status = Run(settings, r, refusal, [&](const pfshost_options* o, pfshost_result** out) {
        return in.isPath ? pfshost_convert_file(in.path.c_str(), o, out)
                         : pfshost_convert_bytes(in.bytes.data(), in.bytes.size(), NameOf(in), o, out);
    });
    return r ? Make(r.get(), status, true) : Refused(status, refusal);
}

const char* AlignName(int align) {
    switch (align) {
    case PFSHOST_ALIGN_RIGHT: return "right";
    case PFSHOST_ALIGN_CENTRE: return "centre";
    default: return "left";
    }
}

const char* RunKindName(int kind) {
    switch (kind) {
    case PFSHOST_RUN_TAB: return "tab";
    case PFSHOST_RUN_PAGE_BREAK: return "page break";
    case PFSHOST_RUN_COMMAND: return "command";
    case PFSHOST_RUN_TYPED_SPACE: return "typed space";
    default: return "text";
    }
}

py::dict ParagraphDict(const pfshost_paragraph* p) {
    static const std::pair<unsigned, const char*> kAttributes[] = {
        {PFSHOST_BOLD, "bold"},
        {PFSHOST_ITALIC, "italic"},
        {PFSHOST_UNDERLINE, "underline"},
        {PFSHOST_SUPERSCRIPT, "superscript"},
        {PFSHOST_SUBSCRIPT, "subscript"},
    };
    py::list tabs, runs;
    for (size_t i = 0; i < pfshost_paragraph_tab_count(p); ++i) {
        tabs.append(py::dict(
            py::arg("position") = pfshost_paragraph_tab_position(p, i),
            py::arg("kind") = pfshost_paragraph_tab_kind(p, i) == PFSHOST_TAB_DECIMAL ? "decimal" : "ordinary"));
    }
    for (size_t i = 0; i < pfshost_paragraph_run_count(p); ++i) {
        size_t size = 0;
        const char* text = pfshost_paragraph_run_text(p, i, &size);
        py::list attributes;
        const unsigned set = pfshost_paragraph_run_attributes(p, i);
        for (const auto& [bit, name] : kAttributes)
            if (set & bit) attributes.append(name);
        runs.append(py::dict(py::arg("kind") = RunKindName(pfshost_paragraph_run_kind(p, i)),
                             py::arg("text") = py::str(text, size), py::arg("attributes") = attributes,
                             py::arg("size") = pfshost_paragraph_run_size(p, i)));
    }
    return py::dict(py::arg("align") = AlignName(pfshost_paragraph_align(p)),
                    py::arg("left_indent") = pfshost_paragraph_left_indent(p),
                    py::arg("right_indent") = pfshost_paragraph_right_indent(p),
                    py::arg("first_line_indent") = pfshost_paragraph_first_line_indent(p),
                    py::arg("line_spacing") = pfshost_paragraph_line_spacing(p),
                    py::arg("left_margin") = pfshost_paragraph_left_margin(p),
                    py::arg("right_margin") = pfshost_paragraph_right_margin(p), py::arg("tabs") = tabs,
                    py::arg("runs") = runs);
}

// (status, message, kind, type id, model or None, warnings)
py::tuple Read(const Input& in, const Settings& settings) {
    Result r;
    std::string refusal;
    const int status = Run(settings, r, refusal, [&](const pfshost_options* o, pfshost_result** out) {
        return in.isPath ? pfshost_read_file(in.path.c_str(), o, out)
                         : pfshost_read_bytes(in.bytes.data(), in.bytes.size(), NameOf(in), o, out);
    });
    if (!r) return py::make_tuple(status, refusal, "", 0, py::none(), py::list());
    Answer a = Make(r.get(), status, false);
    py::object model = py::none();
    if (status == PFSHOST_OK) {
        auto block = [&](int which) {
            py::list out;
            for (size_t i = 0; i < pfshost_result_paragraph_count(r.get(), which); ++i)
                out.append(ParagraphDict(pfshost_result_paragraph(r.get(), which, i)));
            return out;
        };
        model = py::dict(py::arg("header") = block(PFSHOST_HEADER), py::arg("footer") = block(PFSHOST_FOOTER),
                         py::arg("paragraphs") = block(PFSHOST_BODY));
    }
    return py::make_tuple(std::get<0>(a), std::get<1>(a), std::get<2>(a), std::get<3>(a), model,
                          std::get<5>(a));
}

}  // namespace

PYBIND11_MODULE(_native, m) {
    m.doc() = "The host library's calls; use the pfsfilter package, not this module.";
    py::class_<Input>(m, "Input")
        .def_static("from_path", [](py::bytes path) {
            Input in;
            in.isPath = true;
            in.path = path;
            return in;
        })
        .def_static("from_bytes", [](py::bytes data, std::optional<std::string> name) {
            Input in;
            in.bytes = data;
            in.name = std::move(name);
            return in;
        });
    m.def("identify", &Identify);
    m.def("convert", &Convert);
    m.def("read", &Read);
    m.def("version", [] { return std::string(pfshost_version()); });
    m.def("printable_name", [](py::bytes name) {
        const std::string raw = name;
        std::unique_ptr<char, void (*)(char*)> shown(pfshost_printable_name(raw.data(), raw.size()),
                                                     &pfshost_string_free);
        if (!shown) throw std::bad_alloc();
        return std::string(shown.get());
    });
    // (canonical name, extension, ""), or ("", "", why) for a name no
    // format has.
    m.def("format", [](const std::string& name) {
        const char* canonical = pfshost_format_name(name.c_str());
        if (canonical) return std::make_tuple(std::string(canonical), std::string(pfshost_format_extension(name.c_str())), std::string());
        Options o(pfshost_options_new());
        const bool refused = o && pfshost_options_set(o.get(), "to", name.c_str()) != PFSHOST_OK;
        return std::make_tuple(std::string(), std::string(), std::string(refused ? pfshost_options_message(o.get()) : "out of memory"));
    });
}
