// A disk image or archive for Python: the C interface's image walked an
// entry at a time, each entry described as plain values and its
// conversion answered as a document's.
#pragma once

#include <pybind11/pybind11.h>

namespace native {

// Declares the class Image in the module.
void BindImage(pybind11::module_& m);

}  // namespace native
