#include "lib/optics/elementproposal.h"

#include "lib/optics/elementcatalogue.h"

namespace {

struct Proposal {
    MatrixGenerator::type kind;
    const char* parameter;
    double value;
};

// Lengths in mm. A 50 mm gap closed by a 100 mm mirror is a stable
// half-symmetric cavity, so the first design built from proposals alone
// already has an eigen beam to look at.
constexpr Proposal proposals[] = {
    {MatrixGenerator::propagation, "d", 50.0},
    {MatrixGenerator::lens, "f", 100.0},
    {MatrixGenerator::curvedEndMirror, "ROC", 100.0},
    {MatrixGenerator::curvedMirror, "f", 50.0},
    {MatrixGenerator::flatInterface, "nOut", 1.5},
    {MatrixGenerator::curvedInterface, "nOut", 1.5},
    {MatrixGenerator::curvedInterface, "R", 100.0},
    // The identity: a numerical element that starts by changing nothing.
    {MatrixGenerator::numerical, "A", 1.0},
    {MatrixGenerator::numerical, "D", 1.0},
    {MatrixGenerator::duct, "distance", 10.0},
    {MatrixGenerator::brewsterWindow, "Index", 1.5},
    {MatrixGenerator::brewsterWindow, "Thickness", 5.0},
};

}  // namespace

namespace elementproposal {

std::unique_ptr<MatrixGenerator> proposed(MatrixGenerator::type kind)
{
    std::unique_ptr<MatrixGenerator> element = ElementCatalogue::create(kind);
    if (!element)
        return nullptr;
    for (const Proposal& p : proposals)
        if (p.kind == kind)
            if (double* value = element->getParameter(std::string(p.parameter)))
                *value = p.value;
    return element;
}

}  // namespace elementproposal
