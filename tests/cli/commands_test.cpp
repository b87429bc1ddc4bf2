// quon-cli as a user runs it: the built program is started with arguments,
// and what it prints or writes is compared with what the core (and thereby
// the window) gives for the same design, to the last bit or byte.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <locale>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "lib/analysis/analysisreport.h"
#include "lib/analysis/beamreading.h"
#include "lib/design/designcommand.h"
#include "lib/design/designdocument.h"
#include "lib/io/numbertext.h"
#include "lib/analysis/misalignment.h"
#include "lib/design/parameterref.h"
#include "lib/analysis/propagation.h"
#include "lib/design/setup.h"
#include "lib/design/setupfile.h"
#include "lib/solver/solver.h"
#include "lib/analysis/stability.h"
#include "lib/analysis/stabilitygrid.h"
#include "lib/analysis/stablezones.h"
#include "lib/analysis/sweep.h"
#include "lib/tolerance/tolerance.h"
#include "lib/tolerance/tolerancespec.h"
#include "tests/testsupport.h"

// Starts the built command-line program as a child process and checks its exit status, standard
// output, standard error and written files. Each test saves designs into a temporary directory of
// its own, runs the program on them and computes the reference by calling the library directly in
// the test process. Both sides start from the same saved file or the same argument text, which is
// what lets most comparisons demand exact equality instead of a tolerance. A few results are also
// held against closed forms of simple cavities, so that program and library cannot agree on a
// wrong number there. The runs of a test share one pair of capture files and must therefore follow
// one another.
extern char** environ;

namespace {

using Design = ::Setup;  // gtest's own Setup member would hide the class in test bodies
using Json = nlohmann::ordered_json;
using testsupport::slurp;

// The code stays -1 unless the child ended by a normal exit. Exit statuses lie in 0 to 255, so a
// child that could not be started or was killed by a signal matches none of the codes the tests
// expect.
struct Outcome {
    int code = -1;
    std::string out;
    std::string err;
};

using testsupport::element;
using testsupport::planoConcave;

// GoogleTest makes a new fixture object for each test, so files saved under equal names in
// different tests do not meet: every test works in the directory its own SetUp created.
class QuonCli : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp overwrites the six X characters in place with a unique suffix. It needs a
        // writable buffer, hence the non-const string, and the final name is read from that same
        // string.
        std::string pattern = (std::filesystem::temp_directory_path() / "quon-cli-test-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        // Set only once the directory exists: the assertion above leaves SetUp on failure, and
        // GoogleTest then skips the test body.
        dir = pattern;
    }
    // Also removes what the program itself wrote here, including the captured stdout and stderr,
    // so tests need no cleanup of their own.
    void TearDown() override { std::filesystem::remove_all(dir); }

    // Only joins the names and creates nothing. The cases that write to "no/such/folder/..."
    // depend on this: the folder has to be absent for the program to fail.
    std::string path(const std::string& name) const { return (std::filesystem::path(dir) / name).string(); }

    // Returns the full path, ready to be used as an argument. The check is an EXPECT because
    // GoogleTest's ASSERT macros return without a value and cannot stand in a function that
    // returns one.
    std::string save(const Design& s, const std::string& name) const
    {
        const std::string file = path(name);
        EXPECT_TRUE(SetupFile::save(s, file));
        return file;
    }

    std::string write(const std::string& name, const std::string& text) const
    {
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before any child process can open it. Binary mode keeps the bytes as given.
        std::ofstream(path(name), std::ios::binary) << text;
        return path(name);
    }

    // Runs quon-cli with the arguments, standard output and error caught in
    // files.
    Outcome cli(const std::vector<std::string>& args) const
    {
        // Every run reuses these two names. O_TRUNC empties them first, so a short output is not
        // followed by the tail of a longer earlier one, and the contents are copied into the
        // Outcome before the next run can replace them.
        const std::string out = path("stdout"), err = path("stderr");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // posix_spawn takes pointers to mutable characters, so the arguments are copied into
        // strings owned here. The pointers refer into those strings: neither the program name nor
        // the copies may be changed or resized between here and the spawn.
        std::vector<char*> argv;
        std::string program = QUON_CLI;
        argv.push_back(program.data());
        std::vector<std::string> copies = args;
        for (std::string& a : copies)
            argv.push_back(a.data());
        // The argument list has no length; the null pointer marks its end.
        argv.push_back(nullptr);
        Outcome run;
        pid_t pid = 0;
        // posix_spawn does not search PATH, so the program is the very file named by QUON_CLI. It
        // reports failure through its return value, not errno, and the child inherits the test's
        // environment.
        const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        EXPECT_EQ(spawned, 0);
        int status = 0;
        // The order of these conditions matters. After a failed spawn pid may still be 0, and
        // waitpid(0) would wait for any child of the process group. WEXITSTATUS means something
        // only when WIFEXITED holds; a child ended by a signal leaves the code at -1.
        if (spawned == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status))
            run.code = WEXITSTATUS(status);
        // Read after the wait, when the child has ended and its output is complete.
        run.out = slurp(out);
        run.err = slurp(err);
        return run;
    }

    std::string dir;
};

// Collects the shipped example designs, so an example added to the folder is tested without a
// change here.
std::vector<std::string> examples()
{
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(QUON_EXAMPLES_DIR))
        if (entry.path().extension() == ".quon")
            files.push_back(entry.path().string());
    // A directory iterator promises no order; sorting makes the runs and their failure messages
    // come in the same order on every machine.
    std::sort(files.begin(), files.end());
    return files;
}

// Loads a design through the library as the reference side of a comparison. If reading fails, the
// failure is recorded and a default design returned, so that the caller does not dereference an
// empty optional.
Design read(const std::string& file)
{
    SetupFile::ReadResult r = SetupFile::read(file);
    EXPECT_TRUE(r) << r.message;
    return r.setup.value_or(Design());
}

// The JSON the library makes of a design, which the program's report has to equal. A failed
// analysis is recorded as a test failure and gives a null document.
Json coreReport(const Design& s)
{
    const std::optional<BeamAnalysis> a = AnalysisReport::analyse(s);
    EXPECT_TRUE(a);
    return a ? AnalysisReport::toJson(s, *a) : Json();
}

TEST_F(QuonCli, ReportJsonIsTheCoresAnalysisBitForBit)
{
    // The same two mirrors closed to a ring, so that the comparison also covers a configuration
    // other than the linear cavity.
    Design ring = planoConcave(100, 300);
    ring.configuration = BeamPath::ring;
    std::vector<std::string> files = examples();
    // Guards against an empty or wrong examples folder, with which the loop below would check next
    // to nothing and still pass.
    ASSERT_GE(files.size(), 5u);
    files.push_back(save(planoConcave(100, 250), "plano-concave.quon"));
    files.push_back(save(planoConcave(300, 250), "unstable.quon"));
    files.push_back(save(planoConcave(250, 250), "edge.quon"));
    files.push_back(save(ring, "ring.quon"));
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        const Outcome run = cli({"report", file, "--json"});
        ASSERT_EQ(run.code, 0) << run.err;
        EXPECT_EQ(run.err, "");
        const Json doc = Json::parse(run.out);
        // Equal JSON numbers are equal doubles: every printed number reads
        // back to the core's bits.
        EXPECT_EQ(doc, coreReport(read(file)));

        const Outcome table = cli({"report", file});
        EXPECT_EQ(table.code, 0);
        EXPECT_NE(table.out.find("Configuration"), std::string::npos);
    }

    // The plano-concave cavity against its closed form.
    const Json doc = Json::parse(cli({"report", path("plano-concave.quon"), "--json"}).out);
    // With a flat first mirror g1 = 1, so the half trace of the round trip is 2 g1 g2 - 1. Here g
    // = 1 - 100/250 = 0.6, which gives 0.2.
    const double g = 1 - 100.0 / 250.0;
    EXPECT_NEAR(doc["planes"]["x"]["half_trace"].get<double>(), 2 * g - 1, 1e-15);
    // The beam radius on the flat mirror, where the waist lies: L (R - L) = 100 * 150 and its root
    // 122.47 mm, times lambda / pi = 3.387e-4 mm, gives w = 0.2037 mm.
    EXPECT_NEAR(doc["planes"]["y"]["beam"]["w_mm"].get<double>(),
                std::sqrt(1.064e-3 / M_PI * std::sqrt(100.0 * 150.0)), 1e-12);
    // JSON has no number for infinity, so the plane wavefront at the waist is written as a string.
    EXPECT_EQ(doc["planes"]["x"]["beam"]["R_mm"], "inf");
    // At 300 mm g = 1 - 300/250 = -0.2 and the half trace is -1.4, outside [-1, 1]. The report
    // still succeeds with exit code 0 and shows null in place of each beam.
    const Json unstable = Json::parse(cli({"report", path("unstable.quon"), "--json"}).out);
    EXPECT_EQ(unstable["planes"]["x"]["stable"], false);
    EXPECT_TRUE(unstable["planes"]["x"]["beam"].is_null());
    EXPECT_TRUE(unstable["elements"][1]["beam_in"]["x"].is_null());
}

TEST_F(QuonCli, OverridesChangeTheDesignBeforeTheAnalysis)
{
    const std::string file = save(planoConcave(100, 250), "design.quon");
    // The change makes to the design in memory what the arguments ask of the program. It is a
    // plain function pointer, so the lambdas must not capture; a null pointer marks arguments the
    // program has to refuse.
    struct Case {
        std::vector<std::string> args;
        void (*change)(Design&);
    };
    // Elements are addressed by name or by position counted from 0. The second case sets one
    // parameter twice, first by position to 120 and then by name to 1.5e2, and expects 150: the
    // later override wins.
    const Case cases[] = {
        {{"--set", "Gap:d=120"}, [](Design& s) { s.elements[1].parameters[0].value = 120; }},
        {{"--set", "1:d=120", "--set", "Gap:d=1.5e2"}, [](Design& s) { s.elements[1].parameters[0].value = 150; }},
        {{"--set", "OC:ROC=inf"}, [](Design& s) { s.elements[2].parameters[0].value = INFINITY; }},
        {{"--wavelength", "0.532"}, [](Design& s) { s.wavelength = 0.532; }},
        {{"--configuration", "ring"}, [](Design& s) { s.configuration = BeamPath::ring; }},
        {{"--configuration", "open", "--set", "HR:=1"}, nullptr},  // a flat mirror has no parameters
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"report", file, "--json"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Outcome run = cli(args);
        // Entries 0 to 2 are the fixed arguments, so 3 and 4 are the first option and its value.
        // Every case must therefore hold at least two arguments.
        SCOPED_TRACE(args[3] + " " + args[4]);
        if (!c.change) {
            EXPECT_EQ(run.code, 1);
            continue;
        }
        ASSERT_EQ(run.code, 0) << run.err;
        // Read afresh for each case, so that the change of one case does not carry over into the
        // next.
        Design expected = read(file);
        c.change(expected);
        EXPECT_EQ(Json::parse(run.out), coreReport(expected));
    }
}

// --set is the command the window and Python give a design: what the
// command refuses, quon-cli refuses with exit code 1 in the command's own
// words (what it accepts is OverridesAreTheDocumentsCommands).
TEST_F(QuonCli, SetRefusalsAreTheCommandsWords)
{
    const Design design = planoConcave(100, 250);
    const std::string file = save(design, "design.quon");
    // A position beyond the three elements, an empty value, a decimal comma, and a parameter on a
    // flat mirror, which has none.
    for (const char* set : {"7:d=1", "Gap:d=", "Gap:d=1,5", "HR:ROC=1"}) {
        SCOPED_TRACE(set);
        std::string why;
        const std::optional<DesignCommand> command = DesignCommand::parseSet(design, set, &why);
        DesignDocument document(design);
        // A refusal can come from either of two steps: parsing the text, or applying the parsed
        // command to the document. The second runs only if the first gave a command, so the
        // message kept is that of the step that refused.
        ASSERT_FALSE(command && document.apply(*command, &why));
        const Outcome run = cli({"report", file, "--json", "--set", set});
        EXPECT_EQ(run.code, 1);
        // The option's name is put before the message only when the text could not be parsed; a
        // refusal by the document is printed as it stands. Comparing the whole of standard error
        // also rules out further lines.
        EXPECT_EQ(run.err, "quon-cli: " + std::string(command ? "" : "--set: ") + why + "\n");
        EXPECT_EQ(run.out, "");
    }
}

// A plane without a beam is left out, as the window leaves it out of its
// plot; the other plane's beam is still written. A waist of 0.5 mm at the
// start: w(z)^2 = w0^2 (1 + (z/zR)^2), zR = pi w0^2 / lambda.
TEST_F(QuonCli, BeamWithoutOnePlaneWritesTheOther)
{
    Design open;
    open.configuration = BeamPath::open;
    open.wavelength = 1.0;
    open.elements = {element(MatrixGenerator::propagation, "Gap", {{"d", 100.0}})};
    // A radius of 0 in y has no real beam, while x enters with a plane wavefront at its 0.5 mm
    // waist.
    open.initialBeam = Design::InitialBeam{{0.5, INFINITY, 1.0}, {0.0, INFINITY, 1.0}};
    const Outcome run = cli({"beam", save(open, "open.quon"), "--step", "50"});
    ASSERT_EQ(run.code, 0) << run.err;
    std::istringstream rows(run.out);
    std::string header;
    std::getline(rows, header);
    // The wavelength of 1 um is 1e-3 mm, so zR = pi * 0.25 / 1e-3 = 785.4 mm. At z = 50 mm the
    // radius is then 0.5 * sqrt(1 + 0.00405) = 0.50101 mm.
    const double zR = M_PI * 0.25 / 1e-3;
    int count = 0;
    // The cells are read as text because a stream does not read "nan" as a number. The array is
    // declared in the loop's first clause, so its strings are reused from row to row.
    for (std::string t[5]; rows >> t[0] >> t[1] >> t[2] >> t[3] >> t[4]; ++count) {
        const double z = std::strtod(t[0].c_str(), nullptr);
        EXPECT_NEAR(std::strtod(t[1].c_str(), nullptr), 0.5 * std::sqrt(1 + (z / zR) * (z / zR)), 1e-12) << z;
        EXPECT_EQ(t[3], "nan") << z;
        EXPECT_EQ(t[4], "nan") << z;
    }
    // Without this, an output holding only the header would pass, since the loop would check no
    // row.
    EXPECT_GE(count, 2);
}

// What a script asks before it runs anything: the parameters it may name,
// the version, how to repeat --set, and what the exit codes mean.
TEST_F(QuonCli, ParamsVersionAndHelpSayWhatAScriptNeeds)
{
    const std::string file = save(planoConcave(100, 250), "design.quon");
    const Outcome table = cli({"params", file, "--set", "Gap:d=120"});
    ASSERT_EQ(table.code, 0) << table.err;
    // The value shown is the overridden 120, not the 100 in the file. There is no row for the flat
    // mirror HR, as it has no parameters.
    EXPECT_EQ(table.out, "# parameter\tvalue\tunit\nGap:d\t120\tmm\nOC:ROC\t250\tmm\n");
    const Outcome json = cli({"params", file, "--json"});
    ASSERT_EQ(json.code, 0) << json.err;
    // This run has no --set and shows 100 again, so the override of the run before was not written
    // into the file.
    EXPECT_EQ(Json::parse(json.out),
              Json::parse(R"({"parameters": [{"parameter": "Gap:d", "value": 100, "unit": "mm"},
                                              {"parameter": "OC:ROC", "value": 250, "unit": "mm"}]})"));

    const Outcome version = cli({"--version"});
    EXPECT_EQ(version.code, 0);
    // rfind with start position 0 can match only at the very beginning: this tests for a prefix,
    // here and in the tests below.
    EXPECT_EQ(version.out.rfind("quon-cli ", 0), 0u) << version.out;
    EXPECT_EQ(version.out.back(), '\n');

    const Outcome help = cli({"report", "--help"});
    EXPECT_EQ(help.code, 0);
    EXPECT_NE(help.out.find("repeat --set for each parameter"), std::string::npos) << help.out;
    // The help must not suggest that one --set takes several values. The run at the end of the
    // test shows why: the second value becomes a stray argument and a usage error, code 2.
    EXPECT_EQ(help.out.find("ELEMENT:PARAM=VALUE ..."), std::string::npos) << help.out;
    EXPECT_NE(cli({"--help"}).out.find("Exit codes: 0 done; 1 refused"), std::string::npos);
    // Two overrides after one --set: the second is not taken for a file.
    const Outcome both = cli({"report", file, "--set", "Gap:d=120", "OC:ROC=300"});
    EXPECT_EQ(both.code, 2);
    EXPECT_NE(both.err.find("OC:ROC=300"), std::string::npos) << both.err;
}

// Every number of a data row, read back with strtod (which, unlike a
// stream, reads "nan" and "inf"); fails the test on a cell that is no number.
std::vector<double> cells(const std::string& line)
{
    std::vector<double> cell;
    // Splits the line by letting strtod find the end of each number and then stepping over one
    // tab: "1.5\tnan" gives 1.5 and NaN. Callers check the count of cells as well, because strtod
    // skips leading white space and would pass over an empty cell without a word.
    for (const char* p = line.c_str(); *p;) {
        char* end = nullptr;
        cell.push_back(std::strtod(p, &end));
        EXPECT_NE(end, p) << line;
        // When strtod reads nothing it leaves end at p, and p would not advance; without the break
        // the loop would not end.
        if (end == p)
            break;
        p = *end == '\t' ? end + 1 : end;
    }
    return cell;
}

// Equality by bits, except that two NaNs count as equal whatever their payload. Plain == would
// find NaN unequal to itself and would take 0 and -0 as the same number.
bool sameNumber(double a, double b)
{
    return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0;
}

// The beam quon-cli writes is the sampler's of "Save Plot Data ...", every
// number to the last bit, under a header naming the columns and units.
TEST_F(QuonCli, BeamIsTheSamplersBeamToTheLastBit)
{
    std::vector<std::string> files = examples();
    files.push_back(save(planoConcave(100, 250), "plano-concave.quon"));
    for (const std::string& file : files) {
        // The empty string stands for no --step at all: neither the program nor the sampler is
        // given a step, so their defaults are compared too.
        for (const char* step : {"", "0.37"}) {
            SCOPED_TRACE(file + " step " + step);
            const Design s = read(file);
            const std::optional<BeamAnalysis> a = AnalysisReport::analyse(s);
            std::unique_ptr<BeamPath> beamPath = s.toPath();
            // The beam parameters are optional, and both are dereferenced for the sampler below.
            // An example without a beam in both planes therefore stops the test here.
            ASSERT_TRUE(a && beamPath && a->x.q && a->y.q);
            Propagation sampler;
            sampler.setBeamPath(beamPath.get());
            if (*step)
                sampler.setStepSize(std::atof(step));
            sampler.run(*a->x.q, *a->y.q, Q::undefined);
            ASSERT_GT(sampler.getSamples(), 10);

            std::vector<std::string> args = {"beam", file};
            if (*step)
                args.insert(args.end(), {"--step", step});
            const Outcome toStdout = cli(args);
            ASSERT_EQ(toStdout.code, 0) << toStdout.err;
            std::istringstream rows(toStdout.out);
            std::string line;
            std::getline(rows, line);
            EXPECT_EQ(line, "# z_mm\tw_x_mm\tR_x_mm\tw_y_mm\tR_y_mm");
            int k = 0;
            for (; std::getline(rows, line); ++k) {
                // Checked before the sampler is indexed, so that surplus rows stop the test
                // instead of reading past the last sample. Missing rows are caught by the count
                // after the loop.
                ASSERT_LT(k, sampler.getSamples());
                // What the core reads of each sample (inf for a plane
                // wavefront, the physical radius inside a Brewster plate).
                const unsigned int i = static_cast<unsigned int>(k);
                const std::optional<BeamReading> rx = sampler.getSampleReading(i, Q::x);
                const std::optional<BeamReading> ry = sampler.getSampleReading(i, Q::y);
                ASSERT_TRUE(rx && ry);
                const double expected[5] = {sampler.getSamplez(i), rx->w, rx->R, ry->w, ry->R};
                const std::vector<double> got = cells(line);
                ASSERT_EQ(got.size(), 5u) << line;
                for (int c = 0; c < 5; ++c)
                    EXPECT_TRUE(sameNumber(got[c], expected[c])) << line;
            }
            EXPECT_EQ(k, sampler.getSamples());

            args.insert(args.end(), {"-o", path("beam.dat")});
            const Outcome toFile = cli(args);
            ASSERT_EQ(toFile.code, 0) << toFile.err;
            EXPECT_EQ(toFile.out, "");
            // Compared inside EXPECT_TRUE, so a mismatch does not print both whole files.
            EXPECT_TRUE(slurp(path("beam.dat")) == toStdout.out);

            // --window-format: the window's Save Plot Data file, byte for byte.
            ASSERT_TRUE(sampler.writedata(path("window.dat"), nullptr));
            // Replaces the path given to -o, which works only while that path is the last
            // argument. The new option has to be appended after this line, not before it.
            args.back() = path("window-cli.dat");
            args.push_back("--window-format");
            ASSERT_EQ(cli(args).code, 0);
            EXPECT_TRUE(slurp(path("window-cli.dat")) == slurp(path("window.dat")));
        }
    }
}

TEST_F(QuonCli, BeamAsCsvHasTheRowsOfTheTableWithCommas)
{
    const std::string file = save(planoConcave(100, 250), "plano-concave.quon");
    const Outcome tsv = cli({"beam", file, "--step", "0.37"});
    const Outcome csv = cli({"beam", file, "--step", "0.37", "--format", "csv"});
    ASSERT_EQ(tsv.code, 0) << tsv.err;
    ASSERT_EQ(csv.code, 0) << csv.err;
    const std::size_t header = csv.out.find('\n');
    // The CSV header words its columns and units differently from the table's, so it is checked by
    // itself. Only the rows beneath must agree once each tab is turned into a comma.
    EXPECT_EQ(csv.out.substr(0, header), "z (mm),w_x (mm),R_x (mm),w_y (mm),R_y (mm)");
    std::string rows = tsv.out.substr(tsv.out.find('\n') + 1);
    std::replace(rows.begin(), rows.end(), '\t', ',');
    EXPECT_TRUE(csv.out.substr(header + 1) == rows);
}

// A figure's file: its format from the name's extension, its size as asked.
TEST_F(QuonCli, PlotWritesTheFigureInTheFormatOfItsName)
{
    Design design = planoConcave(100, 250);
    // The diagram figure is drawn from the axes saved in the design. Without this line the diagram
    // case would be refused, as the error test shows.
    design.diagram = Design::Diagram{{"Gap", "d", 100.0}, {"OC", "ROC", 200.0}};
    const std::string file = save(design, "plano-concave.quon");
    // The first characters identify the format: an XML declaration for SVG, %PDF- for PDF, the
    // signature bytes for PNG. The name beam.PNG checks that the extension is recognised in
    // capitals too.
    const struct {
        std::vector<std::string> args;
        const char* name;
        const char* starts;
    } cases[] = {
        {{}, "beam.svg", "<?xml"},
        {{"--what", "diagram", "--width-mm", "85", "--height-mm", "60"}, "diagram.pdf", "%PDF-"},
        {{"--what", "parameter", "--param", "Gap:d", "--from", "10", "--to", "240", "--quantity", "halftrace",
          "--width-px", "500", "--height-px", "300"},
         "parameter.png", "\x89PNG"},
        {{"--diameter", "--width-px", "500", "--height-px", "300"}, "beam.PNG", "\x89PNG"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"plot", file, "-o", path(c.name)};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Outcome run = cli(args);
        ASSERT_EQ(run.code, 0) << c.name << ": " << run.err;
        EXPECT_EQ(run.out, "");
        const std::string bytes = slurp(path(c.name));
        EXPECT_EQ(bytes.substr(0, std::strlen(c.starts)), c.starts) << c.name;
        if (bytes.substr(1, 3) == "PNG") {
            // A PNG holds its width in bytes 16 to 19 and its height in bytes 20 to 23, highest
            // byte first. Reading the lower two of each is enough for these sizes: 500 is 0x01
            // 0xF4, so 1 * 256 + 244. The casts keep a byte such as 0xF4 from being extended to a
            // negative number.
            const auto be = [&](std::size_t at) {
                return static_cast<unsigned char>(bytes[at]) << 8 | static_cast<unsigned char>(bytes[at + 1]);
            };
            EXPECT_EQ(be(18), 500) << c.name;
            EXPECT_EQ(be(22), 300) << c.name;
        }
    }
}

// The grid format read back: marks[j][i], row j from the lower end of y.
// The first line in 'header', the "# x values" and "# y values" lines (their
// numbers) in 'axes', the rows of marks returned.
std::vector<std::vector<int>> gridMarks(const std::string& text, std::string& header,
                                        std::vector<std::vector<double>>* axes = nullptr)
{
    std::istringstream in(text);
    std::getline(in, header);
    std::vector<std::vector<int>> rows;
    for (std::string line; std::getline(in, line);) {
        // Lines starting with "# " are never taken as rows of marks, so the row count matches the
        // grid's height. Those after the header carry axis values, which start behind the first
        // tab; the label before it is cut off.
        if (line.rfind("# ", 0) == 0) {
            if (axes) {
                std::vector<double> values;
                std::istringstream fields(line.substr(line.find('\t') + 1));
                for (std::string field; std::getline(fields, field, '\t');)
                    values.push_back(numbertext::parseLeadingNumber(field));
                axes->push_back(values);
            }
            continue;
        }
        std::vector<int> row;
        std::istringstream cells(line);
        for (int v; cells >> v;)
            row.push_back(v);
        rows.push_back(row);
    }
    return rows;
}

TEST_F(QuonCli, MapIsTheWindowsMapForOneAndTwoThreads)
{
    struct Case {
        std::string file;
        std::string x, y;
        double xWidth, yWidth;
        int nx, ny;
        const char* plane;
        const char* xUnit;
        const char* yUnit;
    };
    // Both axes are centred on 100 and get the same width and number of steps, so the cells with d
    // = ROC form the diagonal. There g = 0, exactly on the edge of stability, where the smallest
    // difference in rounding would flip a mark.
    const std::string folded = save(planoConcave(100, 100), "edge.quon");  // d = ROC on the grid
    const Case cases[] = {
        {std::string(QUON_EXAMPLES_DIR) + "/z-cavity.quon", "Gap 2:d", "Fold 1:thetax", 20, 0.3, 37, 29, "both", "mm", "rad"},
        {std::string(QUON_EXAMPLES_DIR) + "/z-cavity.quon", "Gap 2:d", "Fold 1:thetax", 20, 0.3, 37, 29, "y", "mm", "rad"},
        {std::string(QUON_EXAMPLES_DIR) + "/bow-tie-ring.quon", "1:d", "2:f", 40, 40, 30, 31, "both", "mm", "mm"},
        {folded, "Gap:d", "OC:ROC", 200, 200, 40, 40, "x", "mm", "mm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file + " " + c.plane);
        const Design s = read(c.file);
        const ParameterRef x = *ParameterRef::resolve(s, c.x);
        const ParameterRef y = *ParameterRef::resolve(s, c.y);
        Design copy = s;
        std::unique_ptr<BeamPath> beamPath = copy.toPath();
        // "both" becomes Q::undefined, with which the map asks for stability in the two planes
        // together; "x" and "y" are told apart by their first letter.
        const Q::beamPlane_ plane = c.plane[0] == 'x' ? Q::x : c.plane[0] == 'y' ? Q::y : Q::undefined;
        Stability window(c.nx, c.ny);
        window.set(x.in(*beamPath), y.in(*beamPath), c.xWidth, c.yWidth, beamPath.get());
        // The reference map is computed once per case, before the loop over thread counts. Both
        // runs are held against it, so the marks may not depend on how the work is divided.
        window.generate(plane);
        ASSERT_TRUE(window.writeData(path("window.dat"), nullptr));

        const std::string size = std::to_string(c.nx) + "x" + std::to_string(c.ny);
        // The widths used here have few digits, so the stream's default precision writes them in
        // full, and the program reads back the same doubles the reference map was given.
        std::ostringstream xw, yw;
        xw << c.xWidth;
        yw << c.yWidth;
        for (const char* threads : {"1", "2"}) {
            SCOPED_TRACE(threads);
            const std::vector<std::string> common = {"map", c.file, "--x", c.x, "--y", c.y, "--x-width", xw.str(),
                                                     "--y-width", yw.str(), "--size", size, "--plane", c.plane,
                                                     "--threads", threads};
            const Outcome grid = cli(common);
            ASSERT_EQ(grid.code, 0) << grid.err;
            std::string header;
            std::vector<std::vector<double>> axes;
            const auto marks = gridMarks(grid.out, header, &axes);
            EXPECT_EQ(header.rfind("# x " + x.text(s) + " ", 0), 0u) << header;
            ASSERT_EQ(marks.size(), static_cast<std::size_t>(c.ny));
            // Counts the cells that disagree, so that a wrong map gives one failure with a number
            // instead of up to 37 * 29 = 1073 messages. The text is indexed row first, the
            // window's result column first.
            long differ = 0;
            for (int j = 0; j < c.ny; ++j) {
                ASSERT_EQ(marks[j].size(), static_cast<std::size_t>(c.nx));
                for (int i = 0; i < c.nx; ++i)
                    differ += (marks[j][i] != 0) != window.getResult(i, j);
            }
            EXPECT_EQ(differ, 0);

            std::vector<std::string> points = common;
            points.insert(points.end(), {std::string("--format"), std::string("points"), std::string("-o"),
                                         path("points.dat")});
            ASSERT_EQ(cli(points).code, 0);
            // The window's points, each value formed from its index as the
            // window forms it, in the shortest exact text.
            StabilityGrid::Request request;
            // From this result only the axis values are used. The marks compared in this test are
            // the window's.
            request.x = x;
            request.y = y;
            request.xWidth = c.xWidth;
            request.yWidth = c.yWidth;
            request.nx = c.nx;
            request.ny = c.ny;
            const std::optional<StabilityGrid::Result> values = StabilityGrid::compute(s, request);
            ASSERT_TRUE(values);
            // The grid's text and its points carry the values each column
            // and row was evaluated at, to the bit.
            ASSERT_EQ(axes.size(), 2u);
            EXPECT_EQ(axes[0], values->xValues);
            EXPECT_EQ(axes[1], values->yValues);
            std::string expected = "# x: " + x.text(s) + " (" + c.xUnit + ")\ty: " + y.text(s) + " ("
                                   + c.yUnit + ")\n";
            // The file lists the stable points column by column: x in the outer loop, y in the
            // inner. The text is compared as a whole, so this order is part of what is checked.
            for (int i = 0; i < c.nx; ++i)
                for (int j = 0; j < c.ny; ++j)
                    if (window.getResult(i, j))
                        expected += numbertext::formatShortest(values->xValues[i]) + "\t"
                                    + numbertext::formatShortest(values->yValues[j]) + "\n";
            EXPECT_TRUE(slurp(path("points.dat")) == expected) << slurp(path("points.dat")).substr(0, 200);

            std::vector<std::string> pgm = common;
            pgm.insert(pgm.end(), {"--format", "pgm"});
            const Outcome image = cli(pgm);
            const std::string head = "P5\n" + std::to_string(c.nx) + " " + std::to_string(c.ny) + "\n255\n";
            // The binary PGM format has one byte per pixel after its text header: for 37 by 29 a
            // header of 13 bytes and 1073 pixels. The size is asserted first because the loops
            // below index straight into the string.
            ASSERT_EQ(image.out.size(), head.size() + static_cast<std::size_t>(c.nx) * c.ny);
            EXPECT_EQ(image.out.substr(0, head.size()), head);
            // Oriented as the window draws the map: the top image row is
            // the lower end of y, the last row the upper end.
            for (int j = 0; j < c.ny; ++j)
                for (int i = 0; i < c.nx; ++i)
                    ASSERT_EQ(image.out[head.size() + static_cast<std::size_t>(j) * c.nx + i] != 0,
                              window.getResult(i, j)) << i << " " << j;
        }
    }

    // Without --x and --y the map sweeps the design's own diagram, widths
    // included.
    const Outcome saved = cli({"map", std::string(QUON_EXAMPLES_DIR) + "/z-cavity.quon", "--size", "5"});
    ASSERT_EQ(saved.code, 0) << saved.err;
    // The ranges show the saved widths in use: 41 to 61 is 20 wide, and the second is 0.3 wide.
    // Its long tails are ordinary rounding in the shortest text that reads back to the same
    // double.
    EXPECT_EQ(saved.out.substr(0, saved.out.find('\n')), "# x Gap 2:d 41 61, y Fold 1:thetax -0.006269999999999998 0.29372999999999994");
}

TEST_F(QuonCli, SweepIsTheCoresSweep)
{
    const std::string file = save(planoConcave(100, 250), "design.quon");
    const Design s = read(file);
    const ParameterRef gap = *ParameterRef::resolve(s, "Gap:d");
    // --steps counts the values, both ends included: 4 steps from 0 to 300 are 0, 100, 200 and
    // 300, not intervals of 75.
    const std::optional<Sweep::Result> core = Sweep::run(s, gap, {0, 100, 200, 300});
    ASSERT_TRUE(core);

    const Outcome table = cli({"sweep", file, "--param", "Gap:d", "--from", "0", "--to", "300", "--steps", "4"});
    ASSERT_EQ(table.code, 0) << table.err;
    std::istringstream rows(table.out);
    std::string line;
    std::getline(rows, line);
    EXPECT_EQ(line, "# value: Gap:d (mm)\thalf_trace_x\thalf_trace_y\tstable_x\tstable_y\tw_x_mm\tw_y_mm");
    for (std::size_t k = 0; k < 4; ++k) {
        ASSERT_TRUE(std::getline(rows, line));
        // strtod, unlike a stream, reads "nan" and "inf" back.
        std::vector<double> cell;
        for (const char* p = line.c_str(); *p;) {
            char* end = nullptr;
            cell.push_back(std::strtod(p, &end));
            // Leaves the test at the first cell that is no number. The loop could not advance past
            // it, as strtod would return the same position again.
            ASSERT_NE(end, p) << line;
            p = *end == '\t' ? end + 1 : end;
        }
        ASSERT_EQ(cell.size(), 7u) << line;
        // The stability flags are printed as 0 and 1, so they are compared as numbers like the
        // other columns.
        const double expected[7] = {core->value[k], core->halfTraceX[k], core->halfTraceY[k],
                                    double(core->stableX[k]), double(core->stableY[k]), core->wX[k], core->wY[k]};
        // Rows without a beam hold NaN, which is unequal to itself and needs a branch of its own.
        // At 300 mm, for instance, g = -0.2 and both radii are NaN.
        for (int c = 0; c < 7; ++c)
            if (std::isnan(expected[c]))
                EXPECT_TRUE(std::isnan(cell[c])) << line;
            else
                EXPECT_EQ(cell[c], expected[c]) << line;
    }

    const Outcome json = cli({"sweep", file, "--param", "Gap:d", "--from", "0", "--to", "300", "--steps", "4", "--json"});
    ASSERT_EQ(json.code, 0) << json.err;
    const Json doc = Json::parse(json.out);
    EXPECT_EQ(doc["parameter"], "Gap:d");
    ASSERT_EQ(doc["values"].size(), 4u);
    EXPECT_EQ(doc["values"][1]["half_trace_x"], core->halfTraceX[1]);
    EXPECT_EQ(doc["values"][3]["w_y_mm"], "nan");  // d = 300 > ROC: no beam
}

// Flat mirror, 100 mm, thermal lens, 300 mm, flat mirror: stable for lens
// powers in [0, 10/3] and [10, 40/3] per metre (g1 g2 of the equivalent
// two-mirror cavity, g1 = 1 - 0.3 P, g2 = 1 - 0.1 P).
TEST_F(QuonCli, SweepZonesAreTheCoresZones)
{
    Design d;
    d.wavelength = 1.064;
    // Only Px is swept. Py stays at 5 per metre, where g1 g2 = (1 - 1.5)(1 - 0.5) = -0.25, so y is
    // unstable at every value of the sweep while x passes through two zones.
    d.elements = {element(MatrixGenerator::flatEndMirror, "HR"),
                  element(MatrixGenerator::propagation, "Arm1", {{"d", 100}}),
                  element(MatrixGenerator::thermalLens, "Rod", {{"Px", 0}, {"Py", 5}}),
                  element(MatrixGenerator::propagation, "Arm2", {{"d", 300}}),
                  element(MatrixGenerator::flatEndMirror, "OC")};
    const std::string file = save(d, "thermal.quon");
    const Design s = read(file);
    const ParameterRef rod = *ParameterRef::resolve(s, "Rod:Px");
    // The values must be formed as the program forms them, since the zones are compared to the
    // bit. The spacing is 0.25, so two zone edges fall exactly on values: 0 at k = 20 and 10 at k
    // = 60. The last value is set directly to 20 instead of being computed.
    std::vector<double> values(101);
    for (int k = 0; k < 101; ++k)
        values[static_cast<std::size_t>(k)] = k == 100 ? 20.0 : -5.0 + 25.0 * k / 100;
    const std::optional<Sweep::Result> sweep = Sweep::run(s, rod, values);
    ASSERT_TRUE(sweep);
    // The search starts from the finished sweep, so the reference needs the same values as the
    // command and not merely the same range.
    const std::optional<StableZones::Result> core = StableZones::find(s, rod, *sweep);
    ASSERT_TRUE(core);
    ASSERT_EQ(core->x.size(), 2u);
    // The allowed error is 1e-9 of the swept span of 25 per metre.
    EXPECT_NEAR(core->x[1].from, 10.0, 25e-9);

    const std::vector<std::string> args = {"sweep", file, "--param", "Rod:Px", "--from", "-5", "--to", "20",
                                           "--steps", "101", "--zones"};
    std::vector<std::string> jsonArgs = args;
    jsonArgs.push_back("--json");
    const Outcome json = cli(jsonArgs);
    ASSERT_EQ(json.code, 0) << json.err;
    const Json doc = Json::parse(json.out);
    ASSERT_EQ(doc["values"].size(), 101u);
    EXPECT_EQ(doc["zones"], StableZones::toJson(*core));
    EXPECT_EQ(doc["zones"]["x"][0]["to"], core->x[0].to);
    EXPECT_TRUE(doc["zones"]["x"][0]["w_min_mm"].is_number());

    // The table's rows stay as they were; the zones follow a blank line.
    const Outcome table = cli(args);
    ASSERT_EQ(table.code, 0) << table.err;
    const std::size_t blank = table.out.find("\n\n");
    ASSERT_NE(blank, std::string::npos);
    // The header and 101 rows are 102 lines. The search stops at the newline that ends the last
    // row and the count leaves that one out, hence 101.
    EXPECT_EQ(std::count(table.out.begin(), table.out.begin() + static_cast<std::ptrdiff_t>(blank), '\n'), 101);
    EXPECT_NE(table.out.find("stable zones in x\nfrom\tto\twidth\tw_min_mm\n0\t"), std::string::npos)
        << table.out;
    EXPECT_NE(table.out.find("stable zones in y\n"), std::string::npos);
    // Without --zones there is nothing after the rows.
    std::vector<std::string> plain(args.begin(), args.end() - 1);
    EXPECT_EQ(cli(plain).out.find("\n\n"), std::string::npos);
}

TEST_F(QuonCli, MisalignIsTheCoresAxis)
{
    const std::string file = save(planoConcave(100, 250), "design.quon");
    const Design s = read(file);
    // Each pair is an element's position and its tilt in microradians. The command line names the
    // same mirrors once by name (OC) and once by position (0), so both forms are covered.
    const std::optional<Misalignment::Result> core = Misalignment::compute(s, {{2, 10.0}, {0, -4.0}}, Q::y);
    ASSERT_TRUE(core);
    const Outcome json = cli({"misalign", file, "--tilt", "OC=10", "--tilt", "0=-4", "--plane", "y", "--json"});
    ASSERT_EQ(json.code, 0) << json.err;
    EXPECT_EQ(Json::parse(json.out), Misalignment::toJson(*core));
    // The flat mirror tilted by 10 urad: the axis stays normal to it and
    // runs through the curved mirror's centre, 250 mm before the curved
    // mirror and 150 mm before the flat one: 2.5 um and 1.5 um off.
    const Outcome table = cli({"misalign", file, "--tilt", "HR=10"});
    ASSERT_EQ(table.code, 0) << table.err;
    EXPECT_EQ(table.out.rfind("Plane x\n", 0), 0u) << table.out;
    // The search text includes the padding between columns, so a change of the table's column
    // widths fails here as well as a changed number.
    EXPECT_NE(table.out.find("0 HR             1.5            10\n"), std::string::npos) << table.out;
    EXPECT_NE(table.out.find("2 OC             2.5           -10\n"), std::string::npos) << table.out;
}

// What the window writes over its plot, quon-cli says too: in the text
// report under the tables, and in the JSON report's "warnings".
TEST_F(QuonCli, ReportsCarryTheWindowsWarnings)
{
    Design lensFirst = planoConcave(100, 250);
    // A lens takes the place of the first end mirror while the design stays a linear cavity. That
    // gives a warning, not a refusal: the report still ends with code 0.
    lensFirst.elements[0] = element(MatrixGenerator::lens, "L", {{"f", 100}});
    const std::string file = save(lensFirst, "lens-first.quon");
    const std::string edge = save(planoConcave(250, 250), "edge.quon");
    const std::string good = save(planoConcave(100, 250), "good.quon");
    struct Case {
        std::string file;
        std::vector<std::string> warnings;
    };
    const Case cases[] = {
        {file, {"First and last element of linear cavity must be end mirrors."}},
        {edge, {"No Gaussian beam in x: the round trip is on the edge of stability.",
                "No Gaussian beam in y: the round trip is on the edge of stability."}},
        {good, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const Outcome json = cli({"report", c.file, "--json"});
        ASSERT_EQ(json.code, 0) << json.err;
        const Json doc = Json::parse(json.out);
        // For a design without warnings this expects an empty array, so the key has to be present
        // in that case too.
        EXPECT_EQ(doc["warnings"], Json(c.warnings));
        const Outcome text = cli({"report", c.file});
        ASSERT_EQ(text.code, 0) << text.err;
        for (const std::string& w : c.warnings)
            EXPECT_NE(text.out.find("Warning: " + w), std::string::npos) << text.out;
        // Ties the two together in both directions: the word appears when warnings are expected
        // and is absent when there are none.
        EXPECT_EQ(text.out.find("Warning:") == std::string::npos, c.warnings.empty());
    }
    // No beam on the edge: null, not a stand-in radius of -1 or -2.
    const Json doc = Json::parse(cli({"report", edge, "--json"}).out);
    // With g = 0 the half trace is exactly -1, the border of the range. The plane counts as stable
    // and yet has no beam, so a reader of the report must test the beam for null and not rely on
    // the stable flag.
    EXPECT_TRUE(doc["planes"]["x"]["stable"].get<bool>());
    EXPECT_TRUE(doc["planes"]["x"]["beam"].is_null());
    EXPECT_TRUE(doc["elements"][1]["beam_out"]["y"].is_null());
}

// The overrides are the design document's commands, applied as one step:
// the report equals the core's report of the document after those commands.
TEST_F(QuonCli, OverridesAreTheDocumentsCommands)
{
    const Design s = planoConcave(100, 250);
    const std::string file = save(s, "plano.quon");
    DesignDocument document(s);
    std::vector<DesignCommand> commands = {DesignCommand::SetConfiguration{BeamPath::ring},
                                           DesignCommand::SetWavelength{0.8}};
    // The texts are resolved against the starting design; the batch then applies all four commands
    // to the document in a single call.
    for (const char* set : {"Gap:d=120", "2:ROC=300"})
        commands.push_back(*DesignCommand::parseSet(s, set));
    ASSERT_TRUE(document.apply(DesignCommand::Batch{"Command Line Overrides", commands}));
    const Outcome run = cli({"report", file, "--json", "--configuration", "ring", "--wavelength", "0.8",
                             "--set", "Gap:d=120", "--set", "2:ROC=300"});
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(Json::parse(run.out), coreReport(document.setup()));
}

// The solver's answer is the core's, and --apply writes the design with the
// best solution in it. Half-symmetric, R = 250: w0^2 = (lambda/pi)
// sqrt(L (R - L)) has two lengths for one radius on the flat mirror.
TEST_F(QuonCli, SolveIsTheCoresSolver)
{
    const Design s = planoConcave(100, 250);
    const std::string file = save(s, "plano.quon");
    const std::string applied = path("applied.quon");
    // Both lengths give the product 60 * 190 = 11400 and so the same radius, 0.1902 mm. The range
    // of 1 to 249 mm lies within the stable lengths and contains both.
    const double w = std::sqrt(1.064e-3 / M_PI * std::sqrt(60.0 * 190.0));  // L = 60 or 190
    std::ostringstream target;
    // The classic locale guarantees a decimal point and 17 digits carry a double through text
    // unchanged. The one string is used for the program and for the reference, so both solve for
    // the same number.
    target.imbue(std::locale::classic());
    target.precision(17);
    target << "HR:w=" << w << "+-1e-9";
    const Outcome run = cli({"solve", file, "--vary", "Gap:d=1..249", "--target", target.str(), "--json",
                             "--apply", applied});
    ASSERT_EQ(run.code, 0) << run.err;
    SolveProblem problem;
    problem.variables.push_back(*SolveProblem::parseVariable(s, "Gap:d=1..249"));
    problem.targets.push_back(*SolveProblem::parseTarget(s, target.str()));
    const std::optional<Solver::Result> core = Solver::solve(s, problem);
    ASSERT_TRUE(core);
    const Json doc = Json::parse(run.out);
    EXPECT_EQ(doc, Solver::toJson(*core));
    EXPECT_TRUE(doc["converged"].get<bool>());
    // Asserted because the next lines index both solutions.
    ASSERT_EQ(doc["solutions"].size(), 2u);
    double lengths[2] = {doc["solutions"][0]["values"]["Gap:d"].get<double>(),
                         doc["solutions"][1]["values"]["Gap:d"].get<double>()};
    // Sorted for the comparison only, since which of the two lengths is ranked first is not
    // assumed here.
    std::sort(lengths, lengths + 2);
    // Near these lengths the radius changes by about 5.4e-4 mm per mm, so the target's tolerance
    // of 1e-9 leaves the length uncertain by about 2e-6 mm, within the 1e-5 allowed.
    EXPECT_NEAR(lengths[0], 60.0, 1e-5);
    EXPECT_NEAR(lengths[1], 190.0, 1e-5);
    const Design written = read(applied);
    // The first solution is the one written, and it survives the design file to the last bit. The
    // radius of curvature was not varied and must be unchanged.
    EXPECT_EQ(written.elements[1].parameters[0].value, doc["solutions"][0]["values"]["Gap:d"].get<double>());
    EXPECT_EQ(written.elements[2].parameters[0].value, 250.0);
}

// The sweep is evaluated and written a chunk of rows at a time: across the
// chunks' seams every row is the core's for the whole sweep at once, the
// JSON text is the one document the core's numbers make, and -o writes
// what standard output shows.
TEST_F(QuonCli, ALongSweepIsTheCoresSweepAcrossItsChunks)
{
    const std::string file = save(planoConcave(100, 250), "design.quon");
    const Design s = read(file);
    const ParameterRef gap = *ParameterRef::resolve(s, "Gap:d");
    // Two full chunks are 131072 rows, so 150001 rows cross two seams and leave a third chunk only
    // partly filled.
    const int steps = 150001;  // beyond two chunks of 65 536 rows
    std::vector<double> values(steps);
    // Both ends are set directly, and the values between are multiplied before they are divided.
    // Adding up a rounded step or regrouping the terms could change last bits, and the text
    // comparison below would fail.
    for (int k = 0; k < steps; ++k)
        values[k] = k == 0 ? 0.0 : k == steps - 1 ? 300.0 : 0.0 + (300.0 - 0.0) * k / (steps - 1);
    const std::optional<Sweep::Result> core = Sweep::run(s, gap, values);
    ASSERT_TRUE(core);

    const std::vector<std::string> args = {"sweep", file, "--param", "Gap:d", "--from", "0", "--to", "300",
                                           "--steps", std::to_string(steps)};
    const Outcome table = cli(args);
    ASSERT_EQ(table.code, 0) << table.err;
    std::string expected = "# value: Gap:d (mm)\thalf_trace_x\thalf_trace_y\tstable_x\tstable_y\tw_x_mm\tw_y_mm\n";
    for (int k = 0; k < steps; ++k)
        expected += numbertext::formatShortest(core->value[k]) + "\t"
                    + numbertext::formatShortest(core->halfTraceX[k]) + "\t"
                    + numbertext::formatShortest(core->halfTraceY[k]) + "\t" + (core->stableX[k] ? "1" : "0")
                    + "\t" + (core->stableY[k] ? "1" : "0") + "\t" + numbertext::formatShortest(core->wX[k])
                    + "\t" + numbertext::formatShortest(core->wY[k]) + "\n";
    // A plain EXPECT_EQ would print both texts, 150002 lines each, on a mismatch.
    EXPECT_TRUE(table.out == expected) << "the rows differ from the core's";

    std::vector<std::string> json = args;
    json.push_back("--json");
    const Outcome streamed = cli(json);
    ASSERT_EQ(streamed.code, 0) << streamed.err;
    Json doc = Json::object();
    doc["parameter"] = "Gap:d";
    Json rows = Json::array();
    for (int k = 0; k < steps; ++k) {
        // The keys are inserted in the order the program prints them. The ordered JSON type keeps
        // that order, and the comparison below is of text, so order and indentation count.
        Json row = Json::object();
        row["value"] = AnalysisReport::number(core->value[k]);
        row["half_trace_x"] = AnalysisReport::number(core->halfTraceX[k]);
        row["half_trace_y"] = AnalysisReport::number(core->halfTraceY[k]);
        row["stable_x"] = core->stableX[k] != 0;
        row["stable_y"] = core->stableY[k] != 0;
        row["w_x_mm"] = AnalysisReport::number(core->wX[k]);
        row["w_y_mm"] = AnalysisReport::number(core->wY[k]);
        rows.push_back(std::move(row));
    }
    doc["values"] = std::move(rows);
    EXPECT_TRUE(streamed.out == doc.dump(2) + "\n") << "not the one document, as the core lays it out";

    // -o, for the sweep and for the report: the same text, in a file.
    json.push_back("-o");
    json.push_back(path("sweep.json"));
    const Outcome written = cli(json);
    EXPECT_EQ(written.code, 0) << written.err;
    EXPECT_EQ(written.out, "");
    EXPECT_TRUE(slurp(path("sweep.json")) == streamed.out);
    for (const bool asJson : {false, true}) {
        std::vector<std::string> report = {"report", file};
        if (asJson)
            report.push_back("--json");
        const Outcome shown = cli(report);
        report.push_back("-o");
        report.push_back(path("report.txt"));
        const Outcome saved = cli(report);
        EXPECT_EQ(saved.code, 0) << saved.err;
        EXPECT_EQ(saved.out, "");
        EXPECT_EQ(slurp(path("report.txt")), shown.out);
    }
}

// An interrupted command removes the new file it was writing beside its
// output, leaves an old output as it was, and still ends by the signal.
TEST_F(QuonCli, AnInterruptedCommandLeavesNoNewFileBehind)
{
    const std::string good = save(planoConcave(100, 250), "good.quon");
    for (int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        // Written anew for each signal, so every round starts with an old output whose survival
        // can be checked.
        const std::string existing = write("map.txt", "old content\n");
        // A large map in the window's points format takes seconds to write.
        std::vector<std::string> args = {QUON_CLI, "map", good, "--x", "Gap:d", "--y", "OC:ROC",
                                         "--x-width", "400", "--y-width", "400", "--size", "4096",
                                         "--format", "points", "-o", existing};
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        ASSERT_EQ(posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ), 0);
        // Looks for ".tmp" in the names of the test's own directory. The files the test itself
        // puts there do not contain it, so a match is the program's unfinished output.
        auto newFile = [&] {
            for (const auto& entry : std::filesystem::directory_iterator(dir))
                if (entry.path().filename().string().find(".tmp") != std::string::npos)
                    return true;
            return false;
        };
        int status = 0;
        bool exited = false;
        // Polls every 10 ms for at most 6000 rounds, about a minute. WNOHANG makes waitpid return
        // at once, with 0 while the child runs and with its pid once it has ended.
        for (int k = 0; k < 6000 && !newFile() && !exited; ++k) {
            exited = waitpid(pid, &status, WNOHANG) == pid;
            usleep(10000);
        }
        // Must come before the kill: once waitpid has collected the child, its pid no longer
        // belongs to it and could be in use by another process.
        ASSERT_FALSE(exited) << "the map was written before it could be interrupted";
        ASSERT_TRUE(newFile()) << "no new file appeared within a minute";
        kill(pid, signal);
        // The directory is inspected only after the child has ended, so its cleanup has had time
        // to finish.
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        // The child must end by the signal itself and not by an exit code, so that a shell or
        // script starting it can tell that it was interrupted.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
        EXPECT_FALSE(newFile());
        EXPECT_EQ(slurp(existing), "old content\n");
    }
}

// A half-symmetric cavity (R = 100 mm) whose length spreads uniformly over
// 95 +- 10 mm: stable below R, 3/4 of the copies; with the length held to
// 95 +- 2 mm, 4/20 of them. The JSON is the core's result to the bit, the
// table and -o carry the same numbers.
TEST_F(QuonCli, ToleranceIsTheCoresTolerance)
{
    const Design s = planoConcave(95, 100);
    const std::string file = save(s, "half.quon");
    // The spread runs from 85 to 105 mm: 15 of 20 mm lie below 100, and the target's 93 to 97 mm
    // take up 4 of 20. The last case writes the plus-minus sign as UTF-8; its string is split
    // because the digit 2 would otherwise be read as part of the hexadecimal escape.
    struct Case {
        std::vector<std::string> targets;
        double yield;
    } cases[] = {
        {{}, 0.75},
        {{"length=95+-2"}, 0.2},
        {{"length=95\xC2\xB1" "2"}, 0.2},
    };
    const std::uint64_t n = 20000;
    for (const Case& c : cases) {
        std::vector<std::string> args = {"tolerance", file, "--spread", "Gap:d=abs:10", "--samples",
                                         std::to_string(n), "--seed", "7", "--json"};
        // Built in step with the arguments: the same spread, targets and seed. The drawn copies
        // depend on the seed, so the exact comparison below holds only while both lists agree.
        ToleranceSpec spec;
        spec.seed = 7;
        spec.spreads.push_back(*ToleranceSpec::parseSpread(s, "Gap:d=abs:10"));
        for (const std::string& t : c.targets) {
            args.push_back("--target");
            args.push_back(t);
            spec.targets.push_back(*ToleranceSpec::parseTarget(s, t));
        }
        const Outcome run = cli(args);
        ASSERT_EQ(run.code, 0) << run.err;
        EXPECT_EQ(run.err, "");
        const Json doc = Json::parse(run.out);
        EXPECT_EQ(doc, Tolerance::toJson(*Tolerance::run(s, spec, n)));
        EXPECT_EQ(doc["samples"].get<std::uint64_t>(), n);
        // Allows four standard deviations of a counted share: for 0.75 and 20000 samples 4 *
        // 0.00306 = 0.012, for 0.2 about 0.011. With the seed fixed, the outcome is the same on
        // every run.
        EXPECT_NEAR(doc["yield"].get<double>(), c.yield, 4.0 * std::sqrt(c.yield * (1 - c.yield) / n));
        // One entry of harm for the single spread, and one quantity for each target, so none in
        // the first case.
        EXPECT_EQ(doc["harm"].size(), 1u);
        EXPECT_EQ(doc["quantities"].size(), c.targets.size());
    }
    const std::string out = path("tolerance.txt");
    // Held to one thread, while the run with -o below leaves the number to the program. Both must
    // give the same text, so the result may not depend on it. No seed is given, and the heading
    // shows 0.
    const Outcome table = cli({"tolerance", file, "--spread", "Gap:d=abs:10", "--target", "length=95+-2",
                               "--samples", "1000", "--threads", "1"});
    ASSERT_EQ(table.code, 0) << table.err;
    EXPECT_EQ(table.out.rfind("# tolerance of " + file + ": 1000 samples, seed 0\n", 0), 0u) << table.out;
    EXPECT_NE(table.out.find("\nyield\t"), std::string::npos);
    EXPECT_NE(table.out.find("\nlength\t"), std::string::npos);
    EXPECT_NE(table.out.find("\nGap:d\t"), std::string::npos);
    const Outcome written = cli({"tolerance", file, "--spread", "Gap:d=abs:10", "--target", "length=95+-2",
                                 "--samples", "1000", "-o", out});
    ASSERT_EQ(written.code, 0) << written.err;
    EXPECT_EQ(written.out, "");
    EXPECT_EQ(slurp(out), table.out);
}

// A table of refused commands. Each must end with its exit code, print nothing on standard output,
// start standard error with one line that names the trouble, and leave files that were already
// there untouched.
TEST_F(QuonCli, ErrorsExitWithTheirCodeAndOneLine)
{
    const std::string good = save(planoConcave(100, 250), "good.quon");
    const std::string unstable = save(planoConcave(300, 250), "unstable.quon");
    const std::string edge = save(planoConcave(250, 250), "edge.quon");  // g = 0
    const std::string badJson = write("bad.quon", "{ \"quon_setup\": 1, ");
    // Many cases name one of these two files as their output. Their contents are compared after
    // every run, which shows that a refused command did not empty or replace the old file.
    const std::string existing = write("existing.dat", "old content\n");
    const std::string existingFigure = write("existing.svg", "old figure\n");
    // A folder given as the output exists but cannot be written as a file, which is a different
    // failure from a missing parent folder.
    std::filesystem::create_directory(path("folder"));
    // The codes are 1 for a request that was understood but refused, 2 for wrong usage such as an
    // unknown option or a missing one, and 3 for a design file that is missing or cannot be
    // parsed.
    struct Case {
        std::vector<std::string> args;
        int code;
        const char* message;  // in the first line of standard error
    };
    // The message is a fragment, looked for anywhere in the first line, so the rest of the wording
    // may change. The two sample limits are probed one above the maximum: 1000000001 without
    // targets, 100000001 with one.
    const Case cases[] = {
        {{"report", path("missing.quon")}, 3, "missing.quon"},
        {{"map", badJson, "--x", "Gap:d", "--y", "OC:ROC"}, 3, "bad.quon"},
        {{"report", good, "--set", "Nope:d=1"}, 1, "no element named 'Nope'"},
        {{"report", good, "--set", "Gap:f=1"}, 1, "has no parameter 'f'; a Propagation has d"},
        {{"report", good, "--set", "Gap:d=12 mm"}, 1, "'12 mm' is not a number"},
        {{"report", good, "--set", "Gap:d"}, 1, "is not ELEMENT:PARAM=VALUE"},
        {{"report", good, "--wavelength", "0"}, 1, "--wavelength"},
        {{"report", good, "--wavelength", "nan"}, 1, "--wavelength"},
        {{"map", good, "--x", "Gap:q", "--y", "OC:ROC", "-o", existing}, 1, "has no parameter 'q'"},
        {{"map", good, "--x", "Gap:d", "--y", "OC:ROC", "--x-width", "wide", "-o", existing}, 1, "'wide' is not a number"},
        {{"map", good, "--x", "Gap:d", "--y", "OC:ROC", "--y-width", "-3", "-o", existing}, 1, "width"},
        {{"map", good, "--x", "Gap:d", "--y", "OC:ROC", "--size", "0", "-o", existing}, 1, "at least one"},
        {{"map", good, "--x", "Gap:d", "--y", "OC:ROC", "--size", "5000", "-o", existing}, 1, "larger than"},
        {{"map", good, "--x", "Gap:d", "--y", "OC:ROC", "--configuration", "open", "-o", existing}, 1, "open path"},
        {{"map", good, "--x", "Gap:d", "--y", "OC:ROC", "-o", path("no/such/folder/map.txt")}, 1, "cannot write"},
        {{"report", good, "-o", path("no/such/folder/report.txt")}, 1, "cannot write"},
        {{"sweep", good, "--param", "Gap:d", "--from", "0", "--to", "1", "--steps", "3", "-o",
          path("no/such/folder/sweep.txt")}, 1, "cannot write"},
        {{"map", good, "--x", "Gap:d", "--y", "OC:ROC", "-o", path("folder")}, 1, "cannot write"},
        {{"beam", good, "-o", path("no/such/folder/beam.dat")}, 1, "cannot write"},
        {{"beam", unstable, "-o", existing}, 1, "not stable"},
        {{"beam", edge, "-o", existing}, 1, "edge of stability"},
        {{"beam", edge}, 1, "no Gaussian beam in x"},
        {{"beam", good, "--step", "0", "-o", existing}, 1, "--step"},
        {{"beam", good, "--configuration", "open"}, 1, "initial beam"},
        {{"beam", good, "--format", "xls"}, 2, "--format"},
        {{"beam", good, "--format", "csv", "--window-format"}, 2, "excludes"},
        {{"plot", good, "-o", path("plot.jpg")}, 2, "does not end in .svg, .pdf or .png"},
        {{"plot", good}, 2, "--output is required"},
        {{"plot", good, "--what", "caustic", "-o", path("p.svg")}, 2, "--what"},
        {{"plot", good, "--what", "parameter", "-o", path("p.svg")}, 2, "--param is required"},
        {{"plot", good, "--width-px", "500", "-o", path("p.svg")}, 2, "both the width and the height"},
        {{"plot", good, "--width-px", "500", "--height-mm", "60", "-o", path("p.svg")}, 2, "not both"},
        {{"plot", good, "--width-px", "0", "--height-px", "300", "-o", existingFigure}, 1, "from 120 to 8000 pixels"},
        {{"plot", good, "--width-px", "-5", "--height-px", "300", "-o", existingFigure}, 1, "from 120 to 8000 pixels"},
        {{"plot", good, "--width-px", "1e9", "--height-px", "300", "-o", existingFigure}, 1, "from 120 to 8000 pixels"},
        {{"plot", good, "--width-mm", "nan", "--height-mm", "60", "-o", existingFigure}, 1, "from 30 to 600 mm"},
        {{"plot", good, "--width-mm", "wide", "--height-mm", "60", "-o", existingFigure}, 1, "'wide' is not a number"},
        {{"plot", unstable, "-o", existingFigure}, 1, "not stable"},
        {{"plot", good, "--what", "diagram", "-o", existingFigure}, 1, "no stability diagram"},
        {{"plot", good, "--what", "parameter", "--param", "Gap:d", "--from", "1", "--to", "1", "-o", existingFigure}, 1,
         "two different finite numbers"},
        {{"plot", good, "--what", "parameter", "--param", "Gap:q", "--from", "1", "--to", "2", "-o", existingFigure}, 1,
         "no parameter 'q'"},
        {{"plot", good, "-o", path("no/such/folder/plot.svg")}, 1, "cannot write"},
        {{"sweep", good, "--param", "Gap", "--from", "0", "--to", "1", "--steps", "3"}, 1, "ELEMENT:PARAM"},
        {{"solve", good, "--vary", "Gap:d=5..1", "--target", "HR:w=0.2"}, 1, "--vary: the range"},
        {{"solve", good, "--move", "Gap=1..5", "--target", "HR:w=0.2"}, 1, "--move:"},
        {{"solve", good, "--vary", "Gap:d=1..199", "--target", "HR:size=1"}, 1, "--target: 'size' is no quantity"},
        {{"solve", good, "--vary", "Gap:d=1..199", "--target", "HR:w=0.2", "--constraint", "margin=2"}, 1, "--constraint"},
        {{"solve", good, "--target", "HR:w=0.2"}, 1, "nothing to vary"},
        {{"solve", good, "--vary", "Gap:d=1..199", "--target", "HR:w=0.2", "--apply", path("no/such/x.quon")}, 1, "cannot write"},
        {{"solve", good, "--vary", "Gap:d=1..199"}, 2, "--target is required"},
        {{"sweep", good, "--param", "Gap:d", "--from", "inf", "--to", "1", "--steps", "3"}, 1, "--from"},
        {{"sweep", good, "--param", "Gap:d", "--from", "0", "--to", "nan", "--steps", "3"}, 1,
         "--to: 'nan' is not a finite number"},
        {{"plot", good, "--what", "parameter", "--param", "Gap:d", "--from", "near", "--to", "2", "-o", existingFigure}, 1,
         "--from: 'near' is not a finite number"},
        {{"misalign", good, "--tilt", "Gap=3"}, 1, "only mirrors can be tilted"},
        {{"misalign", good, "--tilt", "Nope=3"}, 1, "no element named 'Nope'"},
        {{"misalign", good, "--tilt", "OC"}, 1, "is not ELEMENT=URAD"},
        {{"misalign", good, "--tilt", "OC=far"}, 1, "'far' is not a finite number"},
        {{"misalign", good, "--tilt", "OC=1", "--configuration", "open"}, 1, "linear cavity or a ring"},
        {{"misalign", good, "--plane", "z"}, 2, "--plane"},
        {{}, 2, "subcommand"},
        {{"draw", good}, 2, "subcommand"},
        {{"report"}, 2, "FILE"},
        {{"report", good, "--jsn"}, 2, "--jsn"},
        {{"map", good, "--format", "svg", "-o", existing}, 2, "svg"},
        {{"map", good, "--size", "3y4", "-o", existing}, 2, "--size"},
        {{"map", good, "--threads", "0", "-o", existing}, 2, "--threads"},
        {{"map", good, "--plane", "z", "-o", existing}, 2, "--plane"},
        {{"map", good, "--y", "OC:ROC", "-o", existing}, 2, "--x is required"},
        {{"report", good, "--configuration", "folded"}, 2, "folded"},
        {{"sweep", good, "--param", "Gap:d", "--from", "0", "--to", "1"}, 2, "--steps"},
        {{"sweep", good, "--param", "Gap:d", "--from", "0", "--to", "1", "--steps", "many"}, 2, "--steps"},
        {{"tolerance", good, "--spread", "Gap:d=abs:1", "--samples", "0"}, 2, "--samples takes a whole number"},
        {{"tolerance", good, "--spread", "Gap:d=abs:1", "--samples", "1e6"}, 2, "--samples takes a whole number"},
        {{"tolerance", good, "--spread", "Gap:d=abs:1"}, 2, "--samples is required"},
        {{"tolerance", good, "--samples", "10"}, 2, "--spread is required"},
        {{"tolerance", good, "--spread", "Gap:d=abs:1", "--samples", "1000000001"}, 1, "--samples: at most 1000000000"},
        {{"tolerance", good, "--spread", "Gap:d=abs:1", "--target", "length=1+-1", "--samples", "100000001"}, 1,
         "--samples: at most 100000000 with targets"},
        {{"tolerance", good, "--spread", "Gap:d=pct:1", "--samples", "10"}, 1, "--spread: 'pct' in"},
        {{"tolerance", good, "--spread", "Gap:d=abs:-1", "--samples", "10"}, 1, "--spread: the spread in"},
        {{"tolerance", good, "--spread", "Gap:d=abs:1:wide", "--samples", "10"}, 1, "neither uniform nor normal"},
        {{"tolerance", good, "--spread", "Gap:d=abs:1", "--spread", "Gap:d=rel:0.1", "--samples", "10"}, 1,
         "Gap:d has two spreads"},
        {{"tolerance", good, "--spread", "Gap:d=abs:1", "--target", "length=100", "--samples", "10"}, 1,
         "--target: 'length=100' needs a tolerance"},
        {{"tolerance", good, "--spread", "Gap:d=abs:1", "--target", "HR:size=1+-1", "--samples", "10"}, 1,
         "--target: 'size' is no quantity"},
        {{"tolerance", good, "--spread", "Gap:d=abs:1", "--samples", "10", "-o", path("no/such/folder/t.txt")}, 1,
         "cannot write"},
        {{"tolerance", path("missing.quon"), "--spread", "Gap:d=abs:1", "--samples", "10"}, 3, "missing.quon"},
    };
    for (const Case& c : cases) {
        std::string line;
        for (const std::string& a : c.args)
            line += a + " ";
        SCOPED_TRACE(line);
        const Outcome run = cli(c.args);
        EXPECT_EQ(run.code, c.code) << run.err;
        // The line must both begin with the program's name and contain the case's fragment; a
        // message that follows only on a later line does not count.
        const std::string first = run.err.substr(0, run.err.find('\n'));
        EXPECT_EQ(first.rfind("quon-cli: ", 0), 0u) << run.err;
        EXPECT_NE(first.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
        if (c.code != 2) {  // a usage error adds the command's help
            EXPECT_EQ(run.err, first + "\n");
        }
        EXPECT_EQ(slurp(existing), "old content\n");
        EXPECT_EQ(slurp(existingFigure), "old figure\n");
    }
    // Nothing but the files the test made: no temporary file left behind.
    std::size_t files = 0;
    // Checked once after all cases, as each of them ran in this same directory. It covers the runs
    // that failed while opening or writing their output.
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        files += entry.path().filename().string().find(".tmp") != std::string::npos;
    EXPECT_EQ(files, 0u);
}

} // namespace
