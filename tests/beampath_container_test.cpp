// The beam path as an owning container: order after edits, lookup, unique
// names, deep copies and element lifetimes. Run under ASan/UBSan too, which
// turns a leaked or twice-destroyed element into a failure.
#include "lib/optics/elementcatalogue.h"
#include "lib/optics/beampath.h"

#include <cmath>
#include <cstring>
#include <string>
#include <typeinfo>
#include <vector>

#include <gtest/gtest.h>

namespace {

// The element leaves its smart pointer through release(), so the caller owns a raw pointer and
// must hand it to a path or delete it. The custom kind must not be asked for: create() gives null
// for it, and setName would then dereference null.
MatrixGenerator* named(MatrixGenerator::type t, const std::string& name)
{
    MatrixGenerator* e = ElementCatalogue::create(t).release();
    e->setName(name);
    return e;
}

// Path of propagation elements named by the letters of 'names'.
void fillNamed(BeamPath& p, const std::string& names)
{
    // One element per letter, so "ABC" gives three elements at positions 0, 1 and 2, and an empty
    // string leaves the path empty.
    for (char n : names)
        p << named(MatrixGenerator::propagation, std::string(1, n));
}

// Joins the names from position 0 upwards, which makes a whole arrangement comparable as one
// string. The result is unambiguous only while the names are single letters, as in the tests that
// use it.
std::string order(const BeamPath& p)
{
    std::string s;
    for (int i = 0; i < p.getElements(); ++i)
        s += p.getElement(static_cast<unsigned int>(i))->getName();
    return s;
}

// An element outside the catalogue that counts its destructions.
class Probe : public MatrixGenerator {
public:
    // Shared by all probes and never reset by the class, so a test that counts destructions has to
    // set it to zero first.
    static int destroyed;
    explicit Probe(const std::string& name) : MatrixGenerator(MatrixGenerator::custom)
    {
        setName(name);
        // Equals the B entry of the matrix below, and is the distance the copy test expects to
        // find again.
        distance = 2;
        scalable = false;
    }
    ~Probe() override { ++destroyed; }
    GaussMatrix generate(double, Q::beamPlane_ plane) override { return generate(plane); }
    // A = 1, B = 2, C = -0.5, D = 0 has determinant 1*0 - 2*(-0.5) = 1. Both overloads return this
    // same matrix whatever the plane or the first argument, so a copy can be checked against fixed
    // numbers.
    GaussMatrix generate(Q::beamPlane_) override { return GaussMatrix(1, 2, -0.5, 0, 2); }
    // Null for every name and index means the probe has no parameters; a loop that walks the
    // indices until null ends at once.
    double* getParameter(const std::string&) override { return nullptr; }
    double* getParameter(const int&) override { return nullptr; }
    std::string getParameterName(const int&) override { return ""; }
    std::string getParameterUnit(const int&) override { return ""; }
};
int Probe::destroyed = 0;

// Exact equality, except that two NaN count as equal, which == would deny. A copy has to reproduce
// the source's matrix entries without even a rounding difference, including entries that are not a
// number.
bool same(double a, double b)
{
    return a == b || (std::isnan(a) && std::isnan(b));
}

} // namespace

TEST(BeamPathContainer, NewPathIsAnEmptyLinearCavity)
{
    BeamPath p;
    EXPECT_EQ(p.getConfiguration(), BeamPath::cavity);
    EXPECT_EQ(p.getElements(), 0);
    // On an empty path position 0 is already past the end, and both kinds of lookup answer with
    // null instead of failing.
    EXPECT_EQ(p.getElement(0u), nullptr);
    EXPECT_EQ(p.getElement(std::string("Lens1")), nullptr);
}

TEST(BeamPathContainer, EditSequencesGiveTheExpectedOrder)
{
    // One edit step. Its position refers to the path as the preceding steps left it, not to the
    // starting arrangement.
    struct Op {
        enum Kind { insert, up, down, remove, take } kind;
        int pos;
    };
    // The field taken collects the names of the elements handed out by take steps, in the order
    // they were taken; it stays empty for the other kinds.
    struct Case {
        const char* what;
        const char* start;
        std::vector<Op> ops;
        const char* expected;
        const char* taken;
    };
    // Positions shift between steps. Moving A to the end of ABCD runs through BACD, BCAD and BCDA,
    // so the steps name positions 0, 1 and 2. Likewise, taking 2 and then 1 from ABC yields C,
    // then B. Out-of-range positions are clamped for insertion but leave the path unchanged for
    // moves, removal and taking.
    const Case cases[] = {
        {"insert at 0 goes first", "ABC", {{Op::insert, 0}}, "XABC", ""},
        {"insert at count appends", "ABC", {{Op::insert, 3}}, "ABCX", ""},
        {"insert in the middle", "ABC", {{Op::insert, 1}}, "AXBC", ""},
        {"insert into an empty path", "", {{Op::insert, 0}}, "X", ""},
        {"insert beyond the end appends", "ABC", {{Op::insert, 99}}, "ABCX", ""},
        {"insert before the start goes first", "ABC", {{Op::insert, -4}}, "XABC", ""},
        {"move up the first: nothing", "ABC", {{Op::up, 0}}, "ABC", ""},
        {"move up the last", "ABC", {{Op::up, 2}}, "ACB", ""},
        {"move down the last: nothing", "ABC", {{Op::down, 2}}, "ABC", ""},
        {"move down the first", "ABC", {{Op::down, 0}}, "BAC", ""},
        {"moves on one element: nothing", "A", {{Op::up, 0}, {Op::down, 0}}, "A", ""},
        {"moves out of range: nothing", "ABC", {{Op::up, 3}, {Op::up, -1}, {Op::down, -1}, {Op::down, 7}}, "ABC", ""},
        {"move an element to the end", "ABCD", {{Op::down, 0}, {Op::down, 1}, {Op::down, 2}}, "BCDA", ""},
        {"remove closes the gap", "ABC", {{Op::remove, 1}}, "AC", ""},
        {"remove everything from the front", "ABC", {{Op::remove, 0}, {Op::remove, 0}, {Op::remove, 0}}, "", ""},
        {"remove out of range: nothing", "ABC", {{Op::remove, 3}, {Op::remove, -1}}, "ABC", ""},
        {"take the middle", "ABC", {{Op::take, 1}}, "AC", "B"},
        {"take the last twice", "ABC", {{Op::take, 2}, {Op::take, 1}}, "A", "CB"},
        {"take out of range: nothing", "ABC", {{Op::take, 3}, {Op::take, -1}}, "ABC", ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        BeamPath p;
        fillNamed(p, k.start);
        std::string taken;
        for (const Op& op : k.ops) {
            switch (op.kind) {
            // The new element belongs to the path from here on, even for positions such as 99 or
            // -4, because insertion still places it at the nearer end.
            case Op::insert: p.insertMatrix(named(MatrixGenerator::lens, "X"), op.pos); break;
            case Op::up: p.moveElementUp(op.pos); break;
            case Op::down: p.moveElementDown(op.pos); break;
            case Op::remove: p.removeMatrix(op.pos); break;
            case Op::take:
                // Taking passes ownership to the caller, so the element is deleted here once its
                // name is noted; removeMatrix needs no such step. An out-of-range position gives
                // null, which adds nothing to the taken names.
                if (MatrixGenerator* e = p.takeMatrix(op.pos)) {
                    taken += e->getName();
                    delete e;
                }
                break;
            }
        }
        EXPECT_EQ(order(p), k.expected);
        EXPECT_EQ(taken, k.taken);
    }
}

TEST(BeamPathContainer, UniqueNamesTakeTheLowestFreeNumber)
{
    // The elements in the path carry the names in present; base is the stem to which the number is
    // added.
    struct Case {
        std::vector<std::string> present;
        const char* base;
        const char* expected;
    };
    // With Lens1 and Lens3 present, 1 is occupied and 2 is the first free number. The ten-name
    // case crosses into two digits, where comparing names as text would place Lens10 before Lens2.
    // In the last case the only name present has another stem, so counting starts at 1.
    const Case cases[] = {
        {{}, "Lens", "Lens1"},
        {{"Lens1", "Lens2"}, "Lens", "Lens3"},
        {{"Lens2"}, "Lens", "Lens1"},
        {{"Lens1", "Lens3"}, "Lens", "Lens2"},                  // a gap is filled again
        {{"Lens"}, "Lens", "Lens1"},                            // never the bare base
        {{"lens1", "Lens 1", "Lens01"}, "Lens", "Lens1"},       // exact, case-sensitive
        {{"Lens1", "Lens2", "Lens3", "Lens4", "Lens5", "Lens6", "Lens7", "Lens8", "Lens9",
          "Lens10"},
         "Lens", "Lens11"},
        {{"Propagation1"}, "Curved End Mirror", "Curved End Mirror1"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.expected);
        BeamPath p;
        for (const std::string& n : k.present)
            p << named(MatrixGenerator::lens, n);
        EXPECT_EQ(p.generateUniqueName(k.base), k.expected);
    }
}

TEST(BeamPathContainer, NamingEachNewElementGivesASequence)
{
    BeamPath p;
    // The names come out as Lens1, Lens2 and Lens3, since each one is set before the next is
    // generated.
    for (int i = 0; i < 3; ++i) {
        MatrixGenerator* e = ElementCatalogue::create(MatrixGenerator::lens).release();
        p << e;  // placed first, named afterwards: its empty name must not matter
        e->setName(p.generateUniqueName(e->getTypeString()));
    }
    // Removing position 1 destroys Lens2, which frees its number and moves Lens3 from position 2
    // to position 1. The two checks below look at these two effects.
    p.removeMatrix(1);
    EXPECT_EQ(p.generateUniqueName("Lens"), "Lens2");
    EXPECT_EQ(p.getElement(std::string("Lens3")), p.getElement(1u));
}

TEST(BeamPathContainer, LookupByNameFindsTheLowestPosition)
{
    // Positions 1 and 2 share a name although their kinds differ, so the search has to stop at the
    // first match from the front. The differently cased "twin" matches neither, and position 3
    // lies just past the end.
    BeamPath p;
    p << named(MatrixGenerator::propagation, "A");
    p << named(MatrixGenerator::lens, "Twin");
    p << named(MatrixGenerator::curvedMirror, "Twin");
    MatrixGenerator* found = p.getElement(std::string("Twin"));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found, p.getElement(1u));
    EXPECT_EQ(p.getElement(std::string("twin")), nullptr);
    EXPECT_EQ(p.getElement(3u), nullptr);
}

TEST(BeamPathContainer, AppendingABareMatrixAddsANumericalElement)
{
    BeamPath p;
    p << named(MatrixGenerator::lens, "L");
    // The determinant is 0.5*1 - 20*(-0.025) = 1. The first four arguments are A to D, and the
    // entries are compared exactly below because they should be stored without any arithmetic.
    p << GaussMatrix(0.5, 20, -0.025, 1, 20);
    ASSERT_EQ(p.getElements(), 2);
    MatrixGenerator* e = p.getElement(1u);
    EXPECT_EQ(e->getType(), MatrixGenerator::numerical);
    const GaussMatrix m = e->generate(Q::x);
    EXPECT_EQ(m.A, 0.5);
    EXPECT_EQ(m.B, 20.0);
    EXPECT_EQ(m.C, -0.025);
    EXPECT_EQ(m.D, 1.0);
    EXPECT_EQ(e->getDistance(), 20.0);
}

// A copy holds elements of the same classes, names and parameters, in the
// same positions: the stability map addresses the copy by the source's
// positions. Every kind of the catalogue is present.
TEST(BeamPathCopy, EveryKindIsCopiedAsItselfWithItsParameters)
{
    // The configuration is part of what a copy must carry over, so the whole comparison is
    // repeated for each of the three.
    for (BeamPath::configuration c : {BeamPath::open, BeamPath::cavity, BeamPath::ring}) {
        SCOPED_TRACE(c);
        BeamPath source;
        source.setConfiguration(c);
        // The eleven type values include one without a class, which leaves ten elements. A
        // parameter's value depends on both its index and its kind: kind 3, index 1 gets 0.5 +
        // 0.125 + 0.03 = 0.655, so mixed-up parameters show as differing numbers.
        for (int t = 0; t <= 10; ++t) {
            MatrixGenerator* e = ElementCatalogue::create(static_cast<MatrixGenerator::type>(t)).release();
            if (!e)
                continue;  // the custom kind has no class
            // The path owns the element from here, but e still points to it, so the name and the
            // parameters can be set afterwards.
            source << e;
            e->setName(source.generateUniqueName(e->getTypeString()));
            // Distinct, harmless values: indices near 1, angles below 1 rad,
            // the Brewster plate's plane of incidence y.
            for (int j = 0; double* v = e->getParameter(j); ++j)
                *v = 0.5 + 0.125 * j + 0.01 * t;
        }
        // A fatal check, because the comparison below dereferences positions 0 to 9 without
        // testing for null.
        ASSERT_EQ(source.getElements(), 10);

        BeamPath copy(source);
        EXPECT_EQ(copy.getConfiguration(), c);
        ASSERT_EQ(copy.getElements(), source.getElements());
        for (unsigned int i = 0; i < 10; ++i) {
            MatrixGenerator* s = source.getElement(i);
            MatrixGenerator* d = copy.getElement(i);
            SCOPED_TRACE(s->getName());
            ASSERT_NE(s, d);
            // Dereferencing makes typeid report the class of the actual object. The type value
            // alone would also match if a copy had the right kind but another class.
            EXPECT_EQ(typeid(*d), typeid(*s));
            EXPECT_EQ(d->getType(), s->getType());
            EXPECT_EQ(d->getName(), s->getName());
            EXPECT_EQ(d->getDistance(), s->getDistance());
            EXPECT_EQ(d->isScalable(), s->isScalable());
            for (int j = 0; s->getParameter(j); ++j) {
                ASSERT_NE(d->getParameter(j), nullptr);
                // Different addresses with equal values show that the copy has its own storage; a
                // shared parameter would let an edit of one path change the other.
                EXPECT_NE(d->getParameter(j), s->getParameter(j));
                EXPECT_EQ(*d->getParameter(j), *s->getParameter(j)) << s->getParameterName(j);
            }
            // Both planes are needed, since an astigmatic element can agree in one and differ in
            // the other.
            for (Q::beamPlane_ plane : {Q::x, Q::y}) {
                const GaussMatrix ms = s->generate(plane);
                const GaussMatrix md = d->generate(plane);
                EXPECT_TRUE(same(md.A, ms.A) && same(md.B, ms.B) && same(md.C, ms.C) &&
                            same(md.D, ms.D) && same(md.indexRatio, ms.indexRatio));
            }
        }
    }
}

TEST(BeamPathCopy, BrewsterPlateKeepsItsAstigmatism)
{
    BeamPath source;
    MatrixGenerator* plate = named(MatrixGenerator::brewsterWindow, "Plate");
    *plate->getParameter(std::string("Index")) = 1.5;
    *plate->getParameter(std::string("Plane")) = 1;
    *plate->getParameter(std::string("Thickness")) = 10;
    source << named(MatrixGenerator::flatEndMirror, "M1");
    source << plate;
    source << named(MatrixGenerator::flatEndMirror, "M2");

    const BeamPath copy(source);
    ASSERT_EQ(copy.getElements(), 3);
    MatrixGenerator* c = copy.getElement(1u);
    EXPECT_EQ(c->getType(), MatrixGenerator::brewsterWindow);
    // Plane of incidence y: sqrt(3.25)*10/2.25 = 8.01234 mm in y, /5.0625 in x.
    EXPECT_NEAR(c->generate(Q::y).B, 8.01234, 1e-5);
    EXPECT_NEAR(c->generate(Q::x).B, 3.56104, 1e-5);
    // The path still has the default cavity configuration, and 20 is twice the plate's thickness
    // of 10; the end mirrors add no length.
    EXPECT_DOUBLE_EQ(copy.getPathLength(), 20.0);
}

TEST(BeamPathCopy, CopyAndSourceAreIndependent)
{
    // Allocated on the heap so that it can be destroyed while the copy is still in use.
    BeamPath* source = new BeamPath;
    source->setConfiguration(BeamPath::open);
    *source << named(MatrixGenerator::propagation, "P");
    *source->getElement(0u)->getParameter(std::string("d")) = 100;

    BeamPath copy(*source);
    *copy.getElement(0u)->getParameter(std::string("d")) = 40;
    copy.setConfiguration(BeamPath::ring);
    copy << named(MatrixGenerator::lens, "L");
    *copy.getElement(1u)->getParameter(std::string("f")) = 50;
    // The copy has by now been given another distance, configuration and an additional element;
    // none of this may reach the source.
    EXPECT_EQ(source->getElement(0u)->getDistance(), 100.0);
    EXPECT_EQ(source->getElements(), 1);
    EXPECT_EQ(source->getConfiguration(), BeamPath::open);

    delete source;  // the copy's elements must outlive the source's
    EXPECT_EQ(copy.getElement(0u)->getDistance(), 40.0);
    // Lens after 40 mm: B = 40, D = 1 - 40/50.
    EXPECT_EQ(copy.systemMatrix(Q::x).B, 40.0);
    // 40/50 is not exact in binary, so 1 - 0.8 comes out about 5.6e-17 away from 0.2. This is why
    // D gets a tolerance while B is compared exactly.
    EXPECT_NEAR(copy.systemMatrix(Q::x).D, 0.2, 1e-15);
}

TEST(BeamPathCopy, ElementOfUnknownClassKeepsItsPositionMatrixAndName)
{
    BeamPath source;
    source << named(MatrixGenerator::propagation, "P");
    // Placed between two catalogue elements on purpose: if copying dropped it, the lens would
    // slide from position 2 to position 1 and the later position checks would fail.
    source << new Probe("Foreign");
    source << named(MatrixGenerator::lens, "L");
    const BeamPath copy(source);
    ASSERT_EQ(copy.getElements(), 3);
    MatrixGenerator* c = copy.getElement(1u);
    EXPECT_EQ(c->getName(), "Foreign");
    EXPECT_EQ(c->getDistance(), 2.0);
    const GaussMatrix m = c->generate(Q::x);
    EXPECT_EQ(m.B, 2.0);
    EXPECT_EQ(m.C, -0.5);
    EXPECT_EQ(copy.getElement(2u)->getName(), "L");
}

// Every element is destroyed exactly once, as its own class: by removeMatrix,
// by the path's destruction, or (after takeMatrix) by the new owner.
TEST(BeamPathOwnership, EachElementIsDestroyedExactlyOnce)
{
    // The counter keeps its value between tests in the same process, so it starts from zero here.
    Probe::destroyed = 0;
    // Declared outside the block so that the taken element can be examined and deleted after the
    // path has been destroyed.
    MatrixGenerator* taken = nullptr;
    {
        BeamPath p;
        for (const char* n : {"a", "b", "c", "d"})
            p << new Probe(n);
        p.removeMatrix(0);
        EXPECT_EQ(Probe::destroyed, 1);
        // With "a" gone, position 0 holds "b". Taking it must leave the counter at 1, because the
        // element changes owner without being destroyed.
        taken = p.takeMatrix(0);
        EXPECT_EQ(Probe::destroyed, 1);
        EXPECT_EQ(order(p), "cd");
    }
    // The end of the block destroys the two elements still held, "c" and "d": 1 + 2 = 3. Deleting
    // the taken "b" then brings the count to 4, one for each probe.
    EXPECT_EQ(Probe::destroyed, 3);
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(taken->getName(), "b");  // intact after the path is gone
    delete taken;
    EXPECT_EQ(Probe::destroyed, 4);
}

TEST(BeamPathOwnership, NullAndAlreadyHeldElementsAreIgnored)
{
    Probe::destroyed = 0;
    {
        BeamPath p;
        Probe* e = new Probe("once");
        p << e;
        p << e;                 // holding it twice would destroy it twice
        // Both ways of adding must recognise an element that is already held, and likewise null,
        // so each is tried with both.
        p.insertMatrix(e, 0);
        p << static_cast<MatrixGenerator*>(nullptr);
        p.insertMatrix(nullptr, 0);
        EXPECT_EQ(p.getElements(), 1);
    }
    // The block's end destroys the path and its single element; a second entry for the same
    // pointer would have destroyed it again.
    EXPECT_EQ(Probe::destroyed, 1);
}
