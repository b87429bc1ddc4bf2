// The values the Add Element dialog proposes for a new element. A kind's
// own defaults are zeros for most lengths and powers (a lens of f = 0, a
// propagation of d = 0), which the system matrix cannot use; a proposal
// starts from those defaults and puts a usable laboratory value where the
// zero would make the matrix singular or the element do nothing.
#ifndef QUON_LIB_OPTICS_ELEMENTPROPOSAL_H
#define QUON_LIB_OPTICS_ELEMENTPROPOSAL_H

#include <memory>

#include "lib/optics/matrixgenerator.h"

namespace elementproposal {

// A new element of `kind` holding the proposed values; null for a kind the
// catalogue cannot build. Every proposed value passes the parameter domain
// of its kind.
std::unique_ptr<MatrixGenerator> proposed(MatrixGenerator::type kind);

}  // namespace elementproposal

#endif  // QUON_LIB_OPTICS_ELEMENTPROPOSAL_H
