// quon-cli match as a user runs it: what it prints and writes is the core's
// ModeMatch answer for the same problem, to the last bit, and every bad
// input ends in one line and its exit code.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "lib/match/modematch.h"
#include "lib/io/numbertext.h"
#include "lib/design/setup.h"
#include "lib/design/setupfile.h"
#include "tests/testsupport.h"

// posix_spawn takes the child's environment as an argument, so the runs below pass this one on and
// quon-cli sees the same variables as the test. POSIX leaves the declaration to the program.
extern char** environ;

namespace {

using Design = ::Setup;
using Json = nlohmann::ordered_json;
using testsupport::slurp;

// What one run left behind. The code stays -1 unless the child was started, reaped and ended by
// itself, so a failed spawn or a death by signal can never pass for an exit code, which lies in 0
// to 255.
struct Outcome {
    int code = -1;
    std::string out;
    std::string err;
};

// Each test works in a temporary directory of its own, removed with everything in it afterwards.
// Inputs, outputs and the captured streams all live there, so no test sees files left by another.
class QuonCliMatch : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "quon-cli-match-XXXXXX").string();
        // mkdtemp replaces the X's in place, so it needs a writable string, and the real name is
        // known only after the call.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // The file need not exist: the error cases use this to name inputs that are absent on purpose.
    std::string path(const std::string& name) const { return (std::filesystem::path(dir) / name).string(); }

    std::string write(const std::string& name, const std::string& text) const
    {
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before a child is told to read it. Binary mode keeps the bytes as given.
        std::ofstream(path(name), std::ios::binary) << text;
        return path(name);
    }

    // Runs the program without a shell, waits for it, then reads back what it printed. Each
    // argument arrives as one argv entry, unsplit and unexpanded. As the streams go to files, a
    // child that prints a lot cannot block on a full pipe while the test waits.
    Outcome cli(const std::vector<std::string>& args) const
    {
        const std::string out = path("stdout"), err = path("stderr");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Descriptors 1 and 2 of the child. O_TRUNC matters because a test may call this several
        // times: without it a short output would keep the tail of a longer earlier one.
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        std::vector<char*> argv;
        std::string program = QUON_CLI;
        argv.push_back(program.data());
        // argv wants pointers to writable characters. They point into these copies and into
        // program, so neither may change or go away until posix_spawn has returned.
        std::vector<std::string> copies = args;
        for (std::string& a : copies)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        Outcome run;
        pid_t pid = 0;
        const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        EXPECT_EQ(spawned, 0);
        int status = 0;
        // The order of the tests counts: pid is set only by a successful spawn, and WEXITSTATUS
        // has a meaning only when WIFEXITED holds.
        if (spawned == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status))
            run.code = WEXITSTATUS(status);
        run.out = slurp(out);
        run.err = slurp(err);
        return run;
    }

    std::string dir;
};

using testsupport::planoConcave;

// The core's side of the comparison, to be kept in step with the arguments the tests pass. It has
// no target: each test sets one before it calls solve. The first test passes no --wavelength, so
// it also relies on the program using this wavelength by default.
ModeMatch::Problem twoLenses()
{
    ModeMatch::Problem p;
    p.wavelength = 1.064e-3;
    p.source = ModeMatch::waist(0.4, 0.0, 1.2, p.wavelength);
    ModeMatch::Lens a, b;
    // Both lenses choose from the same six values, which gives 6 * 6 = 36 combinations, the count
    // the table's heading must show.
    a.focalLengths = b.focalLengths = {-50.0, 50.0, 75.0, 100.0, 150.0, 200.0};
    a.from = 20.0;
    a.to = 250.0;
    b.from = 150.0;
    b.to = 550.0;
    p.lenses = {a, b};
    p.minSpacing = 25.0;
    return p;
}

// Table cells are compared as text, so expected numbers must go through the same formatter as the
// printed ones.
std::string exact(double v)
{
    return numbertext::formatShortest(v);
}

// Solves once in process, then runs the program three times on the same problem: as JSON with a
// design file, as a table into a file, and as a table on standard output.
TEST_F(QuonCliMatch, JsonTableAndDesignAreTheCoresSolutions)
{
    ModeMatch::Problem problem = twoLenses();
    // Equal bounds pin the waist to one place, which is what z=600 says on the command line.
    problem.target = ModeMatch::waistTarget(0.1, problem.wavelength, 600.0, 600.0);
    const std::optional<ModeMatch::Result> core = ModeMatch::solve(problem);
    ASSERT_TRUE(core);
    ASSERT_FALSE(core->solutions.empty());
    // The regions go to the lenses in the order given. The lens list starts with a minus sign and
    // must still be read as the value of --lenses, not as an option.
    const std::vector<std::string> args = {"match", "--from", "w0=0.4,z=0,m2=1.2", "--to", "w0=0.1,z=600",
                                           "--lenses", "-50,50,75,100,150,200", "--region", "20..250",
                                           "--region", "150..550", "--min-spacing", "25"};
    std::vector<std::string> json = args;
    json.insert(json.end(), {"--json", "--design", path("best.quon")});
    const Outcome run = cli(json);
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.err, "");
    // ordered_json keeps its keys in sequence, so their order is compared as well as the values.
    EXPECT_EQ(Json::parse(run.out), ModeMatch::toJson(*core));
    // The design file holds the first solution only, and is compared byte for byte.
    EXPECT_EQ(slurp(path("best.quon")), SetupFile::write(ModeMatch::toSetup(problem, core->solutions.front())));

    std::vector<std::string> table = args;
    table.insert(table.end(), {"-o", path("table.txt")});
    const Outcome written = cli(table);
    ASSERT_EQ(written.code, 0) << written.err;
    // With -o the table goes to the file alone. The run without -o, a few lines down, must print
    // the very same text.
    EXPECT_EQ(written.out, "");
    const std::string text = slurp(path("table.txt"));
    EXPECT_EQ(text, cli(args).out);
    std::istringstream lines(text);
    std::string line;
    std::size_t row = 0;
    while (std::getline(lines, line)) {
        // Heading lines start with # and are passed over, so row counts solutions only.
        if (line.rfind("#", 0) == 0)
            continue;
        // Stops before a surplus line could index past the solutions; the check after the loop
        // catches missing lines.
        ASSERT_LT(row, core->solutions.size());
        const ModeMatch::Solution& s = core->solutions[row];
        // Twelve columns with a tab between them, laid out for two lenses: the rank counted from
        // 1, the overlap and sensitivity, f and z of each lens, the target position, then size and
        // position of two waists.
        const std::string expected = std::to_string(row + 1) + "\t" + exact(s.overlap) + "\t" + exact(s.sensitivity)
                                     + "\t" + exact(s.lenses[0].f) + "\t" + exact(s.lenses[0].z) + "\t"
                                     + exact(s.lenses[1].f) + "\t" + exact(s.lenses[1].z) + "\t" + exact(s.targetZ)
                                     + "\t" + exact(s.waistW[0]) + "\t" + exact(s.waistZ[0]) + "\t"
                                     + exact(s.waistW[1]) + "\t" + exact(s.waistZ[1]);
        EXPECT_EQ(line, expected);
        ++row;
    }
    EXPECT_EQ(row, core->solutions.size());
    EXPECT_NE(text.find("# mode matching: " + std::to_string(row) + " solutions from 36 combinations"),
              std::string::npos);
}

// The target from a design file, a lens file and one region shared by two
// lenses, and a source from a design.
TEST_F(QuonCliMatch, DesignsAndLensFilesAreTheCoresProblem)
{
    const Design cavity = planoConcave(100.0, 250.0);
    // The core gets the design from memory while the program reads this file, so equal answers
    // also need the saved file to give back the same numbers.
    const std::string file = path("cavity.quon");
    ASSERT_TRUE(SetupFile::save(cavity, file));
    // Three forms of line: a comment, a number followed by a word, and a bare number. They must
    // give the four focal lengths set below.
    const std::string lenses = write("lenses.txt", "# stock\n-50 negative\n75\n100\n150\n");
    ModeMatch::Problem problem = twoLenses();
    problem.target = *ModeMatch::targetFromDesign(cavity, "OC", 600.0, 600.0);
    for (ModeMatch::Lens& l : problem.lenses) {
        l.focalLengths = {-50.0, 75.0, 100.0, 150.0};
        l.from = 20.0;
        l.to = 550.0;
    }
    const std::optional<ModeMatch::Result> core = ModeMatch::solve(problem);
    ASSERT_TRUE(core);
    // Here --to gives only the position, as the size comes from the design. The single region
    // serves both lenses because of --count 2.
    const Outcome run = cli({"match", "--from", "w0=0.4,z=0,m2=1.2", "--to-design", file, "--at", "OC", "--to",
                             "z=600", "--lens-file", lenses, "--count", "2", "--region", "20..550",
                             "--min-spacing", "25", "--json"});
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(Json::parse(run.out), ModeMatch::toJson(*core));

    // The cavity's mode leaving HR as the source: a waist on HR.
    problem.source = *ModeMatch::beamFromDesign(cavity, "HR");
    // The run's --to has no z, so the waist may lie anywhere along the axis.
    problem.target = ModeMatch::waistTarget(0.3, problem.wavelength, -ModeMatch::inf, ModeMatch::inf);
    // One region without --count means one lens; the one kept still has the list and range set
    // above.
    problem.lenses.resize(1);
    const std::optional<ModeMatch::Result> fromDesign = ModeMatch::solve(problem);
    ASSERT_TRUE(fromDesign);
    const Outcome second = cli({"match", "--from-design", file, "--from-at", "HR", "--to", "w0=0.3",
                                "--lenses", "-50,75,100,150", "--region", "20..550", "--json"});
    ASSERT_EQ(second.code, 0) << second.err;
    EXPECT_EQ(Json::parse(second.out), ModeMatch::toJson(*fromDesign));
}

// Exit code 1 covers bad values and problems without an answer, 2 a missing or conflicting option,
// and 3 a design file that is not there. An absent lens file gives 1, not 3.
TEST_F(QuonCliMatch, ErrorsExitWithTheirCodeAndOneLine)
{
    const std::string cavity = path("cavity.quon");
    ASSERT_TRUE(SetupFile::save(planoConcave(100.0, 250.0), cavity));
    const std::string unstable = path("unstable.quon");
    // With a length of 300 and a radius of 250 the stability product is 1 - 300/250 = -0.2,
    // outside 0 to 1. The cavity above gives 0.6.
    ASSERT_TRUE(SetupFile::save(planoConcave(300.0, 250.0), unstable));
    const std::string empty = write("empty.txt", "# nothing\n");
    // The first case names this file as its -o target: a refused run must not have truncated it.
    const std::string existing = write("existing.dat", "old content\n");
    auto with = [&](std::vector<std::string> more) {
        std::vector<std::string> args = {"match"};
        args.insert(args.end(), more.begin(), more.end());
        return args;
    };
    // The message is a part that the first line on standard error must contain, not the whole
    // line.
    struct Case {
        std::vector<std::string> args;
        int code;
        const char* message;
    };
    const Case cases[] = {
        {with({"--from", "w0=0,z=0", "--to", "w0=0.1", "--region", "0..500", "-o", existing}), 1, "--from: the source: w0"},
        {with({"--from", "w0=0.3", "--to", "w0=0.1", "--region", "0..500"}), 1, "needs w0=MM and z=MM"},
        {with({"--from", "w0=0.3,z=0", "--to", "z=5", "--region", "0..500"}), 1, "--to: the target"},
        {with({"--from", "w0=0.3,z=0", "--to", "w0=0.1", "--region", "500..0"}), 1, "--region: the range"},
        {with({"--from", "w0=0.3,z=0", "--to", "w0=0.1", "--region", "0..inf"}), 1, "--region"},
        {with({"--from", "w0=0.3,z=0", "--to", "w0=0.1", "--region", "0..500", "--lenses", "0,50"}), 1, "--lenses"},
        {with({"--from", "w0=0.3,z=0", "--to", "w0=0.1", "--region", "0..500", "--lenses", "-5..5"}), 1, "must not reach 0"},
        {with({"--from", "w0=0.3,z=0", "--to", "w0=0.1", "--region", "0..500", "--lens-file", empty}), 1, "no focal length"},
        {with({"--from", "w0=0.3,z=0", "--to", "w0=0.1", "--region", "0..500", "--lens-file", path("none.txt")}), 1, "cannot be read"},
        {with({"--from", "w0=0.3,z=0", "--to", "w0=0.1", "--region", "0..500", "--min-spacing", "-1"}), 1, "--min-spacing"},
        {with({"--from", "w0=0.3,z=0", "--to", "w0=0.1", "--region", "0..500", "--min-overlap", "1.5"}), 1, "--min-overlap"},
        {with({"--from", "w0=0.3,z=0", "--to", "w0=0.1", "--region", "0..500", "--wavelength", "0"}), 1, "--wavelength"},
        {with({"--from", "w0=0.3,z=0", "--to-design", unstable, "--at", "OC", "--region", "0..500"}), 1, "not stable"},
        {with({"--from", "w0=0.3,z=0", "--to-design", cavity, "--at", "Nope", "--region", "0..500"}), 1, "no element named 'Nope'"},
        {with({"--from", "w0=0.3,z=0", "--to-design", path("none.quon"), "--at", "OC", "--region", "0..500"}), 3, "none.quon"},
        {with({"--from", "w0=0.3,z=0", "--to", "w0=0.1,z=600", "--region", "0..1", "--lenses", "1000",
               "--min-overlap", "1", "--design", path("best.quon")}), 1, "no solution to write"},
        {with({"--from", "w0=0.3,z=0", "--to", "w0=0.1", "--region", "0..500", "-o", path("no/such/out.txt")}), 1, "cannot write"},
        {with({"--to", "w0=0.1", "--region", "0..500"}), 2, "--from or --from-design"},
        {with({"--from", "w0=0.3,z=0", "--region", "0..500"}), 2, "--to or --to-design"},
        {with({"--from", "w0=0.3,z=0", "--to", "w0=0.1"}), 2, "--region is required"},
        {with({"--from", "w0=0.3,z=0", "--to", "w0=0.1", "--region", "0..5", "--region", "6..9", "--count", "1"}), 2, "--region is given 2 times"},
        {with({"--from", "w0=0.3,z=0", "--to", "w0=0.1", "--region", "0..5", "--count", "3"}), 2, "--count"},
        {with({"--from", "w0=0.3,z=0", "--to", "w0=0.1", "--region", "0..5", "--lenses", "50", "--lens-file", empty}), 2, "excludes"},
        {with({"--from", "w0=0.3,z=0", "--to-design", cavity, "--region", "0..5"}), 2, "--at"},
    };
    for (const Case& c : cases) {
        std::string line;
        for (const std::string& a : c.args)
            line += a + " ";
        SCOPED_TRACE(line);
        const Outcome run = cli(c.args);
        EXPECT_EQ(run.code, c.code) << run.err;
        // If there is no newline, find gives npos and substr takes the whole text, so the checks
        // below still have a line to look at.
        const std::string first = run.err.substr(0, run.err.find('\n'));
        EXPECT_EQ(first.rfind("quon-cli: ", 0), 0u) << run.err;
        EXPECT_NE(first.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
        // Exit code 2 may be followed by further lines; any other failure must be exactly one
        // line.
        if (c.code != 2) {
            EXPECT_EQ(run.err, first + "\n");
        }
        EXPECT_EQ(slurp(existing), "old content\n");
    }
    // The case without a solution asked for this design, and must not leave a file behind.
    EXPECT_FALSE(std::filesystem::exists(path("best.quon")));
}

} // namespace
