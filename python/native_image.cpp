#include "native_image.h"

#include <pybind11/stl.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "native_call.h"

namespace native {

namespace py = pybind11;

namespace {

// (name, value, type) of one origin item, the type one of PFSHOST_ORIGIN_*.
using OriginItem = std::tuple<std::string, std::string, int>;

// (sequence number, status, message, problem, path, deleted, name guessed,
// carved, carved offset, size, kind, type id, origin items)
using EntryFacts = std::tuple<std::uint64_t, int, std::string, std::string, py::bytes, bool, bool, bool,
                              std::uint64_t, std::uint64_t, std::string, int, std::vector<OriginItem>>;

constexpr const char* kClosed =
    "the image was closed (its with block ended), and its entries with it; convert each entry while its "
    "image is open";

class Image {
public:
    // Opens the image with the GIL released; status() and message() say
    // whether it opened.
    Image(py::bytes path, const Settings& settings) {
        const std::string file = path;
        WithoutNul(file, "the path " + file);
        const Options o = MakeOptions(settings, status_, message_);
        if (!o) return;
        pfshost_image* raw = nullptr;
        {
            py::gil_scoped_release unlocked;
            status_ = pfshost_image_open(file.c_str(), o.get(), &raw);
        }
        image_.reset(raw);
        message_ = image_ ? pfshost_image_message(image_.get()) : "out of memory";
    }

    int status() const { return status_; }
    const std::string& message() const { return message_; }

    // The next entry, or None at the walk's end.
    py::object next() {
        const std::unique_lock<std::mutex> lock = Lock();
        if (!image_) return py::none();
        {
            py::gil_scoped_release unlocked;
            entry_ = pfshost_image_next(image_.get());
        }
        if (!entry_) return py::none();
        return py::cast(Describe(entry_, ++sequence_));
    }

    // Converts the entry of that sequence number, which must be the
    // current one: else the library refuses it as it refuses a C caller.
    Answer convert(std::uint64_t sequence, const Settings& settings, bool interruptible) {
        const std::unique_lock<std::mutex> lock = Lock();
        if (!image_) return Refused(PFSHOST_USAGE, kClosed);
        const pfshost_image_entry* entry = sequence == sequence_ ? entry_ : nullptr;
        Result r;
        std::string refusal;
        Interruption interruption(interruptible);
        const int status = Run(settings, interruption, r, refusal, [&](const pfshost_options* o, pfshost_result** out) {
            return pfshost_image_convert(image_.get(), entry, o, out);
        });
        return r ? Make(r.get(), status, true) : Refused(status, refusal);
    }

    // Ends the walk where it stands.
    void close() {
        const std::unique_lock<std::mutex> lock = Lock();
        entry_ = nullptr;
        py::gil_scoped_release unlocked;
        image_.reset();
    }

private:
    // The image is used by one thread at a time; its lock is waited for
    // without the GIL, which the thread holding it may need to go on.
    std::unique_lock<std::mutex> Lock() {
        std::unique_lock<std::mutex> lock(mutex_, std::defer_lock);
        py::gil_scoped_release unlocked;
        lock.lock();
        return lock;
    }

    static EntryFacts Describe(const pfshost_image_entry* e, std::uint64_t sequence) {
        std::vector<OriginItem> origin;
        for (size_t i = 0; i < pfshost_image_entry_origin_count(e); ++i) {
            origin.emplace_back(pfshost_image_entry_origin_name(e, i), pfshost_image_entry_origin_value(e, i),
                                pfshost_image_entry_origin_type(e, i));
        }
        return {sequence,
                pfshost_image_entry_status(e),
                pfshost_image_entry_message(e),
                pfshost_image_entry_problem(e),
                py::bytes(pfshost_image_entry_path(e)),
                pfshost_image_entry_deleted(e) != 0,
                pfshost_image_entry_name_guessed(e) != 0,
                pfshost_image_entry_carved(e) != 0,
                pfshost_image_entry_carved_offset(e),
                pfshost_image_entry_size(e),
                pfshost_image_entry_kind(e),
                pfshost_image_entry_type_id(e),
                std::move(origin)};
    }

    struct ImageDeleter {
        void operator()(pfshost_image* image) const { pfshost_image_free(image); }
    };

    std::mutex mutex_;
    std::unique_ptr<pfshost_image, ImageDeleter> image_;
    const pfshost_image_entry* entry_ = nullptr;
    std::uint64_t sequence_ = 0;   // of the current entry
    int status_ = PFSHOST_OK;
    std::string message_;
};

}  // namespace

void BindImage(py::module_& m) {
    py::class_<Image>(m, "Image")
        .def(py::init<py::bytes, const Settings&>())
        .def("status", &Image::status)
        .def("message", &Image::message)
        .def("next", &Image::next)
        .def("convert", &Image::convert)
        .def("close", &Image::close);
    m.attr("ORIGIN_NUMBER") = static_cast<int>(PFSHOST_ORIGIN_NUMBER);
    m.attr("ORIGIN_BOOLEAN") = static_cast<int>(PFSHOST_ORIGIN_BOOLEAN);
}

}  // namespace native
