// Model: a reading's result, read paragraph by paragraph and run by run.
#include "native_model.h"

#include <pybind11/stl.h>

#include <string>
#include <utility>
#include <vector>

namespace native {

namespace py = pybind11;

namespace {

// Hands a finished reading to Python through one shared handle on the C result, and builds plain
// tuples from it only when a paragraph or run is asked for. Paragraph and Run both go through At,
// which turns a null paragraph into Python's IndexError before the library is asked about it.
// MakeModel gives the raw result to that handle, and BindModel must have registered the class
// first, or the cast in MakeModel throws.
class Model {
public:
    // Takes ownership: the deleter calls pfshost_result_free once, when the last copy of the
    // handle goes, so the caller must not free r.
    explicit Model(pfshost_result* r) : result_(r, &pfshost_result_free) {}

    size_t Count(int block) const { return pfshost_result_paragraph_count(result_.get(), block); }

    // (align, left indent, right indent, first-line indent, line spacing,
    // left margin, right margin, tab stops as (position, kind), run count)
    py::tuple Paragraph(int block, size_t index) const {
        const pfshost_paragraph* p = At(block, index);
        py::list tabs;
        for (size_t i = 0; i < pfshost_paragraph_tab_count(p); ++i) {
            // A kind other than PFSHOST_TAB_DECIMAL is told as "ordinary".
            tabs.append(py::make_tuple(pfshost_paragraph_tab_position(p, i),
                                       pfshost_paragraph_tab_kind(p, i) == PFSHOST_TAB_DECIMAL ? "decimal" : "ordinary"));
        }
        return py::make_tuple(AlignName(pfshost_paragraph_align(p)), pfshost_paragraph_left_indent(p),
                              pfshost_paragraph_right_indent(p), pfshost_paragraph_first_line_indent(p),
                              pfshost_paragraph_line_spacing(p), pfshost_paragraph_left_margin(p),
                              pfshost_paragraph_right_margin(p), tabs, pfshost_paragraph_run_count(p));
    }

    // (kind, text, attributes, size in half points)
    py::tuple Run(int block, size_t index, size_t run) const {
        const pfshost_paragraph* p = At(block, index);
        // At checks the paragraph but not the run, so the run is checked here, before it reaches
        // the library. With 3 runs, 0 to 2 pass and 3 raises IndexError.
        if (run >= pfshost_paragraph_run_count(p)) throw py::index_error("no run " + std::to_string(run));
        static const std::pair<unsigned, const char*> kAttributes[] = {
            {PFSHOST_BOLD, "bold"},           {PFSHOST_ITALIC, "italic"}, {PFSHOST_UNDERLINE, "underline"},
            {PFSHOST_SUPERSCRIPT, "superscript"}, {PFSHOST_SUBSCRIPT, "subscript"},
        };
        py::list attributes;
        const unsigned set = pfshost_paragraph_run_attributes(p, run);
        // Names come in the table's order, so bold and underline together give ["bold",
        // "underline"]; a bit that is not in the table is dropped.
        for (const auto& [bit, name] : kAttributes)
            if (set & bit) attributes.append(name);
        size_t size = 0;
        const char* text = pfshost_paragraph_run_text(p, run, &size);
        // The length goes along with the text, so a NUL byte inside a run does not cut it short.
        // Python decodes the bytes as UTF-8.
        return py::make_tuple(RunKindName(pfshost_paragraph_run_kind(p, run)), py::str(text, size), attributes,
                              pfshost_paragraph_run_size(p, run));
    }

private:
    const pfshost_paragraph* At(int block, size_t index) const {
        const pfshost_paragraph* p = pfshost_result_paragraph(result_.get(), block, index);
        if (!p) throw py::index_error("no paragraph " + std::to_string(index));
        return p;
    }

    static const char* AlignName(int align) {
        switch (align) {
        case PFSHOST_ALIGN_RIGHT: return "right";
        case PFSHOST_ALIGN_CENTRE: return "centre";
        default: return "left";
        }
    }

    static const char* RunKindName(int kind) {
        switch (kind) {
        case PFSHOST_RUN_TAB: return "tab";
        case PFSHOST_RUN_PAGE_BREAK: return "page break";
        case PFSHOST_RUN_COMMAND: return "command";
        case PFSHOST_RUN_TYPED_SPACE: return "typed space";
        default: return "text";
        }
    }

    // Copies of a Model share this one result, which lives as long as the last of them.
    std::shared_ptr<pfshost_result> result_;
};

}  // namespace

void BindModel(py::module_& m) {
    // No constructor is bound, so Python cannot make a Model itself and gets one only from
    // MakeModel.
    py::class_<Model>(m, "Model")
        .def("count", &Model::Count)
        .def("paragraph", &Model::Paragraph)
        .def("run", &Model::Run);
    // Plain integers, because the methods take the block as an int.
    m.attr("BODY") = static_cast<int>(PFSHOST_BODY);
    m.attr("HEADER") = static_cast<int>(PFSHOST_HEADER);
    m.attr("FOOTER") = static_cast<int>(PFSHOST_FOOTER);
}

py::object MakeModel(pfshost_result* result) { return py::cast(Model(result)); }

}  // namespace native
