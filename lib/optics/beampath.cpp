#include "lib/optics/beampath.h"

#include <iostream>
#include <unordered_set>
#include <utility>

#include "lib/optics/elementcatalogue.h"
#include "lib/optics/matrices/numericalmatrix.h"
#include "lib/optics/roundtrip.h"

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
            Matrix.push_back(ElementCatalogue::copy(*e));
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

void BeamPath::append(std::unique_ptr<MatrixGenerator> e)
{
    if (e)
        Matrix.push_back(std::move(e));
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
    // The names are gathered once: looking each candidate up along the path
    // made one call take time quadratic in the number of elements.
    std::unordered_set<std::string> taken;
    taken.reserve(Matrix.size());
    for (const auto& e : Matrix)
        if (e)
            taken.insert(e->getName());
    for (unsigned long n = 1;; ++n) {
        std::string candidate = base + std::to_string(n);
        if (!taken.count(candidate))
            return candidate;
    }
}

GaussMatrix BeamPath::systemMatrix(Q::beamPlane_ plane) const
{
    // The right-hand factor acts on the beam first, so each new factor is
    // multiplied in on the right: M = M * E, in the order of RoundTrip, each
    // element as the beam crosses it (backwards on a cavity's return pass).
    GaussMatrix M(1, 0, 0, 1, 0);
    const RoundTrip trip(c, getElements());
    if (!trip.known()) {
        std::cout << "ERROR: Unknown path confoguration in BeamPath::systemMatrix"
                  << std::flush;
        return M;
    }
    for (int k = 0; k < trip.factors(); ++k)
        M = M * trip.factor(k, Matrix[trip.element(k)]->generate(plane));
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
    os << "Beam Path Data: Configuration " << title(c) << ".\n Elements:" << std::endl;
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
