// Every kind of element the program knows: how to make a new one, how to
// copy one as its own class, and the name a user sees for it.
//
// The display names are shown in lists and written to files, so they are
// fixed strings; setup files and other front ends look kinds up by them.
// Kinds are listed in the order of MatrixGenerator::type (0 .. 11), the
// custom kind included although it has no class.
#ifndef QUON_LIB_OPTICS_ELEMENTCATALOGUE_H
#define QUON_LIB_OPTICS_ELEMENTCATALOGUE_H

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "lib/optics/matrixgenerator.h"

class ElementCatalogue {
public:
    // Whether t is one of the listed kinds (custom included).
    static bool contains(MatrixGenerator::type t);

    // A new element of kind t with its default parameters, empty name and
    // distance 0. Null for the custom kind and for a value that is no kind;
    // nothing is printed.
    static std::unique_ptr<MatrixGenerator> create(MatrixGenerator::type t);

    // A copy of e as e's own class: kind, name, distance and parameters.
    // An element of a class the catalogue does not know (or of the custom
    // kind) becomes a numerical element with e's whole matrix, distance and
    // name, so a copied path keeps every position and its length. Never null.
    static std::unique_ptr<MatrixGenerator> copy(const MatrixGenerator& e);

    // "Propagation", "Lens", ... ; "Unknown Element" for a value that is no
    // kind.
    static std::string displayName(MatrixGenerator::type t);

    // The kind whose display name is exactly 'name' (case and spaces count);
    // none for anything else, "Unknown Element" included.
    static std::optional<MatrixGenerator::type> kindFromName(const std::string& name);

    // All kinds in list order.
    static const std::vector<MatrixGenerator::type>& kinds();
};

#endif // QUON_LIB_OPTICS_ELEMENTCATALOGUE_H
