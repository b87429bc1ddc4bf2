// Setups as snapshots of a design: taken from a path, turned back into one,
// and compared bit for bit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

#include "lib/optics/beampath.h"
#include "lib/optics/elementcatalogue.h"
#include "lib/optics/matrixgenerator.h"
#include "lib/design/setup.h"

namespace {

// Compares the stored bytes, so -0.0 differs from 0.0 and a NaN matches itself; the == operator
// would give the opposite answer in both cases.
bool sameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// One element of every kind that can be built, each parameter set to a
// value no new element has (0.37, 1.37, ...), named by its position.
std::unique_ptr<BeamPath> everyKind()
{
    std::unique_ptr<BeamPath> path(new BeamPath());
    path->setConfiguration(BeamPath::ring);
    int i = 0;
    for (MatrixGenerator::type kind : ElementCatalogue::kinds()) {
        // A kind that cannot be built gives a null pointer and is skipped. The counter i moves on
        // only when an element is named, so the names run E0, E1, ... without gaps.
        std::unique_ptr<MatrixGenerator> e = ElementCatalogue::create(kind);
        if (!e)
            continue;
        // getParameter returns null past the last index, which ends the loop. Parameter k gets k +
        // 0.37, so two parameters of one element swapped on the way through a snapshot would show
        // as different values.
        for (int k = 0; double* p = e->getParameter(k); ++k)
            *p = k + 0.37;
        // The name has to be set before the next line, where release() empties e.
        e->setName("E" + std::to_string(i++));
        *path << e.release();
    }
    return path;
}

TEST(SetupSnapshot, APathComesBackWithEveryElementNameAndParameter)
{
    const std::unique_ptr<BeamPath> original = everyKind();
    const ::Setup s = ::Setup::fromPath(*original);
    ASSERT_EQ(s.elements.size(), static_cast<std::size_t>(original->getElements()));
    EXPECT_EQ(s.configuration, BeamPath::ring);

    std::string message;
    const std::unique_ptr<BeamPath> rebuilt = s.toPath(&message);
    // Stops the test when toPath refuses, since everything below dereferences rebuilt.
    ASSERT_TRUE(rebuilt) << message;
    EXPECT_EQ(rebuilt->getConfiguration(), BeamPath::ring);
    ASSERT_EQ(rebuilt->getElements(), original->getElements());
    for (int i = 0; i < original->getElements(); ++i) {
        MatrixGenerator* a = original->getElement(static_cast<unsigned int>(i));
        MatrixGenerator* b = rebuilt->getElement(static_cast<unsigned int>(i));
        SCOPED_TRACE(a->getName());
        EXPECT_EQ(b->getType(), a->getType());
        EXPECT_EQ(b->getName(), a->getName());
        EXPECT_TRUE(sameBits(b->getDistance(), a->getDistance()));
        // Declared outside the loop so that it still holds the number of a's parameters
        // afterwards, when b is checked to have no further one.
        int k = 0;
        for (; a->getParameter(k); ++k) {
            ASSERT_TRUE(b->getParameter(k));
            EXPECT_EQ(b->getParameterName(k), a->getParameterName(k));
            EXPECT_TRUE(sameBits(*b->getParameter(k), *a->getParameter(k)));
        }
        EXPECT_EQ(b->getParameter(k), nullptr);
    }
    // A second snapshot compared as a whole also covers what the loop above does not look at, such
    // as the wavelength.
    EXPECT_EQ(::Setup::fromPath(*rebuilt), s);
}

// What toPath refuses, and that it says which element is at fault.
TEST(SetupSnapshot, APathIsNotBuiltFromElementsThatCannotExist)
{
    // The lambdas below capture nothing, so they convert to plain function pointers; each changes
    // one thing in a fresh copy of the good setup.
    struct Case {
        const char* situation;
        void (*spoil)(::Setup&);
        const char* message;
    };
    const Case cases[] = {
        {"the custom kind", [](::Setup& s) { s.elements[1].kind = MatrixGenerator::custom; },
         "element 1 (Fold): a Custom Element cannot be built"},
        {"a value that is no kind",
         [](::Setup& s) { s.elements[1].kind = static_cast<MatrixGenerator::type>(42); },
         "element 1 (Fold): there is no kind 42"},
        {"a parameter of another kind", [](::Setup& s) { s.elements[1].parameters[0].name = "R"; },
         "element 1 (Fold): unknown parameter \"R\"; a Curved Mirror has f, thetax, thetay"},
        {"a name used twice", [](::Setup& s) { s.elements[2].name = "Fold"; },
         "element 2 (Fold): the name \"Fold\" is already used by another element"},
    };
    ::Setup good;
    // The starting point has to build by itself, as asserted below; otherwise a refusal could come
    // from it instead of from the change under test.
    good.elements = {
        {MatrixGenerator::propagation, "Arm", {{"d", 100}}},
        {MatrixGenerator::curvedMirror, "Fold", {{"f", 75}, {"thetax", 0.1}, {"thetay", 0}}},
        {MatrixGenerator::lens, "Lens1", {}},
    };
    ASSERT_TRUE(good.toPath());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.situation);
        ::Setup s = good;
        c.spoil(s);
        std::string message;
        EXPECT_EQ(s.toPath(&message), nullptr);
        EXPECT_EQ(message, c.message);
        EXPECT_EQ(s.toPath(), nullptr);  // no message wanted: still refused, no crash
    }
}

// Unnamed elements get the window's names: the kind's display name and the
// lowest number that no other element, named or not, carries.
TEST(SetupSnapshot, UnnamedElementsGetTheNamesTheWindowGives)
{
    ::Setup s;
    s.elements = {
        {MatrixGenerator::lens, "", {}},
        {MatrixGenerator::lens, "Lens1", {}},
        {MatrixGenerator::propagation, "", {}},
        {MatrixGenerator::lens, "", {}},
    };
    // Element 0 cannot become Lens1, which element 1 carries further down, so it gets Lens2;
    // element 3 then finds 1 and 2 taken and gets Lens3. Propagations are counted apart and start
    // at 1.
    const std::unique_ptr<BeamPath> path = s.toPath();
    ASSERT_TRUE(path);
    const char* expected[] = {"Lens2", "Lens1", "Propagation1", "Lens3"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(path->getElement(static_cast<unsigned int>(i))->getName(), expected[i]);
    // toPath is const and leaves the names in s empty, so this names them a second way, which has
    // to agree with the names found in the path.
    s.nameUnnamed();
    EXPECT_EQ(::Setup::fromPath(*path).elements[0].name, s.elements[0].name);
    EXPECT_EQ(s.elements[3].name, "Lens3");
}

// Snapshots are equal only when every number has the same bits: an undo
// that turns -0 into 0 changed the design.
TEST(SetupSnapshot, EqualityComparesNumbersBitForBit)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    ::Setup base;
    // The value is exactly 0.0, so -0.0 differs from it in the sign bit alone and 5e-324 is its
    // direct neighbour.
    base.elements = {{MatrixGenerator::propagation, "P", {{"d", 0.0}}}};
    struct Case {
        const char* situation;
        void (*change)(::Setup&);
        bool equal;
    };
    // The base has neither an initial beam nor a diagram, so even a default-constructed one counts
    // as a change.
    const Case cases[] = {
        {"nothing", [](::Setup&) {}, true},
        {"-0 for 0", [](::Setup& s) { s.elements[0].parameters[0].value = -0.0; }, false},
        {"the next double", [](::Setup& s) { s.elements[0].parameters[0].value = 5e-324; }, false},
        {"the wavelength's sign", [](::Setup& s) { s.wavelength = -s.wavelength; }, false},
        {"the description", [](::Setup& s) { s.description = "x"; }, false},
        {"the configuration", [](::Setup& s) { s.configuration = BeamPath::open; }, false},
        {"an initial beam", [](::Setup& s) { s.initialBeam = ::Setup::InitialBeam(); }, false},
        {"a diagram", [](::Setup& s) { s.diagram = ::Setup::Diagram(); }, false},
        {"a name", [](::Setup& s) { s.elements[0].name = "Q"; }, false},
        {"a parameter name", [](::Setup& s) { s.elements[0].parameters[0].name = "e"; }, false},
        {"an element more", [](::Setup& s) { s.elements.push_back(s.elements[0]); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.situation);
        ::Setup s = base;
        c.change(s);
        EXPECT_EQ(s == base, c.equal);
        // Checked beside == so that the two operators cannot drift apart.
        EXPECT_EQ(s != base, !c.equal);
    }
    ::Setup a = base;
    a.elements[0].parameters[0].value = nan;
    ::Setup b = a;
    EXPECT_EQ(a, b);  // a snapshot holding not-a-number equals itself
    // Negating a NaN flips its sign bit: still not-a-number, but with other bits, so the snapshots
    // have to differ.
    b.elements[0].parameters[0].value = -nan;
    EXPECT_NE(a, b);
}

} // namespace
