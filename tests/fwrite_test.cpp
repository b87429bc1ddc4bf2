// Text output: the tab-separated rows of the data files and the beam path
// listing, byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <limits>
#include <locale>
#include <sstream>
#include <string>
#include <vector>

#include <dirent.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "lib/optics/elementcatalogue.h"
#include "lib/optics/beampath.h"
#include "lib/io/fwrite.h"
#include "lib/optics/matrixgenerator.h"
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
    // One file per process: CTest runs the cases of this fixture side by side.
    std::string name = testing::TempDir() + "fwrite_rows_" + std::to_string(::getpid()) + ".dat";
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
        w.open(name);
        w.write(c.values.data(), static_cast<int>(c.values.size()));
        w.close();
        EXPECT_EQ(w.failure(), "");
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

TEST_F(FWriteTest, UnwritableFileIsReportedWithTheSystemsReason)
{
    const std::string missing = testing::TempDir() + "no/such/directory/rows.dat";
    FWrite w;
    w.open(missing);
    const double v[1] = {1};
    w.write(v, 1);
    w.close();
    EXPECT_EQ(w.failure(), "No such file or directory");
    EXPECT_FALSE(testsupport::exists(missing));

    FWrite never;  // no file open: rows go nowhere and nothing failed
    never.write(v, 1);
    never.close();
    EXPECT_EQ(never.failure(), "");
}

// The reason of a failure is the one the failing call gave: an error number
// left by some earlier, unrelated call (here EDOM, as a square root of a
// negative number leaves it) neither explains a failure nor makes one.
TEST_F(FWriteTest, AFailureIsExplainedByTheCallThatFailed)
{
    const std::string written = testing::TempDir() + "fwrite_errno.dat";
    struct Case {
        std::string name;
        const char* reason;
    };
    const Case cases[] = {
        {written, ""},
        {testing::TempDir() + "no/such/directory/rows.dat", "No such file or directory"},
        {"/dev/full", "No space left on device"},
    };
    const double v[2] = {1, 2};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FWrite w;
        errno = EDOM;
        w.open(c.name);
        errno = EDOM;
        w.write(v, 2);
        errno = EDOM;
        w.close();
        EXPECT_EQ(w.failure(), c.reason);
    }
    EXPECT_EQ(slurp(written), "1\t2\t\n");
    std::remove(written.c_str());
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

// Replacing a file: each test works in a folder of its own, so that a
// leftover new file shows in the folder's listing.
class FWriteReplace : public ::testing::Test {
protected:
    std::string folder;

    void SetUp() override
    {
        folder = testing::TempDir() + "fwrite_replace_" + std::to_string(::getpid()) + "/";
        clear();
        ASSERT_EQ(::mkdir(folder.c_str(), 0777), 0) << folder;
    }
    void TearDown() override { clear(); }

    // The names in the folder, sorted.
    std::vector<std::string> entries() const
    {
        std::vector<std::string> names;
        if (DIR* d = ::opendir(folder.c_str())) {
            while (const dirent* e = ::readdir(d))
                if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                    names.push_back(e->d_name);
            ::closedir(d);
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    void put(const std::string& file, const std::string& text) const
    {
        std::ofstream(folder + file, std::ios::binary) << text;
    }

    // Writes 'rows' rows of (1234567, 0.5) to the file of that name in the folder.
    std::string write(const std::string& file, int rows) const
    {
        FWrite w;
        w.open(folder + file);
        const double v[2] = {1234567, 0.5};
        for (int k = 0; k < rows; ++k)
            w.write(v, 2);
        w.close();
        return w.failure();
    }

private:
    void clear() const
    {
        for (const std::string& e : entries()) {
            const std::string path = folder + e;
            if (::unlink(path.c_str()) != 0)
                ::rmdir(path.c_str());
        }
        ::rmdir(folder.c_str());
    }
};

TEST_F(FWriteReplace, SuccessfulWriteReplacesTheWholeFileAndKeepsItsPermissions)
{
    put("rows.dat", std::string(5000, 'x') + "\n");
    ASSERT_EQ(::chmod((folder + "rows.dat").c_str(), 0640), 0);
    EXPECT_EQ(write("rows.dat", 2), "");
    EXPECT_EQ(slurp(folder + "rows.dat"), "1.23457e+06\t0.5\t\n1.23457e+06\t0.5\t\n");
    struct stat st;
    ASSERT_EQ(::stat((folder + "rows.dat").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(entries(), std::vector<std::string>{"rows.dat"});
}

// A failure that holds whoever runs the tests, the superuser included: a
// file size limit that stops the rows half-way, as a full disk would.
TEST_F(FWriteReplace, FailedWriteLeavesTheOldFileAndNoNewOne)
{
    struct Case {
        const char* situation;
        std::string file;
        rlim_t sizeLimit;  // RLIM_INFINITY: none
        const char* reason;
    };
    const Case cases[] = {
        {"file size limit reached while writing", "rows.dat", 1000, "File too large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.situation);
        put(c.file, "old rows\n");
        const std::vector<std::string> before = entries();

        rlimit saved;
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
        // Past the limit the system sends SIGXFSZ, which would end the test.
        void (*handler)(int) = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = saved;
        limited.rlim_cur = c.sizeLimit;
        if (c.sizeLimit != RLIM_INFINITY) {
            ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
        }
        const std::string reason = write(c.file, 1000);  // 18 000 bytes
        ::setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, handler);

        EXPECT_EQ(reason, c.reason);
        const std::string now = slurp(folder + c.file);
        EXPECT_TRUE(now == "old rows\n") << now.size() << " bytes: " << now.substr(0, 40);
        EXPECT_EQ(entries(), before);
        ::unlink((folder + c.file).c_str());
    }
}

// Whatever sits at the first name tried for the new file is left alone.
TEST_F(FWriteReplace, AnEntryAtTheNewFilesNameIsSteppedAround)
{
    const std::string taken = "rows.dat.tmp" + std::to_string(::getpid()) + "-0";
    ASSERT_EQ(::mkdir((folder + taken).c_str(), 0777), 0);
    put("rows.dat", "old rows\n");
    EXPECT_EQ(write("rows.dat", 1), "");
    EXPECT_EQ(slurp(folder + "rows.dat"), "1.23457e+06\t0.5\t\n");
    EXPECT_EQ(entries(), (std::vector<std::string>{"rows.dat", taken}));
}

// A link stays a link, and the file it points to gets the rows.
TEST_F(FWriteReplace, ALinkKeepsPointingAtTheReplacedFile)
{
    put("real.dat", "old rows\n");
    ASSERT_EQ(::symlink("real.dat", (folder + "link.dat").c_str()), 0);
    EXPECT_EQ(write("link.dat", 1), "");
    struct stat st;
    ASSERT_EQ(::lstat((folder + "link.dat").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(slurp(folder + "real.dat"), "1.23457e+06\t0.5\t\n");
    EXPECT_EQ(entries(), (std::vector<std::string>{"link.dat", "real.dat"}));
}

// Renaming needs only a writable folder; a file its owner made read-only
// must still not be replaced. (Permissions do not stop the superuser.)
TEST_F(FWriteReplace, AReadOnlyFileIsNotReplaced)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "the superuser may write any file";
    put("rows.dat", "old rows\n");
    ASSERT_EQ(::chmod((folder + "rows.dat").c_str(), 0444), 0);
    EXPECT_EQ(write("rows.dat", 1), "Permission denied");
    EXPECT_EQ(slurp(folder + "rows.dat"), "old rows\n");
    EXPECT_EQ(entries(), std::vector<std::string>{"rows.dat"});
}

MatrixGenerator* add(BeamPath& path, MatrixGenerator::type kind, const char* name)
{
    MatrixGenerator* e = ElementCatalogue::create(kind).release();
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
