// The checks and the Ctrl-C watch that every native call shares.
#include "native_call.h"

#include <chrono>
#include <memory>

namespace native {

namespace {

// How often a conversion looks for signals: often enough that Ctrl-C stops
// it at once as a person sees it, seldom enough that taking the GIL costs
// nothing, also while other threads hold it.
constexpr std::int64_t kLookEvery = 20'000'000;   // nanoseconds

std::int64_t Now() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

Answer Make(const pfshost_result* r, int status, bool withData) {
    std::vector<std::string> warnings, lost;
    for (size_t i = 0; i < pfshost_result_warning_count(r); ++i) warnings.emplace_back(pfshost_result_warning(r, i));
    for (size_t i = 0; i < pfshost_result_lost_count(r); ++i) lost.emplace_back(pfshost_result_lost(r, i));
    size_t size = 0;
    const void* data = withData ? pfshost_result_data(r, &size) : nullptr;
    return {status, pfshost_result_message(r), pfshost_result_kind(r), pfshost_result_type_id(r),
            py::bytes(data ? static_cast<const char*>(data) : "", size), std::move(warnings), std::move(lost)};
}

Answer Refused(int status, const std::string& refusal) { return {status, refusal, "", 0, py::bytes(), {}, {}}; }

Options MakeOptions(const Settings& settings, int& status, std::string& refusal) {
    Options o(pfshost_options_new());
    if (!o) {
        refusal = "out of memory";
        status = PFSHOST_IO_ERROR;
        return o;
    }
    for (const auto& [name, value] : settings) {
        status = pfshost_options_set(o.get(), name.c_str(), WithoutNul(value, name + "=" + value).c_str());
        if (status != PFSHOST_OK) {
            refusal = pfshost_options_message(o.get());
            return Options();
        }
    }
    status = PFSHOST_OK;
    return o;
}

}  // namespace native

// The library's stop function (pfshost_stop_fn): the interruption it was
// given as its context answers.
extern "C" {
static int PfsfilterInterrupted(void* context) { return static_cast<native::Interruption*>(context)->Interrupted() ? 1 : 0; }
}

namespace native {

std::string Printable(const std::string& s) {
    std::unique_ptr<char, void (*)(char*)> shown(pfshost_printable_name(s.data(), s.size()), &pfshost_string_free);
    if (!shown) throw std::bad_alloc();
    return shown.get();
}

const std::string& WithoutNul(const std::string& s, const std::string& what) {
    if (s.find('\0') != std::string::npos) {
        throw py::value_error(Printable(what) +
                              " holds a NUL character, where the library's strings end; give it without one");
    }
    return s;
}

void Interruption::Watch(pfshost_options* options) {
    if (!watch_) return;
    lastLook_ = Now();
    pfshost_options_set_stop(options, &PfsfilterInterrupted, this);
}

bool Interruption::Interrupted() {
    const std::int64_t now = Now();
    if (now - lastLook_ < kLookEvery) return false;
    lastLook_ = now;
    py::gil_scoped_acquire locked;
    if (PyErr_CheckSignals() == 0) return false;
    raised_.emplace();   // takes the exception the handler raised
    return true;
}

void Interruption::RaiseIfInterrupted() {
    if (!raised_) return;
    py::error_already_set raised = std::move(*raised_);
    raised_.reset();
    raised.restore();
    throw py::error_already_set();
}

}  // namespace native
