// The visitor's destructor, the one place its vtable is emitted; built
// with or without the image and archive libraries.
#include "pfshost/containers.h"

namespace pfshost {

ContainerVisitor::~ContainerVisitor() = default;

}  // namespace pfshost
