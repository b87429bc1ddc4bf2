// The element catalogue and the parameter protocol shared by every kind.
#include <cmath>
#include <cstddef>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "lib/optics/elementcatalogue.h"
#include "lib/optics/gaussmatrix.h"
#include "lib/optics/matrices/numericalmatrix.h"
#include "lib/optics/matrixgenerator.h"
#include "lib/optics/q.h"

namespace {

using Kind = MatrixGenerator::type;
using Element = std::unique_ptr<MatrixGenerator>;

// Forwards to the catalogue's factory and hands the caller ownership. The result is null for a
// kind without a class, such as custom, so code that dereferences it must either check first or
// pass a kind known to be built.
Element make(Kind k)
{
    return ElementCatalogue::create(k);
}

// Compares with exact equality, not a tolerance, because a copy is expected to run the same
// arithmetic on the same stored values. The checks are non-fatal, so one call reports each field
// that differs. A NaN in either matrix fails, since NaN never equals itself.
void expectSameMatrix(const GaussMatrix& a, const GaussMatrix& b)
{
    EXPECT_EQ(a.A, b.A);
    EXPECT_EQ(a.B, b.B);
    EXPECT_EQ(a.C, b.C);
    EXPECT_EQ(a.D, b.D);
    EXPECT_EQ(a.distance, b.distance);
    EXPECT_EQ(a.indexRatio, b.indexRatio);
}

// Eleven kinds, one fewer than the catalogue table: custom is left out because the factory gives
// null for it and the copy test dereferences each element without a check. A newly built kind has
// to be added here by hand to be covered by that test.
const Kind allKinds[] = {
    MatrixGenerator::propagation, MatrixGenerator::flatInterface,
    MatrixGenerator::curvedInterface, MatrixGenerator::lens,
    MatrixGenerator::numerical, MatrixGenerator::flatEndMirror,
    MatrixGenerator::curvedEndMirror, MatrixGenerator::curvedMirror,
    MatrixGenerator::duct, MatrixGenerator::brewsterWindow, MatrixGenerator::thermalLens};

// ---------------------------------------------------------------------------
// Catalogue: display strings in list order, flags, factory.

struct CatalogueRow {
    // Held as a plain integer and cast where it is used, so the table pins the numeric values of
    // the enum as well as their order.
    int kind;
    const char* display;
    // False means the factory must return null. The two flags after it are then not compared with
    // anything.
    bool implemented;
    // True for the three kinds whose length along the path is itself a parameter: propagation,
    // duct and Brewster plate.
    bool scalable;
    bool endMirror;
};

// Row i holds kind i. The listing tests below use the row position as the kind number, so a new
// kind goes at the end and rows must not be reordered.
const CatalogueRow catalogue[] = {
    {0, "Propagation", true, true, false},
    {1, "Flat Interface", true, false, false},
    {2, "Curved Interface", true, false, false},
    {3, "Lens", true, false, false},
    {4, "Custom Element", false, false, false},
    {5, "Numerical ABCD Element", true, false, false},
    {6, "Flat End Mirror", true, false, true},
    {7, "Curved End Mirror", true, false, true},
    {8, "Curved Mirror", true, false, false},
    {9, "Duct", true, true, false},
    {10, "Brewster Plate", true, true, false},
    {11, "Thermal Lens", true, false, false},
};

TEST(ElementCatalogue, DisplayStringsFlagsAndFactoryPerKind)
{
    for (const CatalogueRow& row : catalogue) {
        SCOPED_TRACE(row.display);
        const Kind k = static_cast<Kind>(row.kind);
        EXPECT_EQ(MatrixGenerator::getTypeString(k), row.display);

        // The capture surrounds the factory call alone, so anything the factory prints shows up as
        // a non-empty string. Each capture has to be read back before the next one starts.
        testing::internal::CaptureStdout();
        Element e = make(k);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        if (!row.implemented) {
            EXPECT_EQ(e, nullptr);
            // For custom there is no element to ask, so the flag checks below would dereference
            // null.
            continue;
        }
        // Fatal on purpose: the lines after it dereference the pointer.
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->getType(), k);
        EXPECT_EQ(e->getTypeString(), row.display);
        EXPECT_EQ(e->getName(), "");
        EXPECT_EQ(e->getDistance(), 0.0);
        EXPECT_EQ(e->isScalable(), row.scalable);
        EXPECT_EQ(e->isEndMirror(), row.endMirror);
    }
}

// Walks upwards from 0 and stops at the first "Unknown Element", which comes at 12. A gap in the
// numbering would cut the list short and fail the size check.
TEST(ElementCatalogue, ListingByProbingStopsAfterTwelveKinds)
{
    // A user interface lists kinds until the first unknown one.
    std::vector<std::string> listed;
    // The upper bound keeps the loop finite should the unknown marker never come back.
    for (int i = 0; i <= 999; ++i) {
        const std::string s = MatrixGenerator::getTypeString(static_cast<Kind>(i));
        if (s == "Unknown Element")
            break;
        listed.push_back(s);
    }
    // Must be fatal, because the loop below indexes the table with positions taken from the list.
    ASSERT_EQ(listed.size(), std::size(catalogue));
    for (std::size_t i = 0; i < listed.size(); ++i)
        EXPECT_EQ(listed[i], catalogue[i].display);
}

TEST(ElementCatalogue, KindsOutsideTheCatalogue)
{
    // 12 is the first number past the end of the table; the others cover a negative value, one far
    // beyond the end and the smallest int.
    for (int k : {12, -1, 999, std::numeric_limits<int>::min()}) {
        SCOPED_TRACE(k);
        EXPECT_EQ(MatrixGenerator::getTypeString(static_cast<Kind>(k)), "Unknown Element");
        // The catalogue's own factory is silent; the element protocol's
        // reports the inconsistency on standard output.
        testing::internal::CaptureStdout();
        Element e = make(static_cast<Kind>(k));
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(e, nullptr);
        testing::internal::CaptureStdout();
        // This factory returns a raw pointer, which the smart pointer takes over at once, so an
        // element returned by mistake would still be freed.
        Element g(MatrixGenerator::generate(static_cast<Kind>(k)));
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  "ERROR: Invalid element type in MatrixGenerator::generate().\n");
        EXPECT_EQ(g, nullptr);
    }
}

// Front ends store a kind as its display name and read it back by it.
TEST(ElementCatalogue, KindsInListOrderAndBackFromTheirNames)
{
    const std::vector<Kind>& kinds = ElementCatalogue::kinds();
    ASSERT_EQ(kinds.size(), std::size(catalogue));
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        SCOPED_TRACE(catalogue[i].display);
        // Position, enum value and table row must agree, so the list returned by kinds() has to
        // stay in numeric order.
        EXPECT_EQ(kinds[i], catalogue[i].kind);
        EXPECT_EQ(ElementCatalogue::kindFromName(catalogue[i].display), std::optional<Kind>(kinds[i]));
    }
    // Matching is exact in case and whitespace. The text shown for unknown kinds must not turn
    // into a kind on the way back, and "Brewster Window" fails because the display name is
    // "Brewster Plate" although the enumerator is brewsterWindow.
    for (const char* name : {"Unknown Element", "lens", "Lens ", " Lens", "LENS", "Lens\n",
                             "Brewster Window", ""})
        EXPECT_EQ(ElementCatalogue::kindFromName(name), std::nullopt) << "'" << name << "'";
}

// Unlike the factory, the catalogue answers kinds without a class quietly.
TEST(ElementCatalogue, CreateGivesNullWithoutAnyOutput)
{
    // Two different situations with one answer: custom is listed in the catalogue but has no
    // class, while 12 and -1 are not listed at all.
    for (int k : {static_cast<int>(MatrixGenerator::custom), 12, -1}) {
        SCOPED_TRACE(k);
        testing::internal::CaptureStdout();
        EXPECT_EQ(ElementCatalogue::create(static_cast<Kind>(k)), nullptr);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    }
}

// The first non-empty name sticks: after "" the name can still be set, after "Lens 1" a call with
// "Lens 2" has no effect. Code that wants to rename an element cannot do it through setName.
TEST(ElementCatalogue, FirstNameIsKeptForLife)
{
    Element e = make(MatrixGenerator::lens);
    e->setName("");
    EXPECT_EQ(e->getName(), "");  // an empty name does not count as a name
    e->setName("Lens 1");
    EXPECT_EQ(e->getName(), "Lens 1");
    e->setName("Lens 2");
    EXPECT_EQ(e->getName(), "Lens 1");
}

// ---------------------------------------------------------------------------
// Parameter protocol: indices, names, units, defaults for every kind.

struct Param {
    const char* name;
    const char* unit;
    double defaultValue;
};

// The position of an entry in the list is the index the element must answer to, so order matters
// here as much as spelling.
struct ParamRow {
    Kind kind;
    std::vector<Param> params;
};

// Built on the first call and kept for the rest of the run, so the returned reference and the rows
// reached through it stay valid. Custom has no row, and the flat end mirror has an empty one
// because it takes no parameters.
const std::vector<ParamRow>& parameterTable()
{
    static const std::vector<ParamRow> table = {
        {MatrixGenerator::propagation, {{"d", "mm", 0}}},
        {MatrixGenerator::flatInterface, {{"nIn", "", 1}, {"nOut", "", 1}}},
        {MatrixGenerator::curvedInterface,
         {{"nIn", "", 1}, {"nOut", "", 1}, {"R", "mm", 10},
          {"ThetaX", "rad", 0}, {"ThetaY", "rad", 0}}},
        {MatrixGenerator::lens, {{"f", "mm", 0}}},
        {MatrixGenerator::numerical,
         {{"A", "", 0}, {"B", "mm", 0}, {"C", "1/mm", 0}, {"D", "", 0}}},
        {MatrixGenerator::flatEndMirror, {}},
        {MatrixGenerator::curvedEndMirror, {{"ROC", "mm", 0}}},
        {MatrixGenerator::curvedMirror,
         {{"f", "mm", 0}, {"thetax", "rad", 0}, {"thetay", "rad", 0}}},
        {MatrixGenerator::duct, {{"distance", "mm", 0}, {"n0", "", 1}, {"n2", "", 1}}},
        {MatrixGenerator::brewsterWindow,
         {{"Index", "", 1}, {"Plane", "0:X, 1:Y", 0}, {"Thickness", "mm", 0}}},
        {MatrixGenerator::thermalLens, {{"Px", "1/m", 0}, {"Py", "1/m", 0}}},
    };
    return table;
}

TEST(ElementParameters, NamesUnitsDefaultsAndEndOfList)
{
    for (const ParamRow& row : parameterTable()) {
        SCOPED_TRACE(MatrixGenerator::getTypeString(row.kind));
        Element e = make(row.kind);
        ASSERT_NE(e, nullptr);
        const int n = static_cast<int>(row.params.size());
        for (int i = 0; i < n; ++i) {
            SCOPED_TRACE(row.params[i].name);
            double* p = e->getParameter(i);
            ASSERT_NE(p, nullptr);
            // The element is fresh for each row and nothing has been written to it, so this reads
            // the constructor's value.
            EXPECT_EQ(*p, row.params[i].defaultValue);
            EXPECT_EQ(e->getParameterName(i), row.params[i].name);
            EXPECT_EQ(e->getParameterUnit(i), row.params[i].unit);
            // Lookup by name and by index must reach the same storage; otherwise a value written
            // by one route would be missed by the other.
            EXPECT_EQ(e->getParameter(std::string(row.params[i].name)), p);
            // Pointers are stable and distinct within one element.
            EXPECT_EQ(e->getParameter(i), p);
            // Comparing with the earlier indices is enough, as each pair is then met once. Two
            // names sharing one address would overwrite each other.
            for (int j = 0; j < i; ++j)
                EXPECT_NE(e->getParameter(j), p);
        }
        // The null at index n is what ends loops of the form "until getParameter(i) is null", used
        // in the copy test. The fixed 5 is past the end for every row, the longest list being the
        // five of the curved interface.
        for (int i : {n, n + 1, 5, -1, std::numeric_limits<int>::min()}) {
            EXPECT_EQ(e->getParameter(i), nullptr) << i;
            EXPECT_EQ(e->getParameterName(i), "") << i;
            EXPECT_EQ(e->getParameterUnit(i), "") << i;
        }
    }
}

TEST(ElementParameters, NameLookupIsExact)
{
    struct Miss {
        Kind kind;
        const char* name;
    };
    // Several entries are correct names of another kind: "distance" belongs to the duct and "d" to
    // propagation, while "ThetaX" belongs to the curved interface and "thetax" to the curved
    // mirror. The rest differ by case, whitespace or length.
    const Miss misses[] = {
        {MatrixGenerator::propagation, "D"},
        {MatrixGenerator::propagation, "distance"},
        {MatrixGenerator::propagation, " d"},
        {MatrixGenerator::propagation, ""},
        {MatrixGenerator::lens, "F"},
        {MatrixGenerator::curvedMirror, "ThetaX"},
        {MatrixGenerator::curvedMirror, "thetaY"},
        {MatrixGenerator::curvedInterface, "thetax"},
        {MatrixGenerator::curvedInterface, "r"},
        {MatrixGenerator::curvedInterface, "nin"},
        {MatrixGenerator::curvedEndMirror, "roc"},
        {MatrixGenerator::duct, "d"},
        {MatrixGenerator::brewsterWindow, "index"},
        {MatrixGenerator::brewsterWindow, "Thickness "},
        {MatrixGenerator::numerical, "a"},
        {MatrixGenerator::flatEndMirror, "f"},
        {MatrixGenerator::flatInterface, "nIn\n"},
        {MatrixGenerator::thermalLens, "px"},
        {MatrixGenerator::thermalLens, "P"},
    };
    for (const Miss& m : misses) {
        Element e = make(m.kind);
        EXPECT_EQ(e->getParameter(std::string(m.name)), nullptr)
            << e->getTypeString() << " '" << m.name << "'";
    }
}

// The parameters named "d", "distance" and "Thickness" are the element's
// length along the path.
TEST(ElementParameters, LengthParametersAreTheBaseDistance)
{
    struct Row {
        Kind kind;
        const char* name;
    };
    for (const Row& r : {Row{MatrixGenerator::propagation, "d"},
                         Row{MatrixGenerator::duct, "distance"},
                         Row{MatrixGenerator::brewsterWindow, "Thickness"}}) {
        Element e = make(r.kind);
        *e->getParameter(std::string(r.name)) = 12.5;
        // Checked in both directions: a write through the pointer reaches getDistance() and the
        // matrix, and setDistance() below changes what the pointer reads. Both values are exact in
        // binary, so plain equality works.
        EXPECT_EQ(e->getDistance(), 12.5) << r.name;
        EXPECT_EQ(e->generate(Q::x).distance, 12.5) << r.name;
        e->setDistance(3.0);
        EXPECT_EQ(*e->getParameter(std::string(r.name)), 3.0) << r.name;
    }
}

// Values written through the pointers are what the next generate() uses.
struct WriteCase {
    // One case: the values to write, the plane to ask for, and the six matrix fields expected.
    // Parameters not listed in the writes keep their defaults, so "air into glass" relies on nIn
    // being 1.
    const char* situation;
    Kind kind;
    std::vector<std::pair<const char*, double>> writes;
    Q::beamPlane_ plane;
    double A, B, C, D, distance, indexRatio;
};

TEST(ElementParameters, WritingThroughPointerChangesNextMatrix)
{
    // Absolute tolerance, needed because the expected numbers may be reached by different
    // arithmetic from that in generate().
    const double tol = 1e-12;
    // Worked numbers: thermal powers are per metre and the matrix per millimetre, so 4 gives C =
    // -4/1000 = -0.004 and -2.5 gives +0.0025. ROC 200 means f = 100 and C = -1/100. The duct has
    // sqrt(n2/n0) = sqrt(0.01) = 0.1 per mm, so 10 mm is an angle of 1 rad, with B = sin(1)/0.1
    // and C = -0.1 sin(1). At a flat interface D is nIn/nOut and indexRatio its inverse.
    const WriteCase cases[] = {
        {"free space of 50 mm", MatrixGenerator::propagation, {{"d", 50}}, Q::x,
         1, 50, 0, 1, 50, 1},
        {"lens f = 250 mm", MatrixGenerator::lens, {{"f", 250}}, Q::y,
         1, 0, -0.004, 1, 0, 1},
        // 4 dioptres is f = 250 mm; each plane takes its own power.
        {"thermal lens, 4 D in x", MatrixGenerator::thermalLens, {{"Px", 4}, {"Py", -2.5}}, Q::x,
         1, 0, -0.004, 1, 0, 1},
        {"thermal lens, -2.5 D in y diverges", MatrixGenerator::thermalLens, {{"Px", 4}, {"Py", -2.5}},
         Q::y, 1, 0, 0.0025, 1, 0, 1},
        {"mirror f = 100 mm, untilted", MatrixGenerator::curvedMirror, {{"f", 100}}, Q::x,
         1, 0, -0.01, 1, 0, 1},
        {"end mirror ROC 200 mm: f = ROC/2", MatrixGenerator::curvedEndMirror, {{"ROC", 200}},
         Q::x, 1, 0, -0.01, 1, 0, 1},
        {"air into glass, flat", MatrixGenerator::flatInterface, {{"nOut", 1.5}}, Q::y,
         1, 0, 0, 1 / 1.5, 0, 1.5},
        {"glass into air, flat", MatrixGenerator::flatInterface, {{"nIn", 1.5}}, Q::x,
         1, 0, 0, 1.5, 0, 1 / 1.5},
        {"numerical matrix typed in", MatrixGenerator::numerical,
         {{"A", 1}, {"B", 2}, {"C", 3}, {"D", 4}}, Q::undefined, 1, 2, 3, 4, 0, 1},
        {"Brewster plate n = 1, t = 10: both planes sqrt(2)*t", MatrixGenerator::brewsterWindow,
         {{"Thickness", 10}}, Q::y, 1, 10 * std::sqrt(2.0), 0, 1, 10, 1},
        {"duct n0 = 1, n2 = 0.01, 10 mm", MatrixGenerator::duct,
         {{"distance", 10}, {"n2", 0.01}}, Q::x,
         std::cos(1.0), std::sin(1.0) / 0.1, -0.1 * std::sin(1.0), std::cos(1.0), 10, 1},
    };
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.situation);
        Element e = make(c.kind);
        for (const auto& w : c.writes) {
            double* p = e->getParameter(std::string(w.first));
            ASSERT_NE(p, nullptr) << w.first;
            *p = w.second;
        }
        // Generated after the last write, since the matrix is returned as a value and would not
        // follow later changes to the parameters.
        const GaussMatrix m = e->generate(c.plane);
        EXPECT_NEAR(m.A, c.A, tol);
        EXPECT_NEAR(m.B, c.B, tol);
        EXPECT_NEAR(m.C, c.C, tol);
        EXPECT_NEAR(m.D, c.D, tol);
        EXPECT_NEAR(m.distance, c.distance, tol);
        EXPECT_NEAR(m.indexRatio, c.indexRatio, tol);
    }
}

// ---------------------------------------------------------------------------
// Copies: same name, length and parameters, but independent storage.

TEST(ElementCopy, CopyCarriesEverythingAndIsIndependent)
{
    for (Kind k : allKinds) {
        SCOPED_TRACE(MatrixGenerator::getTypeString(k));
        Element original = make(k);
        original->setName("E7");
        // Distinct, harmless values (no zero radii or indices).
        for (int i = 0; original->getParameter(i) != nullptr; ++i)
            *original->getParameter(i) = 0.25 + 0.125 * i;
        // Skipped for scalable kinds, where the length is a parameter already set by the loop
        // above and this call would overwrite it.
        if (!original->isScalable())
            original->setDistance(4.0);  // a length that no parameter exposes

        Element copy = ElementCatalogue::copy(*original);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->getType(), k);
        EXPECT_EQ(copy->getName(), "E7");
        EXPECT_EQ(copy->getDistance(), original->getDistance());
        EXPECT_EQ(copy->isScalable(), original->isScalable());
        for (int i = 0; original->getParameter(i) != nullptr; ++i) {
            ASSERT_NE(copy->getParameter(i), nullptr);
            // Different addresses with equal values: the copy must point into its own storage, not
            // into that of the original.
            EXPECT_NE(copy->getParameter(i), original->getParameter(i));
            EXPECT_EQ(*copy->getParameter(i), *original->getParameter(i));
        }
        // Both planes are compared because they can differ: the thermal lens here has Px = 0.25
        // and Py = 0.375, so a copy that mixed them up would pass a check of a single swapped
        // value but not this one.
        for (Q::beamPlane_ plane : {Q::x, Q::y})
            expectSameMatrix(copy->generate(plane), original->generate(plane));

        // Editing the original leaves the copy alone, and the copy keeps its
        // name after the original is gone.
        if (double* p = original->getParameter(0)) {
            // Remembered before the original is changed. The flat end mirror has no parameter 0,
            // so the whole block is skipped for it.
            const double before = *copy->getParameter(0);
            *p = 99.0;
            EXPECT_EQ(*copy->getParameter(0), before);
        }
        original.reset();
        EXPECT_EQ(copy->getName(), "E7");
        // The copied name counts as the first one, so the rule that a name is kept for life also
        // holds for the copy.
        copy->setName("other");
        EXPECT_EQ(copy->getName(), "E7");
    }
}

// A class the catalogue does not know that reports the kind of a lens.
class LensLookalike : public MatrixGenerator {
public:
    // Passing the lens kind to the base class makes getType() answer lens although the object is
    // not of the lens class. That mismatch is what the copy test below needs.
    LensLookalike() : MatrixGenerator(MatrixGenerator::lens)
    {
        setName("Lookalike");
        distance = 3.0;
    }
    GaussMatrix generate(double, Q::beamPlane_ plane) override { return generate(plane); }
    // A fixed matrix, the same for both planes. Its last argument repeats the distance set in the
    // constructor, so the length agrees whether it is read from the element or from the matrix.
    GaussMatrix generate(Q::beamPlane_) override { return GaussMatrix(0.5, 3.0, -0.2, 1.8, 3.0); }
    double* getParameter(const std::string&) override { return nullptr; }
    // Null at index 0 already, so a loop over the parameters ends at once and the matrix is the
    // sole way to learn what this element does.
    double* getParameter(const int&) override { return nullptr; }
    std::string getParameterName(const int&) override { return ""; }
    std::string getParameterUnit(const int&) override { return ""; }
};

// Copying it as a lens would read storage it does not have; it is kept as
// a numerical element with its matrix, length and name instead.
TEST(ElementCopy, ForeignClassOfAListedKindBecomesNumerical)
{
    LensLookalike e;
    Element copy = ElementCatalogue::copy(e);
    ASSERT_NE(copy, nullptr);
    // The type changes on purpose: a copy cannot rely on getType() alone to decide which class it
    // is dealing with.
    EXPECT_EQ(copy->getType(), MatrixGenerator::numerical);
    EXPECT_EQ(copy->getName(), "Lookalike");
    EXPECT_EQ(copy->getDistance(), 3.0);
    expectSameMatrix(copy->generate(Q::x), e.generate(Q::x));
}

// A path appends a bare matrix as a numerical element built from it.
TEST(ElementCopy, NumericalElementFromBareMatrix)
{
    GaussMatrix m(0.5, 20.0, -0.03, 0.8, 7.0);
    NumericalMatrix n(m);
    EXPECT_EQ(n.getType(), MatrixGenerator::numerical);
    EXPECT_FALSE(n.isScalable());
    // The length comes from the fifth value of the matrix. None of the four parameters A to D
    // exposes it, which is why the element has a length yet is not scalable.
    EXPECT_EQ(n.getDistance(), 7.0);
    expectSameMatrix(n.generate(Q::x), m);
    // Copying the element must carry that hidden length too; the comparison covers distance and is
    // made in the other plane, as the same matrix applies to both.
    NumericalMatrix c(n);
    expectSameMatrix(c.generate(Q::y), m);
}

} // namespace
