#include "lib/beampath.h"

#include <iostream>
#include <utility>

#include "lib/matrices/brewsterwindowmatrix.h"
#include "lib/matrices/curvedendmirrormatrix.h"
#include "lib/matrices/curvedinterfacematrix.h"
#include "lib/matrices/curvedmirrormatrix.h"
#include "lib/matrices/ductmatrix.h"
#include "lib/matrices/flatinterfacematrix.h"
#include "lib/matrices/flatmirrormatrix.h"
#include "lib/matrices/lensmatrix.h"
#include "lib/matrices/numericalmatrix.h"
#include "lib/matrices/propagationmatrix.h"

namespace {

// Copy construction as the concrete kind; null when e is not of that class.
template <class Kind>
MatrixGenerator* copyAs(const MatrixGenerator& e)
{
    const Kind* k = dynamic_cast<const Kind*>(&e);
    return k ? new Kind(*k) : nullptr;
}

MatrixGenerator* copyByKind(const MatrixGenerator& e)
{
    switch (e.getType()) {
    case MatrixGenerator::propagation:     return copyAs<PropagationMatrix>(e);
    case MatrixGenerator::flatInterface:   return copyAs<FlatInterfaceMatrix>(e);
    case MatrixGenerator::curvedInterface: return copyAs<CurvedInterfaceMatrix>(e);
    case MatrixGenerator::lens:            return copyAs<LensMatrix>(e);
    case MatrixGenerator::numerical:       return copyAs<NumericalMatrix>(e);
    case MatrixGenerator::flatEndMirror:   return copyAs<FlatMirrorMatrix>(e);
    case MatrixGenerator::curvedEndMirror: return copyAs<CurvedEndMirrorMatrix>(e);
    case MatrixGenerator::curvedMirror:    return copyAs<CurvedMirrorMatrix>(e);
    case MatrixGenerator::duct:            return copyAs<DuctMatrix>(e);
    case MatrixGenerator::brewsterWindow:  return copyAs<BrewsterWindowMatrix>(e);
    case MatrixGenerator::custom:
        break;
    }
    return nullptr;
}

// The stability map addresses a copy's elements by the source's positions, so
// a copy must never drop an element. An element of a class outside the
// catalogue cannot be copy-constructed here; it is kept as a numerical
// element with its matrix and name, which preserves positions and lengths.
std::unique_ptr<MatrixGenerator> copyElement(MatrixGenerator& e)
{
    std::unique_ptr<MatrixGenerator> copy(copyByKind(e));
    if (!copy) {
        copy.reset(new NumericalMatrix(e.generate(Q::undefined)));
        copy->setName(e.getName());
    }
    return copy;
}

} // namespace

BeamPath::BeamPath()
    : c(cavity)
{
}

BeamPath::BeamPath(const BeamPath& P)
    : Error(P), c(P.c)
{
    Matrix.reserve(P.Matrix.size());
    for (const std::unique_ptr<MatrixGenerator>& e : P.Matrix)
        if (e)
            Matrix.push_back(copyElement(*e));
}

BeamPath::~BeamPath() = default;

void BeamPath::setConfiguration(BeamPath::configuration conf)
{
    c = conf;
}

BeamPath::configuration BeamPath::getConfiguration() const
{
    return c;
}

int BeamPath::getElements() const
{
    return static_cast<int>(Matrix.size());
}

MatrixGenerator* BeamPath::getElement(unsigned int i) const
{
    if (i >= Matrix.size())
        return nullptr;
    return Matrix[i].get();
}

MatrixGenerator* BeamPath::getElement(const std::string& name) const
{
    for (const std::unique_ptr<MatrixGenerator>& e : Matrix)
        if (e->getName() == name)
            return e.get();
    return nullptr;
}

void BeamPath::operator<<(MatrixGenerator* e)
{
    insertMatrix(e, getElements());
}

void BeamPath::operator<<(GaussMatrix m)
{
    insertMatrix(new NumericalMatrix(m), getElements());
}

void BeamPath::insertMatrix(MatrixGenerator* e, int pos)
{
    if (!e)
        return;
    // Holding the same element twice would destroy it twice.
    for (const std::unique_ptr<MatrixGenerator>& held : Matrix)
        if (held.get() == e)
            return;
    std::unique_ptr<MatrixGenerator> owned(e);
    if (pos < 0)
        pos = 0;
    if (pos > getElements())
        pos = getElements();
    Matrix.insert(Matrix.begin() + pos, std::move(owned));
}

MatrixGenerator* BeamPath::takeMatrix(int pos)
{
    if (pos < 0 || pos >= getElements())
        return nullptr;
    MatrixGenerator* e = Matrix[pos].release();
    Matrix.erase(Matrix.begin() + pos);
    return e;
}

void BeamPath::removeMatrix(int pos)
{
    if (pos < 0 || pos >= getElements())
        return;
    Matrix.erase(Matrix.begin() + pos);
}

void BeamPath::moveElementUp(int i)
{
    if (i >= 1 && i < getElements())
        std::swap(Matrix[i - 1], Matrix[i]);
}

void BeamPath::moveElementDown(int i)
{
    if (i >= 0 && i < getElements() - 1)
        std::swap(Matrix[i], Matrix[i + 1]);
}

std::string BeamPath::generateUniqueName(const std::string& base) const
{
    // At most getElements() numbers are taken, so this ends by count + 1.
    for (unsigned long n = 1;; ++n) {
        std::string candidate = base + std::to_string(n);
        if (!getElement(candidate))
            return candidate;
    }
}

GaussMatrix BeamPath::systemMatrix(Q::beamPlane_ plane) const
{
    // The right-hand factor acts on the beam first, so each new element is
    // multiplied in on the right: M = M * E.
    GaussMatrix M(1, 0, 0, 1, 0);
    const int n = getElements();
    switch (c) {
    case open:
    case ring:
        for (int i = n - 1; i >= 0; --i)
            M = M * Matrix[i]->generate(plane);
        break;
    case cavity:
        // Round trip from in front of element 0: E1..E(n-2) E(n-1) E(n-2)..E1 E0.
        // The end mirrors' matrices are already full reflections, so each end
        // element enters once and each inner element twice.
        if (n >= 2) {
            for (int i = 1; i <= n - 1; ++i)
                M = M * Matrix[i]->generate(plane);
            for (int i = n - 2; i >= 0; --i)
                M = M * Matrix[i]->generate(plane);
        }
        break;
    default:
        std::cout << "ERROR: Unknown path confoguration in BeamPath::systemMatrix"
                  << std::flush;
        break;
    }
    return M;
}

bool BeamPath::isStable(Q::beamPlane_ plane) const
{
    if (plane == Q::undefined)
        return systemMatrix(Q::x).isStable() && systemMatrix(Q::y).isStable();
    return systemMatrix(plane).isStable();
}

double BeamPath::getCavityLength() const
{
    double length = 0;
    for (const std::unique_ptr<MatrixGenerator>& e : Matrix)
        length += e->getDistance();
    return length;
}

double BeamPath::getPathLength() const
{
    double length = getCavityLength();
    if (c == cavity)
        for (int i = 1; i <= getElements() - 2; ++i)
            length += Matrix[i]->getDistance();
    return length;
}

void BeamPath::write(std::ostream& os) const
{
    // The listing keeps the stream's number format, but its decimal point
    // must not follow a user locale that the GUI process may have set.
    const std::locale previous = os.imbue(std::locale::classic());
    const char* word = c == open ? "Open" : c == cavity ? "Linear" : c == ring ? "Ring" : "";
    os << "Beam Path Data: Configuration " << word << ".\n Elements:" << std::endl;
    for (const auto& e : Matrix) {
        if (!e)
            continue;
        os << "  " << e->getTypeString() << " \"" << e->getName() << "\"" << std::endl;
        for (int j = 0;; ++j) {
            const std::string name = e->getParameterName(j);
            if (name.empty())
                break;
            os << "   " << name << ": ";
            if (const double* value = e->getParameter(j))
                os << *value;
            os << std::endl;
        }
    }
    os.imbue(previous);
}

void BeamPath::write() const
{
    write(std::cout);
}
