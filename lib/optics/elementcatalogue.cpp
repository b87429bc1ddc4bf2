/*
 * A constant table gives each element kind one row with a function that builds the element and one
 * that copies it. find() turns a kind into its row by plain indexing, and contains(), create() and
 * copy() all go through it, while kindFromName() and kinds() walk the rows in order.
 * MatrixGenerator::generate() is the raw-pointer way into create(). The table is fixed at compile
 * time, so the calls share no changing state and may come in any order.
 */
#include "lib/optics/elementcatalogue.h"

#include <cstddef>
#include <iostream>
#include <iterator>

#include "lib/optics/matrices/brewsterwindowmatrix.h"
#include "lib/optics/matrices/curvedendmirrormatrix.h"
#include "lib/optics/matrices/curvedinterfacematrix.h"
#include "lib/optics/matrices/curvedmirrormatrix.h"
#include "lib/optics/matrices/ductmatrix.h"
#include "lib/optics/matrices/flatinterfacematrix.h"
#include "lib/optics/matrices/flatmirrormatrix.h"
#include "lib/optics/matrices/lensmatrix.h"
#include "lib/optics/matrices/numericalmatrix.h"
#include "lib/optics/matrices/propagationmatrix.h"
#include "lib/optics/matrices/thermallensmatrix.h"

namespace {

using Owned = std::unique_ptr<MatrixGenerator>;

// Each instance has the same signature whatever Kind is, which lets the table hold them all as one
// function pointer type. Kind needs a default constructor.
template <class Kind>
Owned createAs()
{
    return Owned(new Kind());
}

// Null when e is not of class Kind (a foreign class reporting this kind).
template <class Kind>
Owned copyAs(const MatrixGenerator& e)
{
    // The cast tests the object's real class, because the kind it reports through getType() does
    // not prove which class it is.
    const Kind* k = dynamic_cast<const Kind*>(&e);
    return k ? Owned(new Kind(*k)) : nullptr;
}

struct Entry {
    MatrixGenerator::type kind;
    Owned (*create)();                        // null: no class for the kind
    Owned (*copy)(const MatrixGenerator&);
};

// The custom kind keeps row 4 with null functions; without that row numerical would move from 5 to
// 4 and the order check below would stop the build. A new class needs its row at the position of
// its enum value.
constexpr Entry entries[] = {
    {MatrixGenerator::propagation,
     createAs<PropagationMatrix>, copyAs<PropagationMatrix>},
    {MatrixGenerator::flatInterface,
     createAs<FlatInterfaceMatrix>, copyAs<FlatInterfaceMatrix>},
    {MatrixGenerator::curvedInterface,
     createAs<CurvedInterfaceMatrix>, copyAs<CurvedInterfaceMatrix>},
    {MatrixGenerator::lens, createAs<LensMatrix>, copyAs<LensMatrix>},
    {MatrixGenerator::custom, nullptr, nullptr},
    {MatrixGenerator::numerical,
     createAs<NumericalMatrix>, copyAs<NumericalMatrix>},
    {MatrixGenerator::flatEndMirror,
     createAs<FlatMirrorMatrix>, copyAs<FlatMirrorMatrix>},
    {MatrixGenerator::curvedEndMirror,
     createAs<CurvedEndMirrorMatrix>, copyAs<CurvedEndMirrorMatrix>},
    {MatrixGenerator::curvedMirror,
     createAs<CurvedMirrorMatrix>, copyAs<CurvedMirrorMatrix>},
    {MatrixGenerator::duct, createAs<DuctMatrix>, copyAs<DuctMatrix>},
    {MatrixGenerator::brewsterWindow,
     createAs<BrewsterWindowMatrix>, copyAs<BrewsterWindowMatrix>},
    {MatrixGenerator::thermalLens,
     createAs<ThermalLensMatrix>, copyAs<ThermalLensMatrix>},
};

constexpr std::size_t entryCount = std::size(entries);

// Entries are found by their kind's value, so row i must be kind i.
constexpr bool rowsInKindOrder()
{
    // Only rows that are present get checked. A kind numbered past the last row still compiles,
    // and find() then treats it as unknown.
    for (std::size_t i = 0; i < entryCount; ++i)
        if (static_cast<std::size_t>(entries[i].kind) != i)
            return false;
    return true;
}
static_assert(rowsInKindOrder(), "catalogue rows must be in the order of MatrixGenerator::type");

const Entry* find(MatrixGenerator::type t)
{
    const int i = static_cast<int>(t);
    // With 12 rows the valid values are 0 to 11; a value such as 12 or -1 cast to the enum gives
    // null instead of an index outside the array.
    if (i < 0 || static_cast<std::size_t>(i) >= entryCount)
        return nullptr;
    return &entries[i];
}

} // namespace

bool ElementCatalogue::contains(MatrixGenerator::type t)
{
    return find(t) != nullptr;
}

std::unique_ptr<MatrixGenerator> ElementCatalogue::create(MatrixGenerator::type t)
{
    const Entry* entry = find(t);
    // Two cases end here: a value without a row, and the custom kind, whose row has no create
    // function. So contains() can be true for a kind that create() answers with null.
    if (!entry || !entry->create)
        return nullptr;
    return entry->create();
}

MatrixGenerator* MatrixGenerator::generate(const MatrixGenerator::type& t)
{
    // The message is only for values that are no kind. The custom kind passes this test and comes
    // back as null without output.
    if (!ElementCatalogue::contains(t)) {
        std::cout << "ERROR: Invalid element type in MatrixGenerator::generate()." << std::endl;
        return nullptr;
    }
    // release() hands ownership to the caller, who must delete the element.
    return ElementCatalogue::create(t).release();
}

std::unique_ptr<MatrixGenerator> ElementCatalogue::copy(const MatrixGenerator& e)
{
    const Entry* entry = find(e.getType());
    if (entry && entry->copy) {
        // A null result means the element's class does not match its reported kind; control then
        // falls through to the numerical copy.
        if (Owned same = entry->copy(e))
            return same;
    }
    // The stability map addresses a copied path's elements by the source's
    // positions, so nothing may be dropped. generate() is not const in the
    // element interface; elements live in paths as non-const objects, so
    // casting the constness away to read the matrix is sound.
    MatrixGenerator& source = const_cast<MatrixGenerator&>(e);
    // The matrix is evaluated once, at plane undefined, and brings the distance with it.
    // GaussMatrix has no name field, so the name is set separately.
    Owned numerical(new NumericalMatrix(source.generate(Q::undefined)));
    numerical->setName(e.getName());
    return numerical;
}

std::string ElementCatalogue::displayName(MatrixGenerator::type t)
{
    return MatrixGenerator::getTypeString(t);
}

std::optional<MatrixGenerator::type> ElementCatalogue::kindFromName(const std::string& name)
{
    // The search compares against the same strings that displayName() returns, so a name written
    // from there finds its kind again.
    for (const Entry& entry : entries)
        if (name == MatrixGenerator::getTypeString(entry.kind))
            return entry.kind;
    return std::nullopt;
}

const std::vector<MatrixGenerator::type>& ElementCatalogue::kinds()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid for callers.
    static const std::vector<MatrixGenerator::type> all = [] {
        std::vector<MatrixGenerator::type> v;
        for (const Entry& entry : entries)
            v.push_back(entry.kind);
        return v;
    }();
    return all;
}
