// The document model of a reading, for Python: the library's result kept
// alive and read a paragraph or a run at a time, as Python asks for them,
// so that no Python object stands for a run until one is looked at.
#pragma once

#include <pybind11/pybind11.h>

#include <memory>

#include "pfshost/pfshost.h"

namespace native {

// Declares the class Model in the module.
void BindModel(pybind11::module_& m);

// The model a reading's result holds, as a Model; takes the result.
pybind11::object MakeModel(pfshost_result* result);

}  // namespace native
