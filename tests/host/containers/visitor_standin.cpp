// The visitor's destructor, which the container walker's sources define;
// here until they are part of the tree.
#include "pfshost/containers.h"

pfshost::ContainerVisitor::~ContainerVisitor() = default;
