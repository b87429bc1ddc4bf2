// Which values a parameter typed into a design can take: finite numbers,
// less the zeros that the element kind's matrix divides by (a lens of f = 0,
// a mirror of ROC = 0, an interface into an index of 0). Such values would
// turn the whole system matrix into infinities or not-a-number values, so
// the window refuses them where they are typed.
#ifndef QUON_LIB_OPTICS_PARAMETERDOMAIN_H
#define QUON_LIB_OPTICS_PARAMETERDOMAIN_H

#include <string>

#include "lib/optics/matrixgenerator.h"

namespace parameterdomain {

// Empty when `value` suits the parameter named `parameter` (as
// MatrixGenerator::getParameterName gives it) of an element of `kind`;
// otherwise a sentence giving the reason ("f must not be 0: the lens divides
// by it."). A parameter the kind does not have takes any finite value.
std::string refusal(MatrixGenerator::type kind, const std::string& parameter, double value);

}  // namespace parameterdomain

#endif  // QUON_LIB_OPTICS_PARAMETERDOMAIN_H
