// Text output: the tab-separated rows of the data files and the beam path
// listing, byte for byte.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <limits>
#include <locale>
#include <sstream>
#include <string>
#include <vector>

#include "lib/beampath.h"
#include "lib/fwrite.h"
#include "lib/matrixgenerator.h"
#include "tests/testsupport.h"

namespace {

using testsupport::slurp;

// A decimal comma, as a German user locale writes numbers.
struct CommaPoint : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
};

// Makes the process write decimal commas wherever a stream takes the global
// locale, for the lifetime of the object.
class CommaLocale {
public:
    CommaLocale() : previous(std::locale::global(std::locale(std::locale::classic(), new CommaPoint))) {}
    ~CommaLocale() { std::locale::global(previous); }

private:
    std::locale previous;
};

class FWriteTest : public ::testing::Test {
protected:
    std::string name = testing::TempDir() + "fwrite_rows.dat";
    void TearDown() override { std::remove(name.c_str()); }
};

TEST_F(FWriteTest, RowsUseTheDefaultFormatAndEndEveryValueWithATab)
{
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        std::vector<double> values;
        const char* row;
    };
    const std::vector<Case> cases = {
        {{1234567}, "1.23457e+06\t\n"},
        {{0.5}, "0.5\t\n"},
        {{0.1, 100, -1, 0}, "0.1\t100\t-1\t0\t\n"},
        {{1e-7, 123456, 1234567.5}, "1e-07\t123456\t1.23457e+06\t\n"},
        {{-inf, inf}, "-inf\tinf\t\n"},
    };
    for (const Case& c : cases) {
        FWrite w;
        EXPECT_EQ(w.open(name), 0);
        EXPECT_EQ(w.write(c.values.data(), static_cast<int>(c.values.size())), 0);
        EXPECT_EQ(w.close(), 0);
        EXPECT_EQ(slurp(name), c.row);
    }
}

TEST_F(FWriteTest, OpenTruncatesAndEmptyRowsWriteNothing)
{
    {
        std::ofstream old(name);
        old << "old contents\n";
    }
    FWrite w;
    w.open(name);
    const double v[2] = {1, 2};
    w.write(v, 2);
    w.write(v, 0);
    w.write(nullptr, 2);
    w.write(v, -3);
    w.write(v, 1);
    w.close();
    w.close();  // closing twice is harmless
    EXPECT_EQ(slurp(name), "1\t2\t\n1\t\n");
}

TEST_F(FWriteTest, UnwritableFileIsLostSilently)
{
    FWrite w;
    EXPECT_EQ(w.open(testing::TempDir() + "no/such/directory/rows.dat"), 0);
    const double v[1] = {1};
    EXPECT_EQ(w.write(v, 1), 0);
    EXPECT_EQ(w.close(), 0);
    FWrite never;
    EXPECT_EQ(never.write(v, 1), 0);  // no file open
}

TEST_F(FWriteTest, RowsKeepTheDecimalPointUnderACommaLocale)
{
    CommaLocale comma;
    std::ostringstream probe;
    probe << 0.5;
    ASSERT_EQ(probe.str(), "0,5") << "the test locale must write commas";
    FWrite w;
    w.open(name);
    const double v[2] = {0.5, 1234567};
    w.write(v, 2);
    w.close();
    EXPECT_EQ(slurp(name), "0.5\t1.23457e+06\t\n");
}

MatrixGenerator* add(BeamPath& path, MatrixGenerator::type kind, const char* name)
{
    MatrixGenerator* e = MatrixGenerator::generate(kind);
    e->setName(name);
    path << e;
    return e;
}

std::string listing(const BeamPath& path)
{
    std::ostringstream os;
    path.write(os);
    return os.str();
}

TEST(BeamPathListing, ConfigurationLineAndEmptyPath)
{
    BeamPath path;
    struct Case {
        BeamPath::configuration c;
        const char* text;
    };
    for (const Case& c : {Case{BeamPath::open, "Beam Path Data: Configuration Open.\n Elements:\n"},
                          Case{BeamPath::cavity, "Beam Path Data: Configuration Linear.\n Elements:\n"},
                          Case{BeamPath::ring, "Beam Path Data: Configuration Ring.\n Elements:\n"}}) {
        path.setConfiguration(c.c);
        EXPECT_EQ(listing(path), c.text);
    }
}

// Element lines carry the type string and the quoted name; parameter lines
// their name and value, without units. An element without parameters
// contributes its name line only.
TEST(BeamPathListing, ElementsAndParametersInPathOrder)
{
    BeamPath path;
    add(path, MatrixGenerator::flatEndMirror, "FlatEndMirror1");
    *add(path, MatrixGenerator::propagation, "Propagation1")->getParameter(0) = 100.5;
    MatrixGenerator* mirror = add(path, MatrixGenerator::curvedMirror, "CurvedMirror1");
    *mirror->getParameter(std::string("f")) = 75;
    *mirror->getParameter(std::string("thetax")) = 0.1;
    MatrixGenerator* plate = add(path, MatrixGenerator::brewsterWindow, "BrewsterPlate1");
    *plate->getParameter(std::string("Index")) = 1.5;
    *plate->getParameter(std::string("Thickness")) = 1234567;
    *add(path, MatrixGenerator::curvedEndMirror, "CurvedEndMirror1")->getParameter(0) = 200;
    EXPECT_EQ(listing(path),
              "Beam Path Data: Configuration Linear.\n"
              " Elements:\n"
              "  Flat End Mirror \"FlatEndMirror1\"\n"
              "  Propagation \"Propagation1\"\n"
              "   d: 100.5\n"
              "  Curved Mirror \"CurvedMirror1\"\n"
              "   f: 75\n"
              "   thetax: 0.1\n"
              "   thetay: 0\n"
              "  Brewster Plate \"BrewsterPlate1\"\n"
              "   Index: 1.5\n"
              "   Plane: 0\n"
              "   Thickness: 1.23457e+06\n"
              "  Curved End Mirror \"CurvedEndMirror1\"\n"
              "   ROC: 200\n");
}

TEST(BeamPathListing, StandardOutputAndTheStreamsOwnFormat)
{
    BeamPath path;
    path.setConfiguration(BeamPath::open);
    *add(path, MatrixGenerator::lens, "Lens1")->getParameter(0) = 0.125;
    testing::internal::CaptureStdout();
    path.write();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Beam Path Data: Configuration Open.\n Elements:\n  Lens \"Lens1\"\n   f: 0.125\n");

    // The stream's number format is used, its locale is not: a comma locale
    // still lists a point, and the stream keeps its locale afterwards.
    std::ostringstream os;
    os.imbue(std::locale(std::locale::classic(), new CommaPoint));
    os.precision(2);
    path.write(os);
    EXPECT_EQ(os.str(), "Beam Path Data: Configuration Open.\n Elements:\n  Lens \"Lens1\"\n   f: 0.12\n");
    os.str("");
    os << 0.5;
    EXPECT_EQ(os.str(), "0,5");
}

} // namespace
