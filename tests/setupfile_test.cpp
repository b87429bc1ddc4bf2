// Setup files: the text written, what reads back (bit for bit, and into the
// same analysis), what is refused and with which words, and saving that
// never loses the file it replaces.
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <dirent.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "lib/analysis/beamanalysis.h"
#include "lib/optics/beampath.h"
#include "lib/optics/matrixgenerator.h"
#include "lib/optics/q.h"
#include "lib/design/setup.h"
#include "lib/design/setupfile.h"
#include "tests/testsupport.h"

namespace {

using testsupport::slurp;

// An infinite radius of curvature stands for a flat wavefront in the beams below. JSON has no
// number for either constant, so the files carry them as quoted texts.
const double inf = std::numeric_limits<double>::infinity();
const double nan = std::numeric_limits<double>::quiet_NaN();

// Equality by bytes: it tells -0.0 from 0.0 and lets a NaN match itself, both of which a
// comparison with == would miss.
bool sameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The folded cavity of the format's example, with a Brewster plate and a
// numerical element, and every optional part filled.
::Setup foldedCavity()
{
    ::Setup s;
    s.description = "Folded cavity with a Brewster plate";
    s.configuration = BeamPath::cavity;
    s.wavelength = 1.064;
    // Each plane is given as w first, then R: x has w = 0.5 mm and a flat wavefront, y has w =
    // 0.25 mm and R = -300 mm.
    s.initialBeam = ::Setup::InitialBeam{{0.5, inf}, {0.25, -300}};
    // Elements with an empty parameter list take the defaults when the path is built. The value
    // -1.0 / 3000 has no finite decimal form, so its bits come back only if enough digits are
    // written.
    s.elements = {
        {MatrixGenerator::flatEndMirror, "Flat End Mirror1", {}},
        {MatrixGenerator::propagation, "Propagation1", {{"d", 100}}},
        {MatrixGenerator::curvedMirror, "Fold", {{"f", 75}, {"thetax", 0.1}, {"thetay", 0}}},
        {MatrixGenerator::propagation, "Propagation2", {{"d", 60}}},
        {MatrixGenerator::brewsterWindow, "Crystal", {}},
        {MatrixGenerator::propagation, "Propagation3", {{"d", 40.3}}},
        {MatrixGenerator::numerical, "Thermal lens", {{"A", 1}, {"B", 0}, {"C", -1.0 / 3000}, {"D", 1}}},
        {MatrixGenerator::curvedEndMirror, "Output coupler", {{"ROC", 200}}},
    };
    // The plate's parameters as a new plate has them, then changed: the
    // setup must carry every one in the element's order.
    std::unique_ptr<BeamPath> defaults = s.toPath();
    ::Setup full = ::Setup::fromPath(*defaults);
    // The index is valid for both setups because a path and its snapshot keep the number and order
    // of the elements.
    for (std::size_t i = 0; i < s.elements.size(); ++i)
        s.elements[i].parameters = full.elements[i].parameters;
    // Index 4 is the Crystal in the list above and has to follow if that list changes. The
    // parameters are looked up by name, so their order in the element does not matter here.
    for (::Setup::Parameter& p : s.elements[4].parameters) {
        if (p.name == "Index")
            p.value = 1.76;
        if (p.name == "Thickness")
            p.value = 5;
    }
    // Both axes have to name an element in the list and one of its parameters, or the reader
    // refuses the file. Propagation1 and Fold also remain when the open variant drops the first
    // and last elements.
    s.diagram = ::Setup::Diagram{{"Propagation1", "d", 10}, {"Fold", "f", 20}};
    return s;
}

// Two absent beams count as the same. The assertion returns from this helper before b could be
// dereferenced while empty; it does not end the calling test.
void expectSameQ(const std::optional<Q>& a, const std::optional<Q>& b)
{
    ASSERT_EQ(a.has_value(), b.has_value());
    if (a) {
        EXPECT_TRUE(sameBits(a->Real(), b->Real()));
        EXPECT_TRUE(sameBits(a->Imag(), b->Imag()));
    }
}

void expectSamePlane(const BeamAnalysis::Plane& a, const BeamAnalysis::Plane& b)
{
    // Walks the four matrix entries through pointers to members, so one bitwise check serves them
    // all.
    for (auto m : {&GaussMatrix::A, &GaussMatrix::B, &GaussMatrix::C, &GaussMatrix::D})
        EXPECT_TRUE(sameBits(a.matrix.*m, b.matrix.*m));
    EXPECT_EQ(a.stable, b.stable);
    expectSameQ(a.q, b.q);
    // Both must have a Gouy phase or both lack one before the values are dereferenced below.
    ASSERT_EQ(a.gouyDeg.has_value(), b.gouyDeg.has_value());
    if (a.gouyDeg) {
        EXPECT_TRUE(sameBits(*a.gouyDeg, *b.gouyDeg));
    }
}

void expectSameAnalysis(const BeamAnalysis& a, const BeamAnalysis& b)
{
    expectSamePlane(a.x, b.x);
    expectSamePlane(a.y, b.y);
    EXPECT_EQ(a.stable, b.stable);
    EXPECT_TRUE(sameBits(a.pathLength, b.pathLength));
    // Leaves the helper on different lengths, because the loop below indexes both lists with the
    // same i.
    ASSERT_EQ(a.elements.size(), b.elements.size());
    for (std::size_t i = 0; i < a.elements.size(); ++i) {
        SCOPED_TRACE(a.elements[i].name);
        EXPECT_EQ(a.elements[i].name, b.elements[i].name);
        EXPECT_TRUE(sameBits(a.elements[i].z, b.elements[i].z));
        // The beams before and after an element are held per transverse plane, two entries in each
        // array.
        for (int p = 0; p < 2; ++p) {
            expectSameQ(a.elements[i].qIn[p], b.elements[i].qIn[p]);
            expectSameQ(a.elements[i].qOut[p], b.elements[i].qOut[p]);
        }
    }
}

// Turns a setup into the analysis of its path, so that the original and the reopened design go
// through the same steps. A setup that builds no path gives an empty analysis, which the caller
// detects by its number of elements.
BeamAnalysis analyse(const ::Setup& s)
{
    std::unique_ptr<BeamPath> path = s.toPath();
    if (!path)
        return BeamAnalysis();
    // For example 1.064 um becomes 0.001064 mm, the unit of the lengths in the path.
    const double lambda = s.wavelength / 1000;  // um -> mm
    // They stay empty without an initial beam, and the analysis is then called without a starting
    // beam.
    std::optional<Q> qx;
    std::optional<Q> qy;
    if (s.initialBeam) {
        qx = Q(lambda);
        qy = Q(lambda);
        // setRw takes R before w, the reverse of the order in which InitialBeam is filled.
        qx->setRw(s.initialBeam->x.R, s.initialBeam->x.w);
        qy->setRw(s.initialBeam->y.R, s.initialBeam->y.w);
    }
    return BeamAnalysis::analyse(*path, lambda, qx, qy);
}

// A folder of its own per test, so leftovers of a save show in its listing.
class SetupFileTest : public ::testing::Test {
protected:
    // Ends in a slash, so a file name can be appended directly.
    std::string folder;

    void SetUp() override
    {
        // The process id keeps test programs running at the same time apart. Tests within one
        // process share the name, one after the other.
        folder = testing::TempDir() + "setupfile_" + std::to_string(::getpid()) + "/";
        // Removes what an interrupted run may have left under this name, since mkdir fails on an
        // existing folder.
        clear();
        ASSERT_EQ(::mkdir(folder.c_str(), 0777), 0) << folder;
    }
    void TearDown() override { clear(); }

    // Lists the names in the folder without the two dot entries. A folder that cannot be opened
    // gives an empty list, which lets clear() run before the folder exists.
    std::vector<std::string> entries() const
    {
        std::vector<std::string> names;
        if (DIR* d = ::opendir(folder.c_str())) {
            while (const dirent* e = ::readdir(d))
                if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                    names.push_back(e->d_name);
            ::closedir(d);
        }
        // readdir promises no order, and listings taken before and after a save are compared as
        // vectors.
        std::sort(names.begin(), names.end());
        return names;
    }

    void put(const std::string& file, const std::string& text) const
    {
        // The temporary stream is closed at the end of the statement, so the text is in the file
        // when put returns. Binary mode writes the bytes unchanged.
        std::ofstream(folder + file, std::ios::binary) << text;
    }

private:
    // Empties and removes the folder. It goes one level deep: a subfolder is removed only when it
    // is empty, so a test that puts files into one has to remove them itself.
    void clear() const
    {
        for (const std::string& e : entries()) {
            const std::string path = folder + e;
            // unlink fails on a directory, and rmdir is then tried instead.
            if (::unlink(path.c_str()) != 0)
                ::rmdir(path.c_str());
        }
        ::rmdir(folder.c_str());
    }
};

// Save, open, write again: the same text, the same setup, and the analysis
// of the opened design the same to the last bit, for a cavity and an open
// path started by its initial beam.
TEST_F(SetupFileTest, ADesignSurvivesSaveAndOpenExactly)
{
    ::Setup cavity = foldedCavity();
    ::Setup open = foldedCavity();
    // An open path has no end mirrors, so the first and last of the eight elements are dropped and
    // six remain. The beam then comes from initialBeam.
    open.configuration = BeamPath::open;
    open.elements.erase(open.elements.begin());
    open.elements.pop_back();
    for (const ::Setup* original : {&cavity, &open}) {
        SCOPED_TRACE(original->configuration);
        const std::string file = folder + "design.quon";
        std::string reason;
        ASSERT_TRUE(SetupFile::save(*original, file, &reason)) << reason;
        const std::string text = slurp(file);
        // Saving has to put exactly the text of write() into the file, with nothing added or
        // converted.
        EXPECT_EQ(text, SetupFile::write(*original));

        const SetupFile::ReadResult read = SetupFile::read(file);
        ASSERT_TRUE(read) << read.message;
        EXPECT_EQ(*read.setup, *original);
        // Writing the opened setup again gives the same text, so repeated opening and saving does
        // not change a file.
        EXPECT_EQ(SetupFile::write(*read.setup), text);

        const BeamAnalysis before = analyse(*original);
        const BeamAnalysis after = analyse(*read.setup);
        // Catches a setup that built no path: analyse would return two empty analyses, and these
        // would compare as equal.
        ASSERT_EQ(before.elements.size(), original->elements.size());
        EXPECT_TRUE(before.stable);  // a beam to compare all along the path
        expectSameAnalysis(before, after);
    }
}

// The shape of the file, key by key, as docs/setup-format.md shows it.
TEST_F(SetupFileTest, TheTextHasTheDocumentedShape)
{
    ::Setup s;
    // The quotes inside the description have to appear escaped in the text.
    s.description = "Two \"mirrors\"";
    s.configuration = BeamPath::ring;
    s.wavelength = 0.6328;
    s.initialBeam = ::Setup::InitialBeam{{0.5, inf}, {0.5, inf}};
    s.elements = {{MatrixGenerator::flatEndMirror, "M1", {}},
                  {MatrixGenerator::curvedMirror, "Fold", {{"f", 75}, {"thetax", 0.1}, {"thetay", 0}}}};
    // Both axes may vary the same element, here two different parameters of Fold.
    s.diagram = ::Setup::Diagram{{"Fold", "f", 10}, {"Fold", "thetax", 0.5}};
    // Compared as one text, so the order of the keys, the indentation by two blanks, 75 written as
    // 75.0 and the final newline are all fixed here. A flat end mirror still gets an empty
    // parameters object.
    EXPECT_EQ(SetupFile::write(s), R"({
  "quon_setup": 1,
  "description": "Two \"mirrors\"",
  "configuration": "ring",
  "wavelength_um": 0.6328,
  "initial_beam": {
    "x": {
      "w_mm": 0.5,
      "R_mm": "inf"
    },
    "y": {
      "w_mm": 0.5,
      "R_mm": "inf"
    }
  },
  "elements": [
    {
      "kind": "Flat End Mirror",
      "name": "M1",
      "parameters": {}
    },
    {
      "kind": "Curved Mirror",
      "name": "Fold",
      "parameters": {
        "f": 75.0,
        "thetax": 0.1,
        "thetay": 0.0
      }
    }
  ],
  "stability_diagram": {
    "x": {
      "element": "Fold",
      "parameter": "f",
      "width": 10.0
    },
    "y": {
      "element": "Fold",
      "parameter": "thetax",
      "width": 0.5
    }
  }
}
)");
    // Without the optional parts their keys are left out, and an open path
    // and a linear cavity are named as the format names them.
    ::Setup bare;
    bare.configuration = BeamPath::open;
    // A setup that nobody filled in has a wavelength of 1.0 um and an empty description; both are
    // written, while the absent beam and diagram leave no key.
    EXPECT_EQ(SetupFile::write(bare), "{\n  \"quon_setup\": 1,\n  \"description\": \"\",\n"
                                      "  \"configuration\": \"open\",\n  \"wavelength_um\": 1.0,\n"
                                      "  \"elements\": []\n}\n");
    bare.configuration = BeamPath::cavity;
    // The format's word for BeamPath::cavity is "linear"; the reader refuses "cavity" in a file.
    EXPECT_NE(SetupFile::write(bare).find("\"configuration\": \"linear\""), std::string::npos);
}

// Every number reads back to the same bits, wherever it stands.
TEST_F(SetupFileTest, NumbersReadBackBitForBit)
{
    struct Case {
        double value;
        const char* text;  // as written
    };
    // Finite values are expected in the short form that still gives the same double: 1.0 / 3 needs
    // sixteen digits, 0.1 only one. The sign of -0.0 has to survive, and infinities and NaN become
    // quoted texts.
    const Case cases[] = {
        {-0.0, "-0.0"},
        {0.0, "0.0"},
        {1e-7, "1e-07"},
        {0.1, "0.1"},
        {1.0 / 3, "0.3333333333333333"},
        {1e300, "1e+300"},
        {5e-324, "5e-324"},  // the smallest denormal
        {2.2250738585072014e-308, "2.2250738585072014e-308"},
        {-1.7976931348623157e308, "-1.7976931348623157e+308"},
        {inf, "\"inf\""},
        {-inf, "\"-inf\""},
        {nan, "\"nan\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ::Setup s;
        // The same value goes into the wavelength, the beam, a parameter and the diagram widths,
        // so a place that formats or reads numbers differently would show.
        s.wavelength = c.value;
        s.initialBeam = ::Setup::InitialBeam{{c.value, c.value}, {c.value, c.value}};
        s.elements = {{MatrixGenerator::lens, "L", {{"f", c.value}}}};
        s.diagram = ::Setup::Diagram{{"L", "f", c.value}, {"L", "f", c.value}};
        const std::string text = SetupFile::write(s);
        // The newline closes the search text, so "0.1" is not found inside a longer number such as
        // 0.10000000000000001. No comma comes between because f is the lens's only parameter.
        EXPECT_NE(text.find(std::string("\"f\": ") + c.text + "\n"), std::string::npos) << text;
        const SetupFile::ReadResult read = SetupFile::parse(text, "n.quon");
        ASSERT_TRUE(read) << read.message;
        // Setup equality compares bits, so this holds for the NaN row and would fail if -0.0 came
        // back as 0.0.
        EXPECT_EQ(*read.setup, s);
    }
    // Written by hand: integers, exponents, and digits beyond a double's.
    const SetupFile::ReadResult read = SetupFile::parse(
        R"({"quon_setup": 1, "configuration": "open", "wavelength_um": 1064E-3,
            "elements": [{"kind": "Lens", "parameters": {"f": -250}},
                         {"kind": "Propagation", "parameters": {"d": 0.1000000000000000055511151231257827}}]})",
        "n.quon");
    ASSERT_TRUE(read) << read.message;
    // 1064E-3 has to be rounded once, to the double nearest 1.064; computing 1064 times a rounded
    // 0.001 could end on a neighbouring value.
    EXPECT_TRUE(sameBits(read.setup->wavelength, 1.064));
    EXPECT_TRUE(sameBits(read.setup->elements[0].parameters[0].value, -250.0));
    // The long number in the text is the beginning of the exact decimal expansion of the double
    // 0.1, so it has to read as that double.
    EXPECT_TRUE(sameBits(read.setup->elements[1].parameters[0].value, 0.1));
}

// What a file may leave out or add.
TEST_F(SetupFileTest, LeftOutPartsTakeTheirDefaultsAndUnknownKeysAreIgnored)
{
    // The unknown keys "colour" and "mounted" stand at both levels, in the file's object and in an
    // element.
    const SetupFile::ReadResult read = SetupFile::parse(R"({
        "quon_setup": 1, "configuration": "linear", "wavelength_um": 1, "colour": "blue",
        "elements": [
            {"kind": "Flat End Mirror", "mounted": true},
            {"kind": "Curved Mirror", "name": "Curved Mirror2", "parameters": {"thetax": 0.2}},
            {"kind": "Curved Mirror", "parameters": {"f": 50}},
            {"kind": "Propagation", "name": "Arm", "parameters": {"d": 10, "d": 20}}
        ]})",
                                                        "d.quon");
    ASSERT_TRUE(read) << read.message;
    const ::Setup& s = *read.setup;
    EXPECT_EQ(s.description, "");
    EXPECT_FALSE(s.initialBeam);
    EXPECT_FALSE(s.diagram);
    ASSERT_EQ(s.elements.size(), 4u);
    EXPECT_EQ(s.elements[0].name, "Flat End Mirror1");
    EXPECT_EQ(s.elements[2].name, "Curved Mirror1");  // "Curved Mirror2" is taken below
    // The parameters in the element's order, those left out as a new element has them.
    ::Setup defaults;
    // The expected defaults are taken from a bare curved mirror sent through a path, so this test
    // keeps no copy of their values.
    defaults.elements = {{MatrixGenerator::curvedMirror, "C", {}}};
    const ::Setup fresh = ::Setup::fromPath(*defaults.toPath());
    ASSERT_EQ(s.elements[1].parameters.size(), fresh.elements[0].parameters.size());
    for (std::size_t k = 0; k < fresh.elements[0].parameters.size(); ++k) {
        const ::Setup::Parameter& p = s.elements[1].parameters[k];
        EXPECT_EQ(p.name, fresh.elements[0].parameters[k].name);
        // Only thetax was given in the file; the other parameters have to carry the bits of the
        // defaults.
        EXPECT_TRUE(sameBits(p.value, p.name == "thetax" ? 0.2 : fresh.elements[0].parameters[k].value));
    }
    EXPECT_EQ(s.elements[3].parameters[0].value, 20);  // of a key given twice, the last
}

// The element cap: a file of exactly SetupFile::maxElements unnamed
// elements reads, each named as the window would name it (the search for
// the lowest free number going past one taken further down), and one more
// element is refused before any is read.
TEST_F(SetupFileTest, FilesUpToTheElementCapReadAndLargerOnesAreRefused)
{
    const std::size_t cap = SetupFile::maxElements;
    // Builds a file of count elements: count - 1 unnamed ones, lenses at even and propagations at
    // odd indices, then a lens named Lens3. The alternation makes the reader count two kinds side
    // by side.
    auto text = [](std::size_t count) {
        std::string t = R"({"quon_setup": 1, "configuration": "open", "wavelength_um": 1, "elements": [)";
        for (std::size_t i = 0; i + 1 < count; ++i)
            t += i % 2 == 0 ? R"({"kind": "Lens"},)" : R"({"kind": "Propagation"},)";
        return t + R"({"kind": "Lens", "name": "Lens3"}]})";
    };
    const SetupFile::ReadResult read = SetupFile::parse(text(cap), "big.quon");
    ASSERT_TRUE(read) << read.message;
    const std::vector<::Setup::Element>& e = read.setup->elements;
    ASSERT_EQ(e.size(), cap);
    EXPECT_EQ(e[0].name, "Lens1");
    EXPECT_EQ(e[1].name, "Propagation1");
    EXPECT_EQ(e[2].name, "Lens2");
    EXPECT_EQ(e[4].name, "Lens4");  // "Lens3" is the last element's
    // The expected numbers rely on an even cap. With a cap of 10, index 7 is the fourth
    // propagation, and 10 / 2 - 1 = 4.
    EXPECT_EQ(e[cap - 3].name, "Propagation" + std::to_string(cap / 2 - 1));
    // With a cap of 10, index 8 is the fifth unnamed lens. Number 3 is taken, so the names run 1,
    // 2, 4, 5, 6, and 10 / 2 + 1 = 6.
    EXPECT_EQ(e[cap - 2].name, "Lens" + std::to_string(cap / 2 + 1));
    EXPECT_EQ(e[cap - 1].name, "Lens3");

    const SetupFile::ReadResult refused = SetupFile::parse(text(cap + 1), "big.quon");
    EXPECT_FALSE(refused);
    // The message gives the real count, so the elements are counted before the refusal.
    EXPECT_EQ(refused.message, "big.quon: the file holds " + std::to_string(cap + 1)
                                   + " elements; Quon reads at most " + std::to_string(cap));
}

// Each bad file gives its message, naming the file and the first problem,
// and no setup.
TEST_F(SetupFileTest, BadFilesAreRefusedWithTheFirstProblem)
{
    // Valid JSON, but so deep that a parser calling itself for each level could run out of stack;
    // the refusal has to come before that.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    // The nesting sits under a key the reader does not know and still counts. The braces have no
    // keys between them, so the text is broken JSON as well; the expected message shows that depth
    // is judged before syntax.
    const std::string deepInKey = R"({"quon_setup": 1, "x": )" + std::string(65, '{')
                                  + std::string(65, '}') + "}";
    struct Case {
        std::string text;
        const char* message;
    };
    // Valid up to the part each case spoils.
    const std::string head = R"({"quon_setup": 1, "configuration": "linear", "wavelength_um": 1, )";
    // A valid element that several cases reuse, among them the one that lists it twice to get a
    // duplicate name.
    const std::string fold = R"({"kind": "Curved Mirror", "name": "Fold", "parameters": {"f": 75}})";
    const Case cases[] = {
        {"", "bad.quon: the file is empty"},
        {" \n", "bad.quon: the file is empty"},
        {"{\n  \"quon_setup\": 1,\n  \"elements\": [}\n", "bad.quon: not a Quon setup: the JSON text is broken at line 3, column 16"},
        {"{\"quon_setup\": 1", "bad.quon: not a Quon setup: the JSON text ends early, at line 1, column 17"},
        {"\xef\xbb\xbf[1]", "bad.quon: not a Quon setup (the file holds a list, not an object)"},
        {R"({"quon_setup": 1, "wavelength_um": -1e999})",
         "bad.quon: the number -1e999 is too large; write \"inf\" or \"-inf\" for an infinite value"},
        {"\"text\"", "not a Quon setup (the file holds a text, not an object)"},
        {deep, "bad.quon: lists and objects are nested deeper than 64 levels"},
        {deepInKey, "nested deeper than 64 levels"},
        {R"({"configuration": "linear"})", "bad.quon: not a Quon setup (\"quon_setup\" is missing)"},
        {R"({"quon_setup": "1"})", "\"quon_setup\" must be a whole number, not a text"},
        {R"({"quon_setup": 1.0})", "\"quon_setup\" must be a whole number, not a number"},
        {R"({"quon_setup": 2})", "bad.quon: written by a newer Quon (format 2); this one reads format 1 and older"},
        {R"({"quon_setup": 18446744073709551616})", "must be a whole number"},
        {R"({"quon_setup": 18446744073709551615})", "written by a newer Quon"},
        {R"({"quon_setup": 0})", "\"quon_setup\" 0 is not a format version"},
        {R"({"quon_setup": -1})", "\"quon_setup\" -1 is not a format version"},
        {R"({"quon_setup": 1, "configuration": "cavity", "wavelength_um": 1, "elements": []})",
         "bad.quon: unknown configuration \"cavity\"; it is \"linear\", \"ring\" or \"open\""},
        {R"({"quon_setup": 1, "wavelength_um": 1, "elements": []})", "\"configuration\" is missing"},
        {R"({"quon_setup": 1, "configuration": 1})", "\"configuration\" must be a text, not a number"},
        {R"({"quon_setup": 1, "configuration": "open", "elements": []})", "\"wavelength_um\" is missing"},
        {R"({"quon_setup": 1, "configuration": "open", "wavelength_um": "1.064"})",
         "\"wavelength_um\" must be a number (or \"inf\", \"-inf\", \"nan\"), not a text"},
        {R"({"quon_setup": 1, "configuration": "open", "wavelength_um": null})", "not null"},
        {R"({"quon_setup": 1, "configuration": "open", "wavelength_um": "Infinity"})", "must be a number"},
        {R"({"quon_setup": 1, "description": 5, "configuration": "open"})", "\"description\" must be a text"},
        {R"({"quon_setup": 1, "configuration": "linear", "wavelength_um": 1})", "bad.quon: \"elements\" is missing"},
        {head + R"("elements": {}})", "\"elements\" must be a list, not an object"},
        {head + R"("elements": [[]]})", "bad.quon: element 0 must be an object, not a list"},
        {head + R"("elements": [{"name": "A"}]})", "bad.quon: element 0 (A): \"kind\" is missing"},
        {head + R"("elements": [{"kind": "Mirror"}]})",
         "bad.quon: element 0: unknown kind \"Mirror\"; the kinds are Propagation, Flat Interface, "
         "Curved Interface, Lens, Numerical ABCD Element, Flat End Mirror, Curved End Mirror, "
         "Curved Mirror, Duct, Brewster Plate, Thermal Lens"},
        {head + R"("elements": [{"kind": "lens"}]})", "unknown kind \"lens\""},
        {head + R"("elements": [{"kind": "Custom Element", "name": "C"}]})",
         "element 0 (C): a Custom Element cannot be built"},
        {head + R"("elements": [{"kind": "Lens"}, {"kind": "Lens"}, {"kind": "Curved Mirror", "name": "Fold", "parameters": {"f": 75, "R": 1}}]})",
         "bad.quon: element 2 (Fold): unknown parameter \"R\"; a Curved Mirror has f, thetax, thetay"},
        {head + R"("elements": [{"kind": "Flat End Mirror", "parameters": {"d": 1}}]})",
         "element 0: unknown parameter \"d\"; a Flat End Mirror has no parameters"},
        {head + R"("elements": [{"kind": "Lens", "parameters": []}]})", "element 0: \"parameters\" must be an object, not a list"},
        {head + R"("elements": [{"kind": "Lens", "parameters": {"f": "75"}}]})",
         "bad.quon: element 0: parameter \"f\" must be a number (or \"inf\", \"-inf\", \"nan\"), not a text"},
        {head + R"("elements": [{"kind": "Lens", "parameters": {"f": true}}]})", "not true or false"},
        {head + R"("elements": [{"kind": "Lens", "parameters": {"f": {"value": 1}}}]})", "not an object"},
        {head + R"("elements": [{"kind": "Lens", "name": ""}]})", "bad.quon: element 0: the name is empty"},
        {head + R"("elements": [{"kind": "Lens", "name": 7}]})", "element 0: \"name\" must be a text, not a number"},
        {head + R"("elements": [)" + fold + ", {\"kind\": \"Lens\"}, " + fold + "]}",
         "bad.quon: element 2 (Fold): the name \"Fold\" is already used by element 0"},
        {head + R"("elements": [], "initial_beam": {"x": {"w_mm": 1, "R_mm": 1}}})", "bad.quon: initial_beam y: the plane is missing"},
        {head + R"("elements": [], "initial_beam": {"x": {"w_mm": 1}, "y": {}}})", "initial_beam x: \"R_mm\" is missing"},
        {head + R"("elements": [], "initial_beam": [1, 2]})", "\"initial_beam\" must be an object, not a list"},
        {head + R"("elements": [], "initial_beam": {"x": 1}})", "initial_beam: \"x\" must be an object, not a number"},
        {head + R"("elements": [)" + fold + R"(], "stability_diagram": {"x": {"element": "Fold", "parameter": "f", "width": 1}}})",
         "bad.quon: stability_diagram y: the axis is missing"},
        {head + R"("elements": [)" + fold + R"(], "stability_diagram": {"x": {"element": "Lens1", "parameter": "f", "width": 1}}})",
         "bad.quon: stability_diagram x: there is no element named \"Lens1\"; the elements are 'Fold'"},
        {head + R"("elements": [)" + fold + R"(], "stability_diagram": {"x": {"element": "Fold", "parameter": "R", "width": 1}}})",
         "bad.quon: stability_diagram x: the element \"Fold\" has no parameter \"R\"; a Curved Mirror has f, thetax, thetay"},
        {head + R"("elements": [)" + fold + R"(], "stability_diagram": {"x": {"element": "Fold", "parameter": "f"}}})",
         "stability_diagram x: \"width\" is missing"},
        {"{\"quon_setup\": 1, \"description\": \"\xff\"}", "the JSON text is broken at line 1"},
    };
    for (const Case& c : cases) {
        // Shortened because the deeply nested case is 200000 characters long and would flood the
        // output of a failure.
        SCOPED_TRACE(c.text.substr(0, 200));
        const SetupFile::ReadResult read = SetupFile::parse(c.text, "bad.quon");
        EXPECT_FALSE(read.setup);
        EXPECT_FALSE(read);
        EXPECT_NE(read.message.find(c.message), std::string::npos) << read.message;
        // rfind with position 0 can match only at the start, so this asks whether the message
        // begins with the file's name.
        EXPECT_EQ(read.message.rfind("bad.quon: ", 0), 0u) << read.message;
    }
}

// Files that cannot be read at all, with the system's reason.
TEST_F(SetupFileTest, FilesThatCannotBeReadAreRefusedWithTheSystemsReason)
{
    ASSERT_EQ(::mkdir((folder + "folder.quon").c_str(), 0777), 0);
    const std::string large = folder + "large.quon";
    {
        // Creates a file of two bytes; the temporary stream has closed it before truncate changes
        // its length.
        std::ofstream(large) << "{}";
    }
    // truncate lengthens the file with zero bytes, so nothing of that size has to be written out.
    // One byte over maxBytes is the smallest size that is refused.
    ASSERT_EQ(::truncate(large.c_str(), static_cast<off_t>(SetupFile::maxBytes) + 1), 0);
    // Nobody writes to this pipe, so a plain blocking open for reading would wait forever. The
    // reader has to recognise what it is without waiting.
    ASSERT_EQ(::mkfifo((folder + "pipe.quon").c_str(), 0666), 0);
    struct Case {
        std::string path;
        const char* message;
    };
    const Case cases[] = {
        {folder + "missing.quon", "missing.quon: No such file or directory"},
        {folder + "no/such/folder.quon", "folder.quon: No such file or directory"},
        {folder + "folder.quon", "folder.quon: Is a directory"},
        {large, "large.quon: the file is larger than 16 MB"},
        {folder + "pipe.quon", "pipe.quon: not a file but a device or a pipe"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const SetupFile::ReadResult read = SetupFile::read(c.path);
        EXPECT_FALSE(read);
        EXPECT_NE(read.message.find(c.message), std::string::npos) << read.message;
        // The message starts with the path as it was passed in, folders included, not just with
        // the file name that the cases look for.
        EXPECT_EQ(read.message.rfind(c.path + ": ", 0), 0u) << read.message;
    }
    // Exactly at the limit the file is read (and refused for what it holds).
    ASSERT_EQ(::truncate(large.c_str(), static_cast<off_t>(SetupFile::maxBytes)), 0);
    // The file is now {} followed by zero bytes, so a message about its content proves that the
    // size check let it through.
    EXPECT_NE(SetupFile::read(large).message.find("not a Quon setup"), std::string::npos);
}

// A save that fails leaves the old file as it was, no new file beside it,
// and says why. Failures that hold for the superuser too.
TEST_F(SetupFileTest, AFailedSaveKeepsTheOldFile)
{
    const ::Setup s = foldedCavity();
    // An empty directory under the target's name: the save cannot replace it with a file, and
    // clear() can still remove it afterwards.
    ASSERT_EQ(::mkdir((folder + "taken.quon").c_str(), 0777), 0);
    struct Case {
        const char* situation;
        std::string file;
        rlim_t sizeLimit;  // RLIM_INFINITY: none; otherwise a full disk after that many bytes
        const char* reason;
    };
    // The text of the folded cavity is much longer than 100 bytes, so the write stops partway. The
    // system reports this limit as "File too large", where a really full disk would have another
    // reason.
    const Case cases[] = {
        {"the disk fills up", "design.quon", 100, "File too large"},
        {"a folder of that name", "taken.quon", RLIM_INFINITY, "Is a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.situation);
        const bool isFolder = c.file == "taken.quon";
        if (!isFolder)
            put(c.file, "old design\n");
        // Taken after the old file is in place, so the comparison further down expects that file
        // and nothing besides.
        const std::vector<std::string> before = entries();

        rlimit saved;
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
        // Past the limit the system sends SIGXFSZ, which would end the test.
        void (*handler)(int) = std::signal(SIGXFSZ, SIG_IGN);
        // Starts from the saved limits and lowers only the soft one. Lowering the hard limit could
        // not be undone without privileges.
        rlimit limited = saved;
        limited.rlim_cur = c.sizeLimit;
        if (c.sizeLimit != RLIM_INFINITY) {
            // The limit holds for the whole process, including files the test program itself
            // writes, so it covers only the save.
            ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
        }
        std::string reason;
        // The result is kept and checked after the limit is lifted, so that reporting a failure
        // does not run into the limit.
        const bool written = SetupFile::save(s, folder + c.file, &reason);
        ::setrlimit(RLIMIT_FSIZE, &saved);
        // Restored after the limit, so there is no moment in which the limit applies while the
        // signal would end the process.
        std::signal(SIGXFSZ, handler);

        EXPECT_FALSE(written);
        EXPECT_EQ(reason, c.reason);
        // An unchanged listing shows that no partly written file stays behind under another name.
        EXPECT_EQ(entries(), before);
        if (!isFolder) {
            EXPECT_EQ(slurp(folder + c.file), "old design\n");
            ::unlink((folder + c.file).c_str());
        }
    }
    // The same save where nothing stands in its way replaces the file.
    put("design.quon", "old design\n");
    // Starts with a text so that the check below shows a successful save clearing the reason
    // instead of leaving it alone.
    std::string reason = "stale";
    EXPECT_TRUE(SetupFile::save(s, folder + "design.quon", &reason));
    EXPECT_EQ(reason, "");
    // The old text has to be replaced as a whole, not appended to or partly overwritten.
    EXPECT_EQ(slurp(folder + "design.quon"), SetupFile::write(s));
}

// Sets a C locale that writes decimal commas (German), building it from the
// system's locale sources when none is installed; inactive when neither works.
class CommaLocale {
public:
    // Tries the installed locales first and builds one only if that fails. Whichever way it ends,
    // active() tells the test whether decimal commas are in force.
    CommaLocale()
    {
        // A null name only asks for the current locale. The answer is copied into a string because
        // later setlocale calls may overwrite it.
        const char* current = std::setlocale(LC_ALL, nullptr);
        previous = current ? current : "C";
        if (trySet())
            return;
        const std::string dir = testing::TempDir() + "quon-locales";
        // Does nothing when an earlier run has already built the locale in this folder. The option
        // -c lets localedef finish despite warnings, and its output is discarded.
        const std::string command = "test -f '" + dir + "/de_DE.UTF-8/LC_NUMERIC' || { mkdir -p '"
                                    + dir + "' && localedef -c -i de_DE -f UTF-8 '" + dir
                                    + "/de_DE.UTF-8' >/dev/null 2>&1; }";
        // The exit status is ignored because the second trySet decides. LOCPATH then makes the C
        // library look in this folder, and it stays set for the rest of the process.
        static_cast<void>(std::system(command.c_str()));
        ::setenv("LOCPATH", dir.c_str(), 1);
        // A failed attempt can leave a locale set that writes no commas, so the previous one is
        // put back.
        if (!trySet())
            std::setlocale(LC_ALL, previous.c_str());
    }
    // Runs at the end of the test's scope, also after a skip or a failed assertion, so later tests
    // see the old locale again.
    ~CommaLocale() { std::setlocale(LC_ALL, previous.c_str()); }
    bool active() const { return isActive; }

private:
    // Sets the first of the usual spellings of the German locale that proves to write commas. On
    // false the process may be left in a locale that was accepted but failed the check.
    bool trySet()
    {
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE"}) {
            if (!std::setlocale(LC_ALL, name))
                continue;
            char buffer[32];
            // Checks by printing, since a locale of the right name need not have the expected
            // number format: 0.5 has to come out as "0,5".
            std::snprintf(buffer, sizeof buffer, "%g", 0.5);
            if (std::string(buffer) == "0,5")
                return isActive = true;
        }
        return false;
    }

    std::string previous;
    bool isActive = false;
};

TEST_F(SetupFileTest, TextsKeepTheDecimalPointUnderACommaLocale)
{
    const ::Setup s = foldedCavity();
    // Written before the locale changes, as the reference for the text written under it.
    const std::string text = SetupFile::write(s);
    CommaLocale comma;
    // Without this check the test would pass on such a system without having tried a decimal
    // comma.
    if (!comma.active())
        GTEST_SKIP() << "no locale with a decimal comma can be set here";
    EXPECT_EQ(SetupFile::write(s), text);
    // The comma that ends the search text is the JSON separator after the value, not part of the
    // number.
    EXPECT_NE(text.find("\"wavelength_um\": 1.064,"), std::string::npos);
    // Reading is tested under the comma locale as well: a conversion that follows the locale would
    // stop at the point and take 1.064 for 1.
    const SetupFile::ReadResult read = SetupFile::parse(text, "c.quon");
    ASSERT_TRUE(read) << read.message;
    EXPECT_EQ(*read.setup, s);
}

} // namespace
