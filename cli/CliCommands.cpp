/*
 * Carries out the subcommands of quon-cli, from the command line to the text, file or figure each
 * one produces. run binds the options to one struct per subcommand, parses the line and calls the
 * matching function. Designs come in through loadDesign, which applies the overrides as one batch
 * before anything is computed. A command function returns an empty optional on success and a
 * Failure otherwise; run alone turns that into a message on err and an exit code. All commands but
 * plot send their tables, rows and JSON through Output, which collects text into blocks and
 * commits a named file at the end.
 */
#include "cli/CliCommands.h"

#include <CLI/CLI.hpp>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>
#include <exception>
#include <locale>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "lib/io/numbertext.h"
#include "lib/analysis/analysisreport.h"
#include "lib/analysis/beamcsv.h"
#include "lib/analysis/beamreading.h"
#include "lib/analysis/beamtodraw.h"
#include "lib/design/designcommand.h"
#include "lib/design/designdocument.h"
#include "lib/optics/elementcatalogue.h"
#include "lib/match/matchspec.h"
#include "lib/match/modematch.h"
#include "lib/design/parameterref.h"
#include "lib/analysis/misalignment.h"
#include "lib/analysis/propagation.h"
#include "lib/render/figurewriter.h"
#include "lib/render/pagesize.h"
#include "lib/render/plotfigure.h"
#include "lib/io/replacefile.h"
#include "lib/design/setup.h"
#include "lib/design/setupfile.h"
#include "lib/solver/solver.h"
#include "lib/analysis/stabilitygrid.h"
#include "lib/analysis/stablezones.h"
#include "lib/analysis/sweep.h"
#include "lib/tolerance/tolerance.h"
#include "lib/tolerance/tolerancespec.h"

namespace {

// Why a command stopped, and with which exit code.
struct Failure {
    // The exit code of the process, one of the CliCommands values. run treats usage apart from the
    // rest: that message is followed by the whole help text, while the others are printed alone.
    int code;
    std::string message;
};

// What every command takes: the file and the overrides of the design.
struct DesignOptions {
    std::string file;
    // One ELEMENT:PARAM=VALUE text per --set, in the order typed. They stay text because
    // DesignCommand::parseSet needs the loaded setup beside the text, and the file is read after
    // the command line.
    std::vector<std::string> sets;
    // Empty means the option was not given, as it does for the other text options without a
    // default. Real numbers are kept as text and parsed by number(), so that a wrong value ends in
    // a refusal naming its option and quoting what was typed.
    std::string wavelength;
    std::string configuration;
};

struct ReportOptions {
    DesignOptions design;
    bool json = false;
    std::string out;
};

struct BeamOptions {
    DesignOptions design;
    std::string step;
    std::string out;
    bool windowFormat = false;
    // Looked at only while windowFormat is false. The parser refuses --window-format together with
    // --format, so this default never competes with a format the user chose.
    std::string format = "tsv";
};

struct PlotOptions {
    DesignOptions design;
    std::string what = "beam";
    // A parameter plot alone needs the first three, so the parser cannot mark them as required;
    // plot checks for empty ones itself once it knows what is to be drawn.
    std::string parameter, from, to, at;
    std::string quantity = "radius";
    int steps = 501;
    std::string step;
    // Two pairs, of which one at most may be used. plot refuses a mix of units and half a pair;
    // with all four empty the page size already in the request stays.
    std::string widthPx, heightPx, widthMm, heightMm;
    bool diameter = false;
    std::string out;
};

struct MapOptions {
    DesignOptions design;
    std::string x, y;
    std::string xWidth, yWidth;
    std::string size = "300";
    std::string plane = "both";
    // 0 stands for all cores. The parser's range for --threads starts at 1, so 0 gets here only
    // when the option is left out.
    unsigned threads = 0;
    std::string format = "grid";
    std::string out;
};

struct SweepOptions {
    DesignOptions design;
    std::string parameter;
    std::string from, to;
    // This 0 does not reach sweep: --steps is required and the parser holds it between 1 and
    // 10000000, which also keeps the index arithmetic over the values inside an int.
    int steps = 0;
    bool json = false;
    std::string out;
    bool zones = false;
};

struct SolveOptions {
    DesignOptions design;
    std::vector<std::string> vary, move, targets, constraints;
    std::uint64_t seed = 0;
    bool json = false;
    std::string out;
    std::string apply;
};

struct MatchOptions {
    std::string from, fromDesign, fromAt;
    // The text of --to has two roles. Without toDesign it describes the whole target waist; with
    // it, the mode comes from the design and match takes just the range of positions from here.
    std::string to, toDesign, at;
    std::string lenses, lensFile;
    // 0 means not given, since the parser accepts 1 and 2 alone; match then takes one lens per
    // region.
    int count = 0;
    std::vector<std::string> regions;
    std::string minSpacing = "0";
    std::string minOverlap = "0.5";
    std::string wavelength;
    bool json = false;
    std::string out;
    std::string design;
};

struct ToleranceOptions {
    DesignOptions design;
    std::vector<std::string> spreads, targets;
    // Kept as text so that tolerance can test the digits and the length before it converts them.
    // Forms such as "1e6" or "-1" then get a message that states the allowed range.
    std::string samples;
    std::uint64_t seed = 0;
    unsigned threads = 0;
    bool json = false;
    std::string out;
};

struct ParamsOptions {
    DesignOptions design;
    bool json = false;
};

struct MisalignOptions {
    DesignOptions design;
    std::vector<std::string> tilts;
    std::string plane = "x";
    bool json = false;
};

// A number as the window reads a typed field: the whole text, with a point
// whatever the locale; "inf" and "nan" are numbers too.
std::optional<double> number(const std::string& text)
{
    // The whole text has to be a number, so "12mm" gives no value rather than 12. Infinity and NaN
    // pass, which is why callers that need a finite or a positive number test for it themselves.
    double value = 0.0;
    if (!numbertext::parseWholeNumber(text, value))
        return std::nullopt;
    return value;
}

std::string quoted(const std::string& text)
{
    return "'" + text + "'";
}

// The finite number given to an option (the ends of a range), or the
// refusal that names the option.
std::optional<Failure> finiteNumber(const char* option, const std::string& text, double& value)
{
    // An engaged result is the error here, as in the command functions: callers write "if (f =
    // ...) return f". value is assigned on success alone, so a refused text leaves the caller's
    // number as it was.
    const std::optional<double> n = number(text);
    if (!n || !std::isfinite(*n))
        return Failure{CliCommands::refused, std::string(option) + ": " + quoted(text) + " is not a finite number"};
    value = *n;
    return std::nullopt;
}

// Numbers in data files and headers: the shortest text that reads back to
// the same double.
std::string exact(double value)
{
    return numbertext::formatShortest(value);
}

// "Gap:d (mm)": a parameter and its unit, as a column header names it.
std::string withUnit(const Setup& setup, const ParameterRef& ref)
{
    std::string unit;
    // The unit comes from a fresh element of the same kind, whose parameters are walked until
    // getParameter gives null. With an index past the elements, no element from the catalogue or
    // no parameter of that name, unit stays empty and the name is written without brackets.
    if (ref.element < setup.elements.size())
        if (std::unique_ptr<MatrixGenerator> e = ElementCatalogue::create(setup.elements[ref.element].kind))
            for (int k = 0; e->getParameter(k); ++k)
                if (e->getParameterName(k) == ref.parameter)
                    unit = e->getParameterUnit(k);
    return ref.text(setup) + (unit.empty() ? std::string() : " (" + unit + ")");
}

// Numbers in the readable table: six significant digits.
std::string readable(double value)
{
    // NaN and the infinities are spelled out before the stream is used, so that their text does
    // not depend on how the standard library prints them, including a possible sign on NaN.
    if (std::isnan(value))
        return "nan";
    if (std::isinf(value))
        return value > 0 ? "inf" : "-inf";
    std::ostringstream s;
    // The classic locale keeps the decimal point and leaves out digit grouping whatever the global
    // locale says. With the default precision 1234.5678 becomes "1234.57" and 0.00001234 becomes
    // "1.234e-05".
    s.imbue(std::locale::classic());
    s << value;
    return s.str();
}

// The overrides are commands on the design, one step as a script or the
// window would make it.
std::optional<Failure> applyOverrides(Setup& setup, const DesignOptions& options)
{
    // The commands are collected first and applied together, in the order configuration,
    // wavelength, then each --set as typed. A refusal while collecting returns before the design
    // has been touched.
    std::vector<DesignCommand> commands;
    if (const std::optional<BeamPath::configuration> c = PathConfiguration::named(options.configuration))
        commands.push_back(DesignCommand::SetConfiguration{*c});
    if (!options.wavelength.empty()) {
        const std::optional<double> um = number(options.wavelength);
        // Written as a negated comparison because NaN compares false with everything: "*um <= 0.0"
        // would let it through. Infinity passes the first test and is caught by isfinite.
        if (!um || !(*um > 0.0) || !std::isfinite(*um))
            return Failure{CliCommands::refused, "--wavelength: " + quoted(options.wavelength)
                                                     + " is not a positive number of micrometres"};
        commands.push_back(DesignCommand::SetWavelength{*um});
    }
    for (const std::string& set : options.sets) {
        std::string why;
        // Each text is parsed against the design as it was read, not as earlier overrides would
        // leave it, since nothing has been applied yet at this point.
        const std::optional<DesignCommand> command = DesignCommand::parseSet(setup, set, &why);
        if (!command)
            return Failure{CliCommands::refused, "--set: " + why};
        commands.push_back(*command);
    }
    DesignDocument document(setup);
    std::string why;
    // The batch runs on a document made from the setup, and the caller's setup is assigned further
    // down, after apply has succeeded. A refused override therefore does not hand a partly changed
    // design on to the analysis.
    if (!document.apply(DesignCommand::Batch{"Command Line Overrides", std::move(commands)}, &why))
        return Failure{CliCommands::refused, why};
    setup = document.setup();
    return std::nullopt;
}

// The design of the file with the overrides applied, or why not.
std::optional<Failure> loadDesign(const DesignOptions& options, Setup& setup)
{
    SetupFile::ReadResult read = SetupFile::read(options.file);
    // A file that cannot be read gets a code of its own, unreadable, while a bad override in
    // applyOverrides gives refused. Scripts can tell the two apart by the exit code.
    if (!read)
        return Failure{CliCommands::unreadable, read.message};
    // The read result is not used again, so its setup is moved out. The overrides come last: the
    // command works on the design as overridden, and the file on disk is not written here.
    setup = std::move(*read.setup);
    return applyOverrides(setup, options);
}

// The output of a command: standard output, or the file 'out' replaced
// whole once every byte of it is ready. Handed over in pieces, so that a
// large map's text is never held whole.
class Output {
public:
    // A file is opened as soon as the object exists, so commands create their Output after the
    // checks and computations that could refuse them. With an empty name the text goes to the
    // stream and the ReplaceFile is left unopened.
    Output(const std::string& out, std::ostream& stream) : out(out), stream(stream)
    {
        if (!out.empty())
            file.open(out);
    }

    void put(const std::string& piece)
    {
        // The size is tested after the piece has been added, so the buffer may pass 64 KiB by the
        // length of one piece. Pieces are not split, and a long one goes out in a single write.
        pending += piece;
        if (pending.size() >= 64 * 1024)
            flush();
    }
    void put(char c)
    {
        pending += c;
        if (pending.size() >= 64 * 1024)
            flush();
    }

    std::optional<Failure> finish()
    {
        // What is still below the threshold sits in pending, so finish has to be called last:
        // without it the tail of the output is lost and a named file is not committed. Commands
        // that fail half way return without calling it for that reason.
        flush();
        if (out.empty()) {
            stream.flush();
            // The stream keeps its error state, so this one test after the flush also catches a
            // write that failed earlier, such as one into a full disk or a closed pipe.
            if (!stream)
                return Failure{CliCommands::refused, "cannot write to standard output"};
            return std::nullopt;
        }
        // Write errors are not checked piece by piece in flush; the result of commit decides, and
        // failure() supplies the reason for the message.
        if (file.commit())
            return std::nullopt;
        return Failure{CliCommands::refused, "cannot write " + out + ": " + file.failure()};
    }

private:
    void flush()
    {
        if (out.empty())
            stream.write(pending.data(), static_cast<std::streamsize>(pending.size()));
        else
            file.write(pending.data(), pending.size());
        // clear empties the string but leaves its capacity in common implementations, so the
        // buffer is reused from block to block.
        pending.clear();
    }

    const std::string out;
    std::ostream& stream;
    ReplaceFile file;
    std::string pending;
};

std::optional<Failure> emit(const std::string& text, const std::string& out, std::ostream& stream)
{
    // For results whose text is already complete. Opening, writing and committing happen in this
    // one call, so a command that returns a Failure earlier has not touched the output file.
    Output output(out, stream);
    output.put(text);
    return output.finish();
}

// Columns padded to their widest cell, two spaces apart; column c is
// right-aligned (numbers) where align[c] is 'r', left-aligned otherwise.
std::string alignedTable(const std::vector<std::vector<std::string>>& rows, const std::string& align)
{
    std::vector<std::size_t> width;
    for (const auto& row : rows)
        for (std::size_t c = 0; c < row.size(); ++c) {
            // Rows may differ in length. Columns are visited in order, so the list of widths lacks
            // at most the one column being looked at, and a single push_back is enough.
            if (width.size() <= c)
                width.push_back(0);
            width[c] = std::max(width[c], row[c].size());
        }
    std::string text;
    for (const auto& row : rows) {
        std::string line;
        for (std::size_t c = 0; c < row.size(); ++c) {
            // The widest cell of a column gets no padding. With the cells "z" and "length" the
            // width is 6, so "z" gets 5 spaces, before it in a column marked 'r' and after it
            // otherwise.
            const std::string pad(width[c] - row[c].size(), ' ');
            if (c > 0)
                line += "  ";
            // The test of c against the length of align comes first, so a table with more columns
            // than letters reads nothing out of range; its extra columns are left-aligned.
            line += c < align.size() && align[c] == 'r' ? pad + row[c] : row[c] + pad;
        }
        // Padding after the last left-aligned cell, or after empty cells at the end, would leave
        // trailing blanks, so they are cut before the line break is added.
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        text += line + "\n";
    }
    return text;
}

// The w and R of a beam as the table shows them (BeamReading): "inf" for a
// plane wavefront, "-" where there is no beam.
std::string radius(const std::optional<BeamReading>& r)
{
    return r ? readable(r->w) : "-";
}

std::string curvature(const std::optional<BeamReading>& r)
{
    return r ? readable(r->R) : "-";
}

std::string reportTable(const std::string& file, const Setup& setup, const BeamAnalysis& a)
{
    // For an open path the Gouy column shows "-" even where the analysis holds a number; the other
    // columns are filled in the same way for open paths and cavities.
    const bool open = a.configuration == BeamPath::open;
    const char* configuration = PathConfiguration::word(a.configuration);
    std::string text = alignedTable({
        {"Design", file},
        {"Configuration", configuration},
        {"Wavelength", readable(setup.wavelength) + " um"},
        {"Cavity length", readable(a.cavityLength) + " mm"},
        {"Path length", readable(a.pathLength) + " mm"},
        {"Degenerate", a.degenerate ? "yes" : "no"},
    }, "ll");

    // The header row fixes the order of the cells pushed below and of the letters in the alignment
    // string: ten names, ten cells, ten letters. A new column has to be added in all three places.
    std::vector<std::vector<std::string>> planes = {
        {"Plane", "A", "B (mm)", "C (1/mm)", "D", "(A+D)/2", "Stable", "w (mm)", "R (mm)", "Gouy (deg)"}};
    for (int p = 0; p < 2; ++p) {
        const BeamAnalysis::Plane& pl = p == 0 ? a.x : a.y;
        planes.push_back({p == 0 ? "x" : "y", readable(pl.matrix.A), readable(pl.matrix.B),
                          readable(pl.matrix.C), readable(pl.matrix.D), readable(pl.halfTrace),
                          pl.stable ? "yes" : "no", radius(pl.beam()), curvature(pl.beam()),
                          !open && pl.gouyDeg ? readable(*pl.gouyDeg) : "-"});
    }
    // One letter per column; the 'l' in seventh place belongs to "Stable", whose cells are words.
    // The leading line break leaves a blank line between this table and the one before.
    text += "\n" + alignedTable(planes, "lrrrrrlrrr");

    std::vector<std::vector<std::string>> elements = {
        {"Element", "Kind", "z (mm)", "Length (mm)", "w in x", "w in y", "w out x", "w out y",
         "R out x", "R out y", "Waist x (z, w)", "Waist y (z, w)"}};
    // An element can hold several waists, so they share one cell: (12.5, 0.04) and (80, 0.1) give
    // "12.5, 0.04; 80, 0.1". An empty list gives "-", which keeps the column from being blank.
    auto waist = [](const std::vector<BeamAnalysis::Waist>& list) {
        std::string cell;
        for (const BeamAnalysis::Waist& w : list)
            cell += (cell.empty() ? "" : "; ") + readable(w.z) + ", " + readable(w.w);
        return cell.empty() ? std::string("-") : cell;
    };
    // Index 0 is the x plane and 1 the y plane, both in the q arrays and in the second argument of
    // reading. The two have to agree, because the reading is made for the plane that is named.
    for (const BeamAnalysis::Element& e : a.elements)
        elements.push_back({std::to_string(e.index) + " " + e.name, e.kind, readable(e.z),
                            readable(e.length), radius(a.reading(e.qIn[0], 0)),
                            radius(a.reading(e.qIn[1], 1)), radius(a.reading(e.qOut[0], 0)),
                            radius(a.reading(e.qOut[1], 1)), curvature(a.reading(e.qOut[0], 0)),
                            curvature(a.reading(e.qOut[1], 1)),
                            waist(e.waists[0]), waist(e.waists[1])});
    text += "\n" + alignedTable(elements, "llrrrrrrrrll");
    // The table ends with a line break, so the one in front of the first warning makes a blank
    // line and each later one starts a new line. The last warning is closed by the break added
    // after the loop.
    for (const std::string& warning : a.warnings)
        text += "\nWarning: " + warning;
    if (!a.warnings.empty())
        text += "\n";
    return text;
}

std::optional<Failure> report(const ReportOptions& o, std::ostream& out)
{
    Setup setup;
    // The pattern of all commands that need a design: an engaged Failure is passed straight up to
    // run, and setup is used only after this test has let it through.
    if (std::optional<Failure> f = loadDesign(o.design, setup))
        return f;
    std::string why;
    const std::optional<BeamAnalysis> analysis = AnalysisReport::analyse(setup, &why);
    if (!analysis)
        return Failure{CliCommands::refused, why};
    // Both forms are made from the same analysis. dump(2) ends without a line break, so one is
    // added; the table already brings its own.
    if (o.json)
        return emit(AnalysisReport::toJson(setup, *analysis).dump(2) + "\n", o.out, out);
    return emit(reportTable(o.design.file, setup, *analysis), o.out, out);
}

// The reason the window would show no beam for this analysis (BeamToDraw),
// or none when it draws one; a plane without a beam is then written as "-".
std::optional<std::string> noBeam(const BeamAnalysis& a)
{
    // lack names a reason that rules out the beam as a whole, and each such case returns its own
    // sentence. Lack::none leaves the switch and goes on to the test of the single planes.
    switch (BeamToDraw::lack(a)) {
    case BeamToDraw::Lack::invalidWavelength:
        return "the wavelength must be a positive number of micrometres";
    case BeamToDraw::Lack::initialBeam:
        return "an open path needs an initial beam (\"initial_beam\" in the setup file)";
    case BeamToDraw::Lack::stability:
        return "the cavity is not stable in both planes ((A+D)/2 = " + readable(a.x.halfTrace)
               + " in x, " + readable(a.y.halfTrace) + " in y): it has no beam to sample";
    case BeamToDraw::Lack::degenerate:
        return "the round trip is the unit matrix (degenerate): every beam is its own eigen beam";
    case BeamToDraw::Lack::eigenBeam:
        return "the cavity has no eigen beam";
    case BeamToDraw::Lack::none:
        break;
    }
    // One drawn plane is enough for the command to go on. The other plane's readings are then
    // empty, which the tables write as "-" and the data rows as nan.
    if (BeamToDraw::drawn(a, 0) || BeamToDraw::drawn(a, 1))
        return std::nullopt;
    if (a.configuration == BeamPath::open)
        return std::string("no Gaussian beam in x: the initial beam has no real radius");
    return "no Gaussian beam in x: the round trip is on the edge of stability ((A+D)/2 = "
           + readable(a.x.halfTrace) + ")";
}

std::optional<Failure> beam(const BeamOptions& o, std::ostream& out)
{
    Setup setup;
    if (std::optional<Failure> f = loadDesign(o.design, setup))
        return f;
    // Stays empty when --step is not given; the sampler then keeps its own step size, because
    // setStepSize is called only with a value.
    std::optional<double> step;
    if (!o.step.empty()) {
        step = number(o.step);
        if (!step || !(*step > 0.0) || !std::isfinite(*step))
            return Failure{CliCommands::refused,
                           "--step: " + quoted(o.step) + " is not a positive number of millimetres"};
    }
    std::string why;
    const std::optional<BeamAnalysis> analysis = AnalysisReport::analyse(setup, &why);
    if (!analysis)
        return Failure{CliCommands::refused, why};
    // This has to stand before the sampler is run: further down both planes' q are dereferenced
    // without a test of their own.
    if (const std::optional<std::string> reason = noBeam(*analysis))
        return Failure{CliCommands::refused, *reason};

    // The sampler follows the eigen (or initial) beams the analysis found,
    // on a path built from the same setup, as "Save Plot Data ..." does.
    std::unique_ptr<BeamPath> path = setup.toPath(&why);
    if (!path)
        return Failure{CliCommands::refused, why};
    Propagation sampler;
    // The sampler is given a bare pointer, so the path has to outlive it. Declaring path first
    // ensures this, since locals are destroyed in reverse order.
    sampler.setBeamPath(path.get());
    // The M^2 factors are taken from the analysis and set before run, so that the sampled radii
    // rest on the same beam quality as the report's.
    sampler.setM2(analysis->x.m2, analysis->y.m2);
    if (step)
        sampler.setStepSize(*step);
    sampler.run(*analysis->x.q, *analysis->y.q, Q::undefined);
    // Checked before the output is opened, so that an empty sampling gives a refusal and not a
    // file that holds a header alone.
    if (sampler.getSamples() == 0)
        return Failure{CliCommands::refused, "the sampler recorded no positions"};

    Output output(o.out, out);
    const int samples = sampler.getSamples();
    // Stands in for w and R where a sample has no beam in a plane. Each row thus keeps its five
    // columns, and a reader that splits at tabs finds R of y in the same place throughout.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    if (o.windowFormat) {
        // The rows of Propagation::writedata, byte for byte: the stream's
        // default six digits, each value followed by a tab.
        std::ostringstream row;
        row.imbue(std::locale::classic());
        for (int k = 0; k < samples; ++k) {
            const unsigned int i = static_cast<unsigned int>(k);
            const std::optional<BeamReading> rx = sampler.getSampleReading(i, Q::x);
            const std::optional<BeamReading> ry = sampler.getSampleReading(i, Q::y);
            // Empties the text of the reused stream. Its locale and number format stay, so they
            // are set once, before the loop.
            row.str(std::string());
            row << sampler.getSamplez(i) << '\t' << (rx ? rx->w : nan) << '\t' << (rx ? rx->R : nan) << '\t'
                << (ry ? ry->w : nan) << '\t' << (ry ? ry->R : nan) << '\t' << '\n';
            output.put(row.str());
        }
        return output.finish();
    }
    if (o.format == "csv") {
        output.put(BeamCsv::header());
        // All rows come from the same sampler that the other formats read, so the choice of format
        // changes the text and not the positions sampled.
        for (int k = 0; k < samples; ++k)
            output.put(BeamCsv::row(sampler, static_cast<unsigned int>(k)));
        return output.finish();
    }
    // A header naming the columns, then z, w and R of x and of y, each in
    // the shortest text that reads back to the same double.
    output.put("# z_mm\tw_x_mm\tR_x_mm\tw_y_mm\tR_y_mm\n");
    for (int k = 0; k < samples; ++k) {
        // What BeamReading reads: "inf" for a plane wavefront, "nan" where a
        // sample carries no beam.
        const unsigned int i = static_cast<unsigned int>(k);
        const std::optional<BeamReading> rx = sampler.getSampleReading(i, Q::x);
        const std::optional<BeamReading> ry = sampler.getSampleReading(i, Q::y);
        output.put(exact(sampler.getSamplez(i)) + "\t" + exact(rx ? rx->w : nan) + "\t" + exact(rx ? rx->R : nan)
                   + "\t" + exact(ry ? ry->w : nan) + "\t" + exact(ry ? ry->R : nan) + "\n");
    }
    return output.finish();
}

// A figure of the design for print, its format from the output's name.
std::optional<Failure> plot(const PlotOptions& o)
{
    // Tested first because it needs nothing but the name: a wrong ending is reported before the
    // design is read or a figure is computed. It counts as usage, so the help text follows the
    // message.
    if (!FigureWriter::formatOf(o.out))
        return Failure{CliCommands::usage, "-o: " + quoted(o.out) + " does not end in .svg, .pdf or .png"};
    PlotFigure::Request request;
    // Dereferenced without a test, because the parser has already limited --what and --quantity to
    // fixed lists of words. A word added to one of those lists in run must be known to PlotFigure
    // as well.
    request.what = *PlotFigure::whatOf(o.what);
    request.quantity = *PlotFigure::quantityOf(o.quantity);
    request.diameter = o.diameter;
    request.steps = o.steps;
    request.at = o.at;
    // The three texts are paired with their option names so that the message can name the first
    // one that is missing. For the other kinds of plot these options are neither needed nor read.
    if (request.what == PlotFigure::What::parameter)
        for (const auto& [given, option] : {std::pair{&o.parameter, "--param"}, {&o.from, "--from"}, {&o.to, "--to"}})
            if (given->empty())
                return Failure{CliCommands::usage, std::string(option) + " is required with --what parameter"};
    // One option of a pair is enough to choose the unit. --width-px alone sets px, passes the test
    // for mixed units and is then refused for its missing height.
    const bool px = !o.widthPx.empty() || !o.heightPx.empty();
    const bool mm = !o.widthMm.empty() || !o.heightMm.empty();
    if (px && mm)
        return Failure{CliCommands::usage, "give the size in pixels or in millimetres, not both"};
    if ((px && (o.widthPx.empty() || o.heightPx.empty())) || (mm && (o.widthMm.empty() || o.heightMm.empty())))
        return Failure{CliCommands::usage, "give both the width and the height"};
    std::string why;
    if (px || mm) {
        const std::string& w = px ? o.widthPx : o.widthMm;
        const std::string& h = px ? o.heightPx : o.heightMm;
        const std::optional<double> wv = number(w);
        const std::optional<double> hv = number(h);
        // wv is looked at first, so when both texts are wrong the message quotes the width. Limits
        // on the size are left to PageSize, which gives its own reason through why.
        if (!wv || !hv)
            return Failure{CliCommands::refused, (px ? "--width-px/--height-px: " : "--width-mm/--height-mm: ")
                                                     + quoted(!wv ? w : h) + " is not a number"};
        const std::optional<PageSize> page = px ? PageSize::pixels(*wv, *hv, &why) : PageSize::millimetres(*wv, *hv, &why);
        if (!page)
            return Failure{CliCommands::refused, why};
        request.page = *page;
    }
    if (!o.step.empty()) {
        const std::optional<double> step = number(o.step);
        if (!step || !(*step > 0.0) || !std::isfinite(*step))
            return Failure{CliCommands::refused,
                           "--step: " + quoted(o.step) + " is not a positive number of millimetres"};
        request.step = *step;
    }
    // The range is parsed only for a parameter plot. finiteNumber writes straight into the
    // request, and since a failure returns at once, a half-filled request is not used.
    if (request.what == PlotFigure::What::parameter) {
        request.parameter = o.parameter;
        if (std::optional<Failure> f = finiteNumber("--from", o.from, request.from))
            return f;
        if (std::optional<Failure> f = finiteNumber("--to", o.to, request.to))
            return f;
    }

    Setup setup;
    if (std::optional<Failure> f = loadDesign(o.design, setup))
        return f;
    // The design is loaded and the figure computed after all options have been checked. The file
    // is written last, so a design that is refused leaves an existing figure alone.
    const std::optional<Figure> figure = PlotFigure::make(setup, request, &why);
    if (!figure)
        return Failure{CliCommands::refused, why};
    if (!FigureWriter::write(*figure, o.out, request.page.pngScale, &why))
        return Failure{CliCommands::refused, why};
    return std::nullopt;
}

std::optional<Failure> map(const MapOptions& o, std::ostream& out)
{
    Setup setup;
    if (std::optional<Failure> f = loadDesign(o.design, setup))
        return f;

    StabilityGrid::Request request;
    // An axis not given is the one the design's own diagram sweeps.
    struct Axis {
        // The two axes go through the same steps, so each entry gathers what differs: the texts
        // typed, the option's name for messages, the axis saved in the design and the places in
        // the request to fill. The references and pointers lead into o, setup and request, which
        // all outlive the array.
        const std::string& given;
        const std::string& width;
        const char* option;
        const Setup::Axis* saved;
        ParameterRef* ref;
        double* fullWidth;
    };
    Axis axes[2] = {
        {o.x, o.xWidth, "--x", setup.diagram ? &setup.diagram->x : nullptr, &request.x, &request.xWidth},
        {o.y, o.yWidth, "--y", setup.diagram ? &setup.diagram->y : nullptr, &request.y, &request.yWidth}};
    for (Axis& axis : axes) {
        std::string text = axis.given;
        // The width comes from the option if given, else from the design's diagram if the axis
        // itself was taken from there, else it is 10. With a saved width of 40, no --x gives 40,
        // --x alone gives 10, and --x-width 5 gives 5 either way.
        double width = 10.0;
        if (text.empty()) {
            // saved is null when the design has no diagram. This is a usage error and not a
            // refusal, because the command line lacks an option that this design makes necessary.
            if (!axis.saved)
                return Failure{CliCommands::usage, std::string(axis.option)
                                                       + " is required: the design names no stability diagram"};
            // The saved axis is turned into the same ELEMENT:PARAM text a user would type, so both
            // go through resolve and a name that no longer fits the design is refused in the same
            // way.
            text = axis.saved->element + ":" + axis.saved->parameter;
            width = axis.saved->width;
        }
        std::string why;
        const std::optional<ParameterRef> ref = ParameterRef::resolve(setup, text, &why);
        if (!ref)
            return Failure{CliCommands::refused, std::string(axis.option) + ": " + why};
        *axis.ref = *ref;
        // Applied last, so it also overrides the width of a saved axis. Infinity and nan count as
        // numbers for number(), so further limits on the width are left to the grid.
        if (!axis.width.empty()) {
            const std::optional<double> w = number(axis.width);
            if (!w)
                return Failure{CliCommands::refused, std::string(axis.option) + "-width: "
                                                         + quoted(axis.width) + " is not a number"};
            width = *w;
        }
        *axis.fullWidth = width;
    }

    // "N" or "NXxNY"; the grid's own checks refuse 0 and sizes too large.
    const std::size_t times = o.size.find('x');
    // substr with npos takes the whole text, so "300" gives 300 for both axes, while "400x200"
    // gives 400 columns and 200 rows.
    const std::string nx = o.size.substr(0, times);
    const std::string ny = times == std::string::npos ? nx : o.size.substr(times + 1);
    // stoi cannot fail here: checkSize has let through parts of one to nine digits, and 999999999
    // still fits an int. The default "300" keeps to the same form.
    request.nx = std::stoi(nx);
    request.ny = std::stoi(ny);
    // The parser allows x, y and both; "both" is the case left over and is passed on as
    // Q::undefined.
    request.plane = o.plane == "x" ? Q::x : o.plane == "y" ? Q::y : Q::undefined;
    request.threads = o.threads;

    std::string why;
    // The whole grid is computed before the output is opened, so the loops below only format it
    // and a refused request writes nothing.
    const std::optional<StabilityGrid::Result> grid = StabilityGrid::compute(setup, request, &why);
    if (!grid)
        return Failure{CliCommands::refused, why};

    Output output(o.out, out);
    // Cells are stored row by row: cell (i, j) is at j * cols + i. With 300 columns, column 5 of
    // row 2 has index 605. The product is formed in size_t, so it does not overflow an int on a
    // large map.
    const std::size_t cols = static_cast<std::size_t>(grid->nx);
    if (o.format == "points") {
        // The rows of the window's map data file: one per stable cell,
        // columns outer, under a header naming the columns. The values are
        // the very ones the cell was evaluated at (the grid's, which Python's
        // map gives too), in the shortest text that reads back to them.
        output.put("# x: " + withUnit(setup, request.x) + "\ty: " + withUnit(setup, request.y) + "\n");
        // Columns run in the outer loop here, the other way round from the grid format below. The
        // order is part of the file's form, so the loops cannot be swapped to follow the storage.
        for (int i = 0; i < grid->nx; ++i)
            for (int j = 0; j < grid->ny; ++j)
                if (grid->at(i, j))
                    output.put(exact(grid->xValues[static_cast<std::size_t>(i)]) + "\t"
                               + exact(grid->yValues[static_cast<std::size_t>(j)]) + "\n");
    } else if (o.format == "pgm") {
        // Binary graymap, stable white, oriented as the window draws the
        // map: low x on the left, low y at the top, so image row 0 is grid
        // row 0.
        output.put("P5\n" + std::to_string(grid->nx) + " " + std::to_string(grid->ny) + "\n255\n");
        // A binary graymap wants its rows one after the other, each from left to right, and this
        // is how the cells are stored. They can therefore be written in index order, one byte
        // each.
        for (std::size_t k = 0; k < grid->stable.size(); ++k)
            output.put(grid->stable[k] ? '\xff' : '\0');
    } else {
        // The first line as it always was; then the value of every column
        // and of every row, in the order the marks follow.
        output.put("# x " + request.x.text(setup) + " " + exact(grid->xFrom) + " " + exact(grid->xTo)
                   + ", y " + request.y.text(setup) + " " + exact(grid->yFrom) + " " + exact(grid->yTo)
                   + "\n");
        // Two passes over one loop body: first the column values, then the row values, each on a
        // line that starts with its label. The pairs hold pointers, so the vectors are not copied.
        for (const auto& [label, values] : {std::pair<const char*, const std::vector<double>*>{"# x values", &grid->xValues},
                                            std::pair<const char*, const std::vector<double>*>{"# y values", &grid->yValues}}) {
            output.put(label);
            for (const double v : *values)
                output.put("\t" + exact(v));
            output.put('\n');
        }
        for (int j = 0; j < grid->ny; ++j) {
            for (std::size_t i = 0; i < cols; ++i) {
                if (i > 0)
                    output.put('\t');
                output.put(grid->stable[static_cast<std::size_t>(j) * cols + i] ? '1' : '0');
            }
            output.put('\n');
        }
    }
    return output.finish();
}

std::optional<Failure> sweep(const SweepOptions& o, std::ostream& out)
{
    Setup setup;
    if (std::optional<Failure> f = loadDesign(o.design, setup))
        return f;
    std::string why;
    // Resolved after the overrides, so --param is looked up in the design that will be swept.
    const std::optional<ParameterRef> ref = ParameterRef::resolve(setup, o.parameter, &why);
    if (!ref)
        return Failure{CliCommands::refused, "--param: " + why};
    double from = 0.0;
    double to = 0.0;
    if (std::optional<Failure> f = finiteNumber("--from", o.from, from))
        return f;
    if (std::optional<Failure> f = finiteNumber("--to", o.to, to))
        return f;

    // 'steps' values from A to B, both ends included, B exactly. They are
    // formed, evaluated and written a chunk at a time, so that memory stays
    // the same whatever the count; every value's numbers are those of a
    // sweep over all values at once.
    const int steps = o.steps;
    // The test for k == 0 comes first, so a single step gives A and the division by steps - 1 = 0
    // is not reached. The last value is B itself, free of rounding. From 0 to 10 in 5 steps, k = 1
    // gives 10 * 1 / 4 = 2.5.
    auto valueAt = [&](int k) {
        return k == 0 ? from : k == steps - 1 ? to : from + (to - from) * k / (steps - 1);
    };
    // Bounds the rows held at once. 100000 steps run as one chunk of 65536 and one of 34464, the
    // latter cut short by the min in evaluate.
    constexpr int chunkRows = 65536;
    std::vector<double> values;
    auto evaluate = [&](int first) {
        const int n = std::min(chunkRows, steps - first);
        // values is shared between the calls and is resized rather than remade; the shorter last
        // chunk drops the old tail this way, so no stale values are swept.
        values.resize(static_cast<std::size_t>(n));
        for (int k = 0; k < n; ++k)
            values[static_cast<std::size_t>(k)] = valueAt(first + k);
        return Sweep::run(setup, *ref, values, 0, &why);
    };
    // Whatever refuses the sweep refuses its first chunk, before anything
    // is written.
    std::optional<Sweep::Result> r = evaluate(0);
    // r already holds the first chunk when the loop starts, which is why the loop calls evaluate
    // only for first > 0. Moving this call behind the creation of Output would let a refused sweep
    // open its file.
    if (!r)
        return Failure{CliCommands::refused, why};
    // For the zones, one byte of stability per value: the values themselves
    // are formed again from their index.
    std::vector<unsigned char> stability;
    // Reserved in one go, one byte for each value, so ten million steps take about 10 MB here
    // instead of all the result columns.
    if (o.zones)
        stability.reserve(static_cast<std::size_t>(steps));

    // From here on rows may already have left the buffer. A later refusal returns without finish,
    // so a file named by -o is not committed.
    Output output(o.out, out);
    // The JSON text of one document as nlohmann's dump(2) lays it out,
    // written row by row.
    if (o.json)
        output.put("{\n  \"parameter\": " + nlohmann::ordered_json(ref->text(setup)).dump()
                   + ",\n  \"values\": [\n");
    else
        output.put("# value: " + withUnit(setup, *ref)
                   + "\thalf_trace_x\thalf_trace_y\tstable_x\tstable_y\tw_x_mm\tw_y_mm\n");
    for (int first = 0; first < steps;) {
        if (first > 0) {
            r = evaluate(first);
            if (!r)
                return Failure{CliCommands::refused, why};
        }
        // The columns of the result are parallel vectors: index k means the same value of the
        // parameter in all of them, and k counts within the chunk, not over the whole sweep.
        for (std::size_t k = 0; k < r->value.size(); ++k) {
            if (o.json) {
                nlohmann::ordered_json row = nlohmann::ordered_json::object();
                row["value"] = AnalysisReport::number(r->value[k]);
                row["half_trace_x"] = AnalysisReport::number(r->halfTraceX[k]);
                row["half_trace_y"] = AnalysisReport::number(r->halfTraceY[k]);
                row["stable_x"] = r->stableX[k] != 0;
                row["stable_y"] = r->stableY[k] != 0;
                row["w_x_mm"] = AnalysisReport::number(r->wX[k]);
                row["w_y_mm"] = AnalysisReport::number(r->wY[k]);
                std::string text = row.dump(2);
                // A row sits two levels deep in the document, hence four spaces at its start and
                // after each of its line breaks. The JSON text escapes line breaks inside strings,
                // so each one met here belongs to the layout.
                std::string indented = "    ";
                for (char c : text) {
                    indented += c;
                    if (c == '\n')
                        indented += "    ";
                }
                // The position in the whole sweep decides, not the one in the chunk: JSON allows
                // no comma after the last entry, while the last row of an earlier chunk still
                // needs one.
                const bool last = first + static_cast<int>(k) + 1 == steps;
                output.put(indented + (last ? "\n" : ",\n"));
            } else {
                output.put(exact(r->value[k]) + "\t" + exact(r->halfTraceX[k]) + "\t"
                           + exact(r->halfTraceY[k]) + "\t" + (r->stableX[k] ? "1" : "0") + "\t"
                           + (r->stableY[k] ? "1" : "0") + "\t" + exact(r->wX[k]) + "\t"
                           + exact(r->wY[k]) + "\n");
            }
        }
        // Bit 0 is x and bit 1 is y, so 1 means stable in x alone, 2 in y alone and 3 in both.
        // Comparing two bytes thus finds a change in either plane at once.
        if (o.zones)
            for (std::size_t k = 0; k < r->value.size(); ++k)
                stability.push_back(static_cast<unsigned char>((r->stableX[k] ? 1 : 0) | (r->stableY[k] ? 2 : 0)));
        first += static_cast<int>(r->value.size());
    }
    std::optional<StableZones::Result> zones;
    if (o.zones) {
        // The zones need the values next to each change of stability and
        // the two ends, nothing between: a sweep of those alone has the
        // same runs.
        Sweep::Result seams;
        // Keeps both neighbours of each change and the two ends. For the bytes 0 0 3 3 3 0 the
        // positions 0, 1, 2, 4 and 5 are kept and 3 is dropped, so the run of 3s still begins and
        // ends where it did.
        for (int k = 0; k < steps; ++k) {
            const std::size_t i = static_cast<std::size_t>(k);
            // The order of the tests matters: the first and the last index are settled before
            // stability[i - 1] and stability[i + 1] are read, which would lie outside the vector
            // there.
            const bool seam = k == 0 || k == steps - 1 || stability[i] != stability[i - 1]
                              || stability[i] != stability[i + 1];
            if (!seam)
                continue;
            // Only the value and the two stability columns are filled. The half traces and radii
            // of this reduced sweep stay empty, so StableZones::find must not come to depend on
            // them.
            seams.value.push_back(valueAt(k));
            seams.stableX.push_back(stability[i] & 1);
            seams.stableY.push_back((stability[i] >> 1) & 1);
        }
        // The edges are refined from the setup and the parameter, which is why both are passed
        // along with the reduced sweep.
        zones = StableZones::find(setup, *ref, seams, &why);
        if (!zones)
            return Failure{CliCommands::refused, why};
    }
    if (o.json) {
        // Closes the array of values without a line break, since it is not yet settled whether a
        // comma and the zones follow or the end of the document.
        output.put("  ]");
        if (zones) {
            // As nlohmann's dump(2) lays out the key inside the document.
            std::string text = StableZones::toJson(*zones).dump(2);
            // Only the breaks inside the text are indented, by the two spaces of a key at the top
            // level; the first line follows its key directly and needs none.
            std::string indented;
            for (char c : text) {
                indented += c;
                if (c == '\n')
                    indented += "  ";
            }
            output.put(",\n  \"zones\": " + indented);
        }
        output.put("\n}\n");
    } else if (zones) {
        // Two blocks, x and then y, each written with its header even if the plane has no stable
        // zone, so a reader finds both in a fixed order.
        for (int p = 0; p < 2; ++p) {
            // After the rows, so that a reader of the rows stops at the
            // blank line.
            std::string text = std::string("\nstable zones in ") + (p == 0 ? "x" : "y")
                               + "\nfrom\tto\twidth\tw_min_mm\n";
            for (const StableZones::Zone& z : p == 0 ? zones->x : zones->y)
                text += exact(z.from) + "\t" + exact(z.to) + "\t" + exact(z.width) + "\t" + exact(z.wMin) + "\n";
            output.put(text);
        }
    }
    return output.finish();
}

// Every parameter of the design as the other commands name it, with its
// value (the overrides applied) and unit.
std::optional<Failure> params(const ParamsOptions& o, std::ostream& out)
{
    Setup setup;
    if (std::optional<Failure> f = loadDesign(o.design, setup))
        return f;
    // The JSON list and the text are filled in the same loop and one of them is written at the
    // end, so both list the same parameters in the same order.
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    std::string text = "# parameter\tvalue\tunit\n";
    for (std::size_t i = 0; i < setup.elements.size(); ++i) {
        const std::unique_ptr<MatrixGenerator> kind = ElementCatalogue::create(setup.elements[i].kind);
        for (const Setup::Parameter& p : setup.elements[i].parameters) {
            ParameterRef ref;
            ref.element = i;
            ref.parameter = p.name;
            std::string unit;
            // kind is null when the catalogue makes no element for this kind. The loop is then
            // skipped and the parameter is listed with an empty unit instead of being left out.
            for (int k = 0; kind && kind->getParameter(k); ++k)
                if (kind->getParameterName(k) == p.name)
                    unit = kind->getParameterUnit(k);
            // The name is made from a reference by index and written out by ref.text, the same
            // function that the sweep and the map use for their headers.
            const std::string name = ref.text(setup);
            text += name + "\t" + exact(p.value) + "\t" + unit + "\n";
            nlohmann::ordered_json row = nlohmann::ordered_json::object();
            row["parameter"] = name;
            row["value"] = AnalysisReport::number(p.value);
            row["unit"] = unit;
            list.push_back(std::move(row));
        }
    }
    if (o.json) {
        nlohmann::ordered_json doc = nlohmann::ordered_json::object();
        doc["parameters"] = std::move(list);
        // This command has no output option, so the empty name sends the text to standard output.
        return emit(doc.dump(2) + "\n", std::string(), out);
    }
    return emit(text, std::string(), out);
}

std::optional<Failure> misalign(const MisalignOptions& o, std::ostream& out)
{
    Setup setup;
    if (std::optional<Failure> f = loadDesign(o.design, setup))
        return f;
    std::vector<Misalignment::Tilt> tilts;
    for (const std::string& tilt : o.tilts) {
        // Values never hold '=', element names may.
        const std::size_t equals = tilt.rfind('=');
        if (equals == std::string::npos)
            return Failure{CliCommands::refused, "--tilt: " + quoted(tilt) + " is not ELEMENT=URAD"};
        std::string why;
        const std::optional<std::size_t> element = Misalignment::mirror(setup, tilt.substr(0, equals), &why);
        if (!element)
            return Failure{CliCommands::refused, "--tilt: " + why};
        const std::string valueText = tilt.substr(equals + 1);
        const std::optional<double> urad = number(valueText);
        if (!urad || !std::isfinite(*urad))
            return Failure{CliCommands::refused, "--tilt: " + quoted(valueText) + " is not a finite number of microradians"};
        // The element is kept by its index and the angle in microradians. The tilts stay in the
        // order typed, and repeated ones are passed on as they are, so how they combine is up to
        // Misalignment::compute.
        tilts.push_back({*element, *urad});
    }
    std::string why;
    const std::optional<Misalignment::Result> r =
        Misalignment::compute(setup, tilts, o.plane == "y" ? Q::y : Q::x, &why);
    if (!r)
        return Failure{CliCommands::refused, why};
    if (o.json)
        return emit(Misalignment::toJson(*r).dump(2) + "\n", std::string(), out);
    std::vector<std::vector<std::string>> rows = {{"Element", "Offset (um)", "Angle (urad)"}};
    for (const Misalignment::Element& e : r->elements)
        rows.push_back({std::to_string(e.index) + " " + e.name, std::isnan(e.offsetUm) ? "-" : readable(e.offsetUm),
                        std::isnan(e.angleUrad) ? "-" : readable(e.angleUrad)});
    std::string text = "Plane " + std::string(o.plane == "y" ? "y" : "x") + "\n\n" + alignedTable(rows, "lrr");
    // The first element stands for all when the note is chosen. The test for an empty list comes
    // first, because front() on an empty vector is undefined.
    if (!r->elements.empty() && std::isnan(r->elements.front().offsetUm))
        text += "\nThe round trip has no single axis ((A+D)/2 = 1).\n";
    return emit(text, std::string(), out);
}

// The words --configuration takes, as setup files write them.
std::vector<std::string> configurationWords()
{
    // Built from PathConfiguration itself, so the words the parser accepts are those that
    // PathConfiguration::word writes, with no second list to keep in step.
    std::vector<std::string> words;
    for (BeamPath::configuration c : PathConfiguration::all())
        words.push_back(PathConfiguration::word(c));
    return words;
}

void addDesignOptions(CLI::App& command, DesignOptions& o)
{
    // The parser keeps references to the fields of o and fills them during parse, so the struct
    // has to stay in place until then. The file is required for each command that calls this.
    command.add_option("FILE", o.file, "setup file (.quon)")->required();
    // One value per --set, and all of them kept. Without these settings a list option may take the
    // words after it too, so in "--set 1:d=5 cavity.quon" the file name could be swallowed as a
    // second override.
    command.add_option("--set", o.sets, "override one parameter before the analysis; "
                                        "repeat --set for each parameter")
        ->type_name("ELEMENT:PARAM=VALUE")
        ->expected(1)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
        ->allow_extra_args(false);
    command.add_option("--wavelength", o.wavelength, "override the wavelength")->type_name("UM");
    command.add_option("--configuration", o.configuration, "override how the path is closed")
        ->check(CLI::IsMember(configurationWords()));
}

// The solutions as a table: per solution its values, the targets as
// achieved and the residual; the sensitivities follow.
std::string solutionsTable(const Solver::Result& result)
{
    // The heading depends on the result as a whole, the note "(not converged)" on each solution.
    // Values and residual are written in the shortest text that reads back exactly, so a value
    // copied into --set is the same double; the achieved targets have six digits.
    std::string text = result.converged ? "Solutions: " + std::to_string(result.solutions.size()) + "\n"
                                        : "No solution within the tolerances; the best compromise:\n";
    int n = 0;
    for (const Solver::Solution& s : result.solutions) {
        text += "\nSolution " + std::to_string(++n) + (s.converged ? "" : " (not converged)")
                + ", residual " + numbertext::formatShortest(s.residual) + "\n";
        std::vector<std::vector<std::string>> rows = {{"Parameter", "Value"}};
        for (const auto& v : s.values)
            rows.push_back({v.first, numbertext::formatShortest(v.second)});
        text += alignedTable(rows, "lr");
        rows = {{"Target", "Achieved"}};
        for (const auto& t : s.targets)
            rows.push_back({t.first, readable(t.second)});
        text += alignedTable(rows, "lr");
        // The sensitivities are nested, a list of variables for each target, and are flattened to
        // one row per pair: 2 targets and 3 variables give 6 rows under the header.
        rows = {{"Sensitivity", "Variable", "d(target)/d(variable)"}};
        for (const auto& t : s.sensitivity)
            for (const auto& v : t.second)
                rows.push_back({t.first, v.first, readable(v.second)});
        text += alignedTable(rows, "llr");
    }
    return text;
}

std::optional<Failure> solve(const SolveOptions& o, std::ostream& out)
{
    Setup setup;
    if (std::optional<Failure> f = loadDesign(o.design, setup))
        return f;
    SolveProblem problem;
    problem.seed = o.seed;
    std::string why;
    // Variables from --vary come first and those from --move follow, whatever their order on the
    // command line, since the parser collects each option in a list of its own.
    for (const std::string& v : o.vary) {
        const std::optional<SolveProblem::Variable> variable = SolveProblem::parseVariable(setup, v, &why);
        if (!variable)
            return Failure{CliCommands::refused, "--vary: " + why};
        problem.variables.push_back(*variable);
    }
    for (const std::string& m : o.move) {
        const std::optional<SolveProblem::Variable> variable = SolveProblem::parseMove(setup, m, &why);
        if (!variable)
            return Failure{CliCommands::refused, "--move: " + why};
        problem.variables.push_back(*variable);
    }
    for (const std::string& t : o.targets) {
        const std::optional<SolveProblem::Target> target = SolveProblem::parseTarget(setup, t, &why);
        if (!target)
            return Failure{CliCommands::refused, "--target: " + why};
        problem.targets.push_back(*target);
    }
    for (const std::string& c : o.constraints) {
        const std::string prefix = "margin=";
        double margin = 0.0;
        // rfind with position 0 is a test for the prefix alone. "margin=0.1" leaves "0.1", which
        // stands for |(A+D)/2| <= 0.9. The negated comparisons also refuse nan, and if the option
        // is repeated the last margin counts.
        if (c.rfind(prefix, 0) != 0 || !numbertext::parseWholeNumber(c.substr(prefix.size()), margin)
            || !(margin >= 0.0) || !(margin < 1.0))
            return Failure{CliCommands::refused,
                           "--constraint: " + quoted(c) + " is not margin=M with 0 <= M < 1"};
        problem.margin = margin;
    }
    const std::optional<Solver::Result> result = Solver::solve(setup, problem, {}, &why);
    if (!result)
        return Failure{CliCommands::refused, why};
    // The design is saved before the result is printed, so a failed write shows an error and no
    // table. Only an empty list is refused here: a best compromise that did not converge is
    // applied as well.
    if (!o.apply.empty()) {
        if (result->solutions.empty())
            return Failure{CliCommands::refused, "--apply: there is no solution to apply"};
        DesignDocument document(setup);
        // The solution is applied as a command on a document made from the overridden setup, so
        // the saved file carries the command line's overrides together with the solution.
        if (!document.apply(Solver::command(setup, result->solutions.front()), &why))
            return Failure{CliCommands::refused, "--apply: " + why};
        std::string reason;
        if (!SetupFile::save(document.setup(), o.apply, &reason))
            return Failure{CliCommands::refused, "cannot write " + o.apply + ": " + reason};
    }
    if (o.json)
        return emit(Solver::toJson(*result).dump(2) + "\n", o.out, out);
    return emit(solutionsTable(*result), o.out, out);
}

// The yield as a table: the counts, each target quantity's distribution,
// the spread parameters by harm.
std::string toleranceTable(const std::string& file, const ToleranceSpec& spec, const Tolerance::Result& r)
{
    std::string text = "# tolerance of " + file + ": " + std::to_string(r.samples) + " samples, seed "
                       + std::to_string(spec.seed) + "\n";
    // The spreads are repeated in comment lines together with the seed and the count, so that the
    // table alone tells how to repeat the run. half is written exactly, as it enters the draws.
    for (const ToleranceSpec::Spread& s : spec.spreads)
        text += "# spread " + s.key + " " + (s.kind == ToleranceSpec::Kind::absolute ? "abs " : "rel ")
                + exact(s.half) + (s.shape == ToleranceSpec::Shape::uniform ? " uniform" : " normal") + "\n";
    text += "yield\t" + exact(r.yield) + "\nsamples\t" + std::to_string(r.samples) + "\nstable\t"
            + std::to_string(r.stable) + "\npassed\t" + std::to_string(r.passed) + "\n";
    // Without targets there is no distribution to show, so the block is left out together with its
    // header.
    if (!r.quantities.empty()) {
        text += "\n# quantity\tcount\twithin\tmean\tstd\tmin\tp05\tp50\tp95\tmax\n";
        for (const auto& q : r.quantities) {
            const Tolerance::Summary& s = q.second;
            text += q.first + "\t" + std::to_string(s.count) + "\t" + std::to_string(s.within);
            // The order of this list is that of the header line above; the two have to be changed
            // together.
            for (double v : {s.mean, s.std, s.min, s.p05, s.p50, s.p95, s.max})
                text += "\t" + exact(v);
            text += "\n";
        }
    }
    text += "\n# parameter\tharm (rank correlation with failure, the most harmful first)\n";
    for (const auto& h : r.harm)
        text += h.first + "\t" + exact(h.second) + "\n";
    return text;
}

std::optional<Failure> tolerance(const ToleranceOptions& o, std::ostream& out)
{
    // A count, checked before the design is read: a typing error costs
    // nothing.
    std::uint64_t samples = 0;
    // The order of the tests protects stoull: it runs only on one to twelve digits, and
    // 999999999999 is far below the limit of 64 bits, so it cannot throw. "1e6", "-5" and "0" all
    // end here as usage errors.
    if (o.samples.empty() || o.samples.size() > 12 || o.samples.find_first_not_of("0123456789") != std::string::npos
        || (samples = std::stoull(o.samples)) == 0)
        return Failure{CliCommands::usage, "--samples takes a whole number from 1 to "
                                               + std::to_string(Tolerance::maxSamples) + ", not " + quoted(o.samples)};
    if (samples > Tolerance::maxSamples)
        return Failure{CliCommands::refused, "--samples: at most " + std::to_string(Tolerance::maxSamples)
                                                 + " in one run; split larger studies by seed"};
    // The lower limit applies only with targets, because of the values kept for the distributions:
    // 100000000 samples with 3 targets come to 2.4 GB.
    if (!o.targets.empty() && samples > Tolerance::maxSamplesWithTargets)
        return Failure{CliCommands::refused, "--samples: at most " + std::to_string(Tolerance::maxSamplesWithTargets)
                                                 + " with targets (8 bytes per sample and target are kept)"};
    Setup setup;
    if (std::optional<Failure> f = loadDesign(o.design, setup))
        return f;
    ToleranceSpec spec;
    spec.seed = o.seed;
    std::string why;
    // Spreads keep the order typed. Each is parsed against the loaded design, so a misspelt
    // element is refused here, before a single sample is drawn.
    for (const std::string& text : o.spreads) {
        const std::optional<ToleranceSpec::Spread> spread = ToleranceSpec::parseSpread(setup, text, &why);
        if (!spread)
            return Failure{CliCommands::refused, "--spread: " + why};
        spec.spreads.push_back(*spread);
    }
    for (const std::string& text : o.targets) {
        const std::optional<SolveProblem::Target> target = ToleranceSpec::parseTarget(setup, text, &why);
        if (!target)
            return Failure{CliCommands::refused, "--target: " + why};
        spec.targets.push_back(*target);
    }
    const std::optional<Tolerance::Result> result = Tolerance::run(setup, spec, samples, o.threads, &why);
    if (!result)
        return Failure{CliCommands::refused, why};
    if (o.json)
        return emit(Tolerance::toJson(*result).dump(2) + "\n", o.out, out);
    return emit(toleranceTable(o.design.file, spec, *result), o.out, out);
}

// The default wavelength of a problem typed without a design, um.
constexpr double kMatchWavelengthUm = 1.064;

// A design named for the source or the target, with --wavelength applied
// to it as to every other command's design.
std::optional<Failure> matchDesign(const std::string& file, const std::string& wavelength, Setup& setup)
{
    // Only the file and the wavelength are filled in; the empty list of overrides adds nothing.
    // Going through loadDesign gives these designs the same checks and error codes as elsewhere.
    DesignOptions options;
    options.file = file;
    options.wavelength = wavelength;
    return loadDesign(options, setup);
}

// One row per solution, tab-separated exact numbers under '#' headers.
std::string matchTable(const ModeMatch::Problem& problem, const ModeMatch::Result& r)
{
    std::string text = "# mode matching: " + std::to_string(r.solutions.size()) + " solution"
                       + (r.solutions.size() == 1 ? "" : "s") + " from " + std::to_string(r.combinations)
                       + " combination" + (r.combinations == 1 ? "" : "s") + " of focal lengths"
                       + (r.cancelled ? " (cancelled)" : "") + "\n";
    // The problem holds its wavelength in millimetres like its other lengths, so the factor 1000
    // brings it back to the micrometres that the header names.
    text += "# wavelength_um " + exact(problem.wavelength * 1000.0) + "\n";
    text += "# rank\toverlap\tsensitivity_per_mm";
    // The header has one f and z pair per lens of the problem, while the rows below loop over the
    // lenses of each solution. The columns line up because a solution places each of the problem's
    // lenses.
    for (std::size_t i = 1; i <= problem.lenses.size(); ++i)
        text += "\tf" + std::to_string(i) + "_mm\tz" + std::to_string(i) + "_mm";
    text += "\ttarget_z_mm\twaist_w_x_mm\twaist_z_x_mm\twaist_w_y_mm\twaist_z_y_mm\n";
    std::size_t rank = 0;
    for (const ModeMatch::Solution& s : r.solutions) {
        text += std::to_string(++rank) + "\t" + exact(s.overlap) + "\t" + exact(s.sensitivity);
        for (const ModeMatch::PlacedLens& l : s.lenses)
            text += "\t" + exact(l.f) + "\t" + exact(l.z);
        text += "\t" + exact(s.targetZ) + "\t" + exact(s.waistW[0]) + "\t" + exact(s.waistZ[0]) + "\t"
                + exact(s.waistW[1]) + "\t" + exact(s.waistZ[1]) + "\n";
    }
    return text;
}

std::optional<Failure> match(const MatchOptions& o, std::ostream& out, std::ostream& err)
{
    // The parser cannot say "one of these two" with the rules set in run, so it is checked here.
    // The opposite case, --from together with --from-design, has been refused by then.
    if (o.from.empty() && o.fromDesign.empty())
        return Failure{CliCommands::usage, "--from or --from-design is required"};
    if (o.to.empty() && o.toDesign.empty())
        return Failure{CliCommands::usage, "--to or --to-design is required"};
    ModeMatch::Problem problem;
    std::string why;
    // The wavelength: a design's (after --wavelength), else --wavelength,
    // else the default; a source and a target design must agree.
    std::optional<double> wavelengthUm;
    std::optional<Setup> fromSetup, toSetup;
    // Runs over the source and then the target, skipping one that is not named. The pointers let
    // the same steps fill fromSetup or toSetup, which stay empty without a design and so choose
    // the branches further down.
    for (const auto& [file, slot] : {std::pair<const std::string*, std::optional<Setup>*>{&o.fromDesign, &fromSetup},
                                     {&o.toDesign, &toSetup}}) {
        if (file->empty())
            continue;
        Setup setup;
        if (std::optional<Failure> f = matchDesign(*file, o.wavelength, setup))
            return f;
        // An exact comparison: 1.064 and 1.0641 are refused. --wavelength has been applied to both
        // designs by matchDesign, so giving it makes the two equal and the test passes.
        if (wavelengthUm && *wavelengthUm != setup.wavelength)
            return Failure{CliCommands::refused, "the two designs have different wavelengths ("
                                                     + exact(*wavelengthUm) + " and " + exact(setup.wavelength)
                                                     + " um): give one with --wavelength"};
        wavelengthUm = setup.wavelength;
        *slot = std::move(setup);
    }
    // Reached without a design only. With one, --wavelength has already been checked and applied
    // as an override, so it must not be read a second time here.
    if (!wavelengthUm) {
        wavelengthUm = kMatchWavelengthUm;
        if (!o.wavelength.empty()) {
            const std::optional<double> um = number(o.wavelength);
            if (!um || !(*um > 0.0) || !std::isfinite(*um))
                return Failure{CliCommands::refused, "--wavelength: " + quoted(o.wavelength)
                                                         + " is not a positive number of micrometres"};
            wavelengthUm = *um;
        }
    }
    // From micrometres to the millimetres that match works in: 1.064 becomes 0.001064. The beams
    // and targets below are formed with this value, so it has to be set first.
    problem.wavelength = *wavelengthUm * 0.001;

    if (fromSetup) {
        const std::optional<ModeMatch::Beam> b = ModeMatch::beamFromDesign(*fromSetup, o.fromAt, &why);
        if (!b)
            return Failure{CliCommands::refused, "--from-design: " + why};
        problem.source = *b;
    } else {
        const std::optional<MatchSpec::Waist> w = MatchSpec::parseSource(o.from, &why);
        if (!w)
            return Failure{CliCommands::refused, "--from: " + why};
        problem.source = ModeMatch::waist(*w->w0, w->lo, w->m2, problem.wavelength);
    }
    // The second argument is true only without a target design. That is the case in which w0 is
    // dereferenced below; with a design just the range lo to hi is used.
    const std::optional<MatchSpec::Waist> t = MatchSpec::parseTarget(o.to, !toSetup, &why);
    if (!t)
        return Failure{CliCommands::refused, "--to: " + why};
    if (toSetup) {
        const std::optional<ModeMatch::Target> target = ModeMatch::targetFromDesign(*toSetup, o.at, t->lo, t->hi, &why);
        if (!target)
            return Failure{CliCommands::refused, "--to-design: " + why};
        problem.target = *target;
    } else {
        problem.target = ModeMatch::waistTarget(*t->w0, problem.wavelength, t->lo, t->hi);
    }

    ModeMatch::Lens lens;
    // A file of lenses comes first, then --lenses, then the stock list. The parser refuses the
    // first two together, so the order decides nothing the user typed.
    if (!o.lensFile.empty()) {
        const std::optional<std::vector<double>> list = MatchSpec::readLensFile(o.lensFile, &why);
        if (!list)
            return Failure{CliCommands::refused, "--lens-file: " + why};
        lens.focalLengths = *list;
    } else if (!o.lenses.empty()) {
        const std::optional<ModeMatch::Lens> parsed = MatchSpec::parseLenses(o.lenses, &why);
        if (!parsed)
            return Failure{CliCommands::refused, "--lenses: " + why};
        lens = *parsed;
    } else {
        lens.focalLengths = ModeMatch::stockLenses();
    }
    // Without --count there is one lens per region. At least one region is there, since the parser
    // requires the option, so count is not 0.
    const std::size_t count = o.count > 0 ? static_cast<std::size_t>(o.count) : o.regions.size();
    if (o.regions.size() > count)
        return Failure{CliCommands::usage, "--region is given " + std::to_string(o.regions.size())
                                               + " times for " + std::to_string(count) + " lens"};
    for (std::size_t i = 0; i < count; ++i) {
        // When the regions run out the last one is used again: --count 2 with the single region
        // 100..300 gives both lenses that range. With a region for each lens, i picks its own.
        const std::string& text = o.regions[std::min(i, o.regions.size() - 1)];
        const std::optional<MatchSpec::Range> region = MatchSpec::parseRange(text, &why);
        if (!region)
            return Failure{CliCommands::refused, "--region: " + why};
        // A copy for each place: the focal lengths to choose from are the same, but the region
        // differs, so one shared lens would not do.
        ModeMatch::Lens placed = lens;
        placed.from = region->lo;
        placed.to = region->hi;
        problem.lenses.push_back(placed);
    }
    const std::optional<double> spacing = number(o.minSpacing);
    // The negated comparison refuses nan along with negative numbers; infinity has to be caught
    // separately. For the overlap below, the upper limit of 1 already excludes infinity.
    if (!spacing || !(*spacing >= 0.0) || !std::isfinite(*spacing))
        return Failure{CliCommands::refused, "--min-spacing: " + quoted(o.minSpacing)
                                                 + " is not a finite number of at least 0 mm"};
    problem.minSpacing = *spacing;
    const std::optional<double> minOverlap = number(o.minOverlap);
    if (!minOverlap || !(*minOverlap >= 0.0) || !(*minOverlap <= 1.0))
        return Failure{CliCommands::refused, "--min-overlap: " + quoted(o.minOverlap) + " is not between 0 and 1"};
    problem.minOverlap = *minOverlap;

    // Progress on a terminal once the search has taken a second.
    const bool terminal = isatty(STDERR_FILENO) == 1;
    const auto started = std::chrono::steady_clock::now();
    bool shown = false;
    const ModeMatch::Progress progress = [&](double fraction) {
        // The carriage return rewrites the same line with each report. shown records that
        // something was written, so that a short search neither prints nor erases anything.
        if (terminal && std::chrono::steady_clock::now() - started > std::chrono::seconds(1)) {
            err << "\rquon-cli: matching " << static_cast<int>(fraction * 100.0) << "%" << std::flush;
            shown = true;
        }
        return true;
    };
    const std::optional<ModeMatch::Result> result = ModeMatch::solve(problem, progress, &why);
    // Returns to the start of the line and erases it to its end, so that an error message or the
    // next prompt does not follow the remains of the percentage. This has to come before the
    // failure is returned.
    if (shown)
        err << "\r\033[K" << std::flush;
    if (!result)
        return Failure{CliCommands::refused, why};
    // As with solve's --apply, the design is saved before the result is written, and the first
    // solution is the one taken. An empty list is a normal result of the search and is refused
    // only when a design was asked for.
    if (!o.design.empty()) {
        if (result->solutions.empty())
            return Failure{CliCommands::refused, "--design: there is no solution to write"};
        std::string reason;
        if (!SetupFile::save(ModeMatch::toSetup(problem, result->solutions.front()), o.design, &reason))
            return Failure{CliCommands::refused, "cannot write " + o.design + ": " + reason};
    }
    if (o.json)
        return emit(ModeMatch::toJson(*result).dump(2) + "\n", o.out, out);
    return emit(matchTable(problem, *result), o.out, out);
}

// "N" or "NXxNY" with decimal digits; the counts are checked by the map.
std::string checkSize(const std::string& text)
{
    // An empty return means accepted, as CLI::Validator expects. A single number gets "1" as its
    // second part, just to pass the loop. "300x" fails on its empty part and "3x4x5" on the 'x'
    // left in "4x5". The limit of nine digits is what lets map use stoi.
    const std::size_t times = text.find('x');
    const std::string parts[2] = {text.substr(0, times),
                                  times == std::string::npos ? std::string("1") : text.substr(times + 1)};
    for (const std::string& part : parts)
        if (part.empty() || part.size() > 9 || part.find_first_not_of("0123456789") != std::string::npos)
            return "--size takes N or NXxNY (whole numbers), not " + quoted(text);
    return std::string();
}

} // namespace

// Works in three stages: declare the options, parse, then call one command. The options structs
// are locals bound by reference, so they live until the command has run. Help and version go to
// out and end with done; errors go to err, so redirected results stay free of messages.
int CliCommands::run(int argc, const char* const* argv, std::ostream& out, std::ostream& err)
{
    CLI::App app{"Gaussian beams of paraxial optical systems: the analysis of a setup file.\n"
                 "ELEMENT:PARAM names a parameter: an element's name or 0-based position, a colon,\n"
                 "the parameter (\"Fold 1:f\", \"2:thetax\").",
                 "quon-cli"};
    // Exactly one subcommand per call. The chain of tests at the end relies on it: its last else
    // takes sweep for granted.
    app.require_subcommand(1, 1);
    app.set_version_flag("--version", std::string("quon-cli ") + QUON_VERSION);
    app.footer("Exit codes: 0 done; 1 refused (a value, design or target that cannot be used);\n"
               "2 usage (a command line that cannot be read); 3 unreadable (a file that cannot be\n"
               "read or written).");

    ReportOptions reportOptions;
    CLI::App* reportCommand = app.add_subcommand("report", "the analysis of the design: system matrices, "
                                                           "stability, eigen beams, the beam at every element");
    addDesignOptions(*reportCommand, reportOptions.design);
    reportCommand->add_flag("--json", reportOptions.json, "one JSON document instead of the table");
    reportCommand->add_option("-o,--output", reportOptions.out, "write to this file instead of standard output")
        ->type_name("OUT");

    BeamOptions beamOptions;
    CLI::App* beamCommand = app.add_subcommand("beam", "the sampled beam: z, w and R of x, w and R of y "
                                                       "(the rows of the window's plot data file)");
    addDesignOptions(*beamCommand, beamOptions.design);
    beamCommand->add_option("--step", beamOptions.step, "sampling step inside elements (default 0.1)")
        ->type_name("MM");
    beamCommand->add_flag("--window-format", beamOptions.windowFormat,
                          "exactly the window's Save Plot Data file: six significant digits, no header");
    CLI::Option* beamFormat = beamCommand->add_option("--format", beamOptions.format,
                              "tsv (tab-separated under a '#' header, the default) or csv (commas, a header "
                              "of names with units), every number to full precision with a point")
        ->check(CLI::IsMember({"tsv", "csv"}));
    // Looked up by name because the flag was added before the option it excludes. The rule is
    // about options actually typed, so the default "tsv" does not set it off.
    beamCommand->get_option("--window-format")->excludes(beamFormat);
    beamCommand->add_option("-o,--output", beamOptions.out, "write to this file instead of standard output")
        ->type_name("OUT");

    PlotOptions plotOptions;
    CLI::App* plotCommand = app.add_subcommand("plot", "a figure for print: the beam plot, the stability diagram "
                                                       "or a parameter plot as SVG, PDF or PNG");
    addDesignOptions(*plotCommand, plotOptions.design);
    plotCommand->add_option("--what", plotOptions.what, "beam (default), diagram (the design's stability "
                                                        "diagram) or parameter (--param over --from .. --to)")
        ->check(CLI::IsMember({"beam", "diagram", "parameter"}));
    plotCommand->add_option("--param", plotOptions.parameter, "the parameter of a parameter plot")
        ->type_name("ELEMENT:PARAM");
    plotCommand->add_option("--from", plotOptions.from, "first value of a parameter plot")->type_name("A");
    plotCommand->add_option("--to", plotOptions.to, "last value of a parameter plot")->type_name("B");
    // A plot needs at least its two ends, hence the 2, while sweep accepts a single value.
    plotCommand->add_option("--steps", plotOptions.steps, "values of a parameter plot (default 501)")
        ->type_name("N")
        ->check(CLI::Range(2, 100000));
    plotCommand->add_option("--quantity", plotOptions.quantity,
                            "what a parameter plot shows: radius (default), halftrace or gouy")
        ->check(CLI::IsMember({"radius", "halftrace", "gouy"}));
    plotCommand->add_option("--at", plotOptions.at, "the element in front of which a parameter plot reads the "
                                                    "radius (default the first)")
        ->type_name("ELEMENT");
    plotCommand->add_option("--step", plotOptions.step, "sampling step of the beam inside elements (default 0.1)")
        ->type_name("MM");
    plotCommand->add_option("--width-px", plotOptions.widthPx, "width in pixels, 120 to 8000 (default 640)")
        ->type_name("N");
    plotCommand->add_option("--height-px", plotOptions.heightPx, "height in pixels, 120 to 8000 (default 400)")
        ->type_name("N");
    plotCommand->add_option("--width-mm", plotOptions.widthMm, "width in millimetres, 30 to 600 (PNG at 300 dpi)")
        ->type_name("W");
    plotCommand->add_option("--height-mm", plotOptions.heightMm, "height in millimetres, 30 to 600")
        ->type_name("H");
    plotCommand->add_flag("--diameter", plotOptions.diameter, "the beam diameter 2w instead of the radius w");
    plotCommand->add_option("-o,--output", plotOptions.out, "the figure; .svg, .pdf or .png")
        ->type_name("OUT")
        ->required();

    MapOptions mapOptions;
    CLI::App* mapCommand = app.add_subcommand("map", "the stability map over two parameters");
    addDesignOptions(*mapCommand, mapOptions.design);
    mapCommand->add_option("--x", mapOptions.x, "parameter along x (default: the design's diagram)")
        ->type_name("ELEMENT:PARAM");
    mapCommand->add_option("--y", mapOptions.y, "parameter along y (default: the design's diagram)")
        ->type_name("ELEMENT:PARAM");
    mapCommand->add_option("--x-width", mapOptions.xWidth,
                           "full width of the x sweep, centred on the current value (default 10, or the "
                           "diagram's)")
        ->type_name("W");
    mapCommand->add_option("--y-width", mapOptions.yWidth, "full width of the y sweep (default 10, or the diagram's)")
        ->type_name("W");
    // The form of the text is checked while parsing, so a wrong one is a usage error; the size of
    // the numbers is left to the grid, which refuses them with the other exit code.
    mapCommand->add_option("--size", mapOptions.size, "grid values per axis, N or NXxNY (default 300)")
        ->type_name("N|NXxNY")
        ->check(CLI::Validator(checkSize, ""));
    mapCommand->add_option("--plane", mapOptions.plane, "which round trips must be stable (default both)")
        ->check(CLI::IsMember({"x", "y", "both"}));
    // The check applies to typed values, so the default 0 passes on unseen and keeps its meaning
    // of all cores, while a typed 0 is refused.
    mapCommand->add_option("--threads", mapOptions.threads, "threads the rows are split over (default: all cores)")
        ->check(CLI::Range(1u, 1024u));
    mapCommand->add_option("--format", mapOptions.format,
                           "grid (0/1 per cell, rows from the lower end of y, after the values of the "
                           "columns and rows), points (the stable cells of the window's map data file, at the "
                           "values evaluated) or pgm (stable white, low y at the top as in the window)")
        ->check(CLI::IsMember({"grid", "points", "pgm"}));
    mapCommand->add_option("-o,--output", mapOptions.out, "write to this file instead of standard output")
        ->type_name("OUT");

    SweepOptions sweepOptions;
    CLI::App* sweepCommand = app.add_subcommand("sweep", "half traces, stability and beam radii of both "
                                                         "planes over the values of one parameter");
    addDesignOptions(*sweepCommand, sweepOptions.design);
    sweepCommand->add_option("--param", sweepOptions.parameter, "the parameter swept")
        ->type_name("ELEMENT:PARAM")
        ->required();
    sweepCommand->add_option("--from", sweepOptions.from, "first value")->type_name("A")->required();
    sweepCommand->add_option("--to", sweepOptions.to, "last value")->type_name("B")->required();
    sweepCommand->add_option("--steps", sweepOptions.steps, "number of values, both ends included")
        ->type_name("N")
        ->required()
        ->check(CLI::Range(1, 10000000));
    sweepCommand->add_flag("--json", sweepOptions.json, "one JSON document instead of the table");
    sweepCommand->add_option("-o,--output", sweepOptions.out, "write to this file instead of standard output")
        ->type_name("OUT");

    SolveOptions solveOptions;
    CLI::App* solveCommand = app.add_subcommand(
        "solve", "the parameter values that give the beam you want: every distinct solution within the "
                 "bounds, with the targets as achieved and their sensitivities");
    addDesignOptions(*solveCommand, solveOptions.design);
    solveCommand->add_option("--vary", solveOptions.vary,
                             "a parameter and its bounds; a tie lists several parameters that move "
                             "together, \"M1:ROC,M2:ROC=55..1000\" (repeatable)")
        ->type_name("ELEMENT:PARAM[,ELEMENT:PARAM]=LO..HI");
    solveCommand->add_option("--move", solveOptions.move,
                             "a thin element's position along the path, mm, between two propagations "
                             "whose sum stays (repeatable)")
        ->type_name("ELEMENT=LO..HI");
    solveCommand->add_option("--target", solveOptions.targets,
                             "what the beam must do: w, wx, wy, waist, waist_x, waist_y or round at an "
                             "element (mm), or length (mm), gouy_x, gouy_y (deg) of the design, with an "
                             "optional +-TOLERANCE and @WEIGHT (repeatable)")
        ->type_name("[ELEMENT:]QUANTITY=VALUE[+-TOL][@W]")
        ->required();
    solveCommand->add_option("--constraint", solveOptions.constraints,
                             "margin=M: both planes stable with |(A+D)/2| <= 1 - M")
        ->type_name("margin=M");
    solveCommand->add_option("--seed", solveOptions.seed, "seed of the search (default 0): the same seed, "
                                                          "the same answer");
    solveCommand->add_flag("--json", solveOptions.json, "one JSON document instead of the table");
    solveCommand->add_option("-o,--output", solveOptions.out, "write to this file instead of standard output")
        ->type_name("OUT");
    solveCommand->add_option("--apply", solveOptions.apply, "write the design with the best solution applied")
        ->type_name("OUT.quon");
    // Belongs to sweepCommand although it stands among the options of solve; the object it is
    // called on decides, not its place in this function.
    sweepCommand->add_flag("--zones", sweepOptions.zones,
                           "also the stable zones of each plane, edges refined to 1e-9 of the range, with the "
                           "smallest beam radius at the swept element in each");

    MatchOptions matchOptions;
    CLI::App* matchCommand = app.add_subcommand(
        "match", "mode matching: one or two thin lenses, and where, that turn a source beam into a target mode; "
                 "every solution within the regions, by overlap, then sensitivity");
    CLI::Option* fromOption = matchCommand->add_option("--from", matchOptions.from, "the source waist: real radius, position, M^2")
        ->type_name("w0=MM,z=MM[,m2=M2]");
    CLI::Option* fromDesignOption = matchCommand->add_option("--from-design", matchOptions.fromDesign,
                                 "the source is the beam leaving an element of this design (an open path's "
                                 "beam, a cavity's eigen mode), that plane at z = 0")
        ->type_name("FILE");
    CLI::Option* fromAtOption = matchCommand->add_option("--from-at", matchOptions.fromAt, "the element of --from-design")
        ->type_name("ELEMENT");
    // Together these rules allow --from alone, or --from-design with --from-at. Both directions of
    // needs are set, since a design without an element and an element without a design say nothing
    // about the beam.
    fromOption->excludes(fromDesignOption);
    fromDesignOption->needs(fromAtOption);
    fromAtOption->needs(fromDesignOption);
    matchCommand->add_option("--to", matchOptions.to,
                             "the target waist at z, in LO..HI, or anywhere behind the lenses without z; with "
                             "--to-design only z: where the element's plane is")
        ->type_name("w0=MM[,z=MM|,z=LO..HI]");
    CLI::Option* toDesignOption = matchCommand->add_option("--to-design", matchOptions.toDesign,
                                 "the target is this cavity's eigen mode (both planes) where it leaves --at")
        ->type_name("FILE");
    CLI::Option* atOption = matchCommand->add_option("--at", matchOptions.at, "the element of --to-design")
        ->type_name("ELEMENT");
    // The same pairing for the target. --to is not excluded here, because with a design it still
    // gives the position of the element's plane.
    toDesignOption->needs(atOption);
    atOption->needs(toDesignOption);
    CLI::Option* lensesOption = matchCommand->add_option("--lenses", matchOptions.lenses,
                             "focal lengths to choose from, or one free focal length LO..HI (default: stock "
                             "lenses of +-25 to +-1000 mm)")
        ->type_name("F1,F2,...|LO..HI");
    matchCommand->add_option("--lens-file", matchOptions.lensFile,
                             "focal lengths to choose from, one per line (the first number of the line; '#' "
                             "starts a comment line)")
        ->type_name("FILE")
        ->excludes(lensesOption);
    // Does not accept 0, so match can read 0 as "not given" and count the regions instead.
    matchCommand->add_option("--count", matchOptions.count, "number of lenses (default: one per --region)")
        ->check(CLI::IsMember({1, 2}));
    // One range per --region, so that a word after it is not taken for a second region. Two lenses
    // are given by repeating the option.
    matchCommand->add_option("--region", matchOptions.regions,
                             "where a lens may stand, mm; once for every lens, or once for two lenses sharing it")
        ->type_name("LO..HI")
        ->required()
        ->allow_extra_args(false);
    matchCommand->add_option("--min-spacing", matchOptions.minSpacing, "smallest distance between two lenses, mm "
                                                                       "(default 0)")
        ->type_name("MM");
    matchCommand->add_option("--min-overlap", matchOptions.minOverlap, "list no solution of lower overlap "
                                                                       "(default 0.5)")
        ->type_name("ETA");
    matchCommand->add_option("--wavelength", matchOptions.wavelength,
                             "the wavelength (default: the design's, else 1.064); overrides the designs'")
        ->type_name("UM");
    matchCommand->add_flag("--json", matchOptions.json, "one JSON document instead of the table");
    matchCommand->add_option("-o,--output", matchOptions.out, "write to this file instead of standard output")
        ->type_name("OUT");
    matchCommand->add_option("--design", matchOptions.design,
                             "write the best solution as an open path: source beam, propagations, lenses")
        ->type_name("OUT.quon");

    ToleranceOptions toleranceOptions;
    CLI::App* toleranceCommand = app.add_subcommand(
        "tolerance", "the yield of built copies: N designs drawn from the parameters' spreads, the share "
                     "stable in both planes and within every target, each target's distribution, and the "
                     "parameters that harm the yield most");
    addDesignOptions(*toleranceCommand, toleranceOptions.design);
    // Repeatable with one text each; the extra words are switched off so that the file name may
    // follow a spread directly.
    toleranceCommand->add_option("--spread", toleranceOptions.spreads,
                                 "how far a parameter strays: abs HALF in its unit or rel FRACTION of its "
                                 "value; uniform over +-HALF (default) or normal with HALF as standard "
                                 "deviation (repeatable)")
        ->type_name("ELEMENT:PARAM=abs|rel:HALF[:uniform|normal]")
        ->required()
        ->allow_extra_args(false);
    toleranceCommand->add_option("--target", toleranceOptions.targets,
                                 "what every copy must meet, the quantities of solve with a tolerance; '+-' or "
                                 "'\xC2\xB1' (repeatable)")
        ->type_name("[ELEMENT:]QUANTITY=VALUE+-TOL")
        ->allow_extra_args(false);
    // Bound to a string, so the parser does not judge the number. The check in tolerance does, and
    // it can tell a mistyped count from one that is too large.
    toleranceCommand->add_option("--samples", toleranceOptions.samples,
                                 "designs drawn, a whole number from 1 to 1000000000 (100000000 with targets)")
        ->type_name("N")
        ->required();
    toleranceCommand->add_option("--seed", toleranceOptions.seed, "seed of the draws (default 0): the same seed, "
                                                                  "the same designs and result");
    toleranceCommand->add_option("--threads", toleranceOptions.threads, "threads (default: all cores)")
        ->check(CLI::Range(1u, 1024u));
    toleranceCommand->add_flag("--json", toleranceOptions.json, "one JSON document instead of the table");
    toleranceCommand->add_option("-o,--output", toleranceOptions.out, "write to this file instead of standard output")
        ->type_name("OUT");

    ParamsOptions paramsOptions;
    CLI::App* paramsCommand = app.add_subcommand("params", "every parameter of the design as ELEMENT:PARAM, "
                                                           "with its value and unit");
    addDesignOptions(*paramsCommand, paramsOptions.design);
    paramsCommand->add_flag("--json", paramsOptions.json, "one JSON document instead of the table");

    MisalignOptions misalignOptions;
    CLI::App* misalignCommand = app.add_subcommand("misalign", "offset and angle of the optical axis at every "
                                                               "element caused by tilted mirrors");
    addDesignOptions(*misalignCommand, misalignOptions.design);
    misalignCommand->add_option("--tilt", misalignOptions.tilts, "tilt one mirror (repeatable)")
        ->type_name("ELEMENT=URAD")
        ->allow_extra_args(false);
    misalignCommand->add_option("--plane", misalignOptions.plane, "the plane of the tilts (default x)")
        ->check(CLI::IsMember({"x", "y"}));
    misalignCommand->add_flag("--json", misalignOptions.json, "one JSON document instead of the table");

    // Used for errors of the parser and for those a command finds itself with the code usage, so
    // both print the message followed by the general help.
    auto usageError = [&](const std::string& message) {
        err << "quon-cli: " << message << "\n" << app.help();
        return static_cast<int>(usage);
    };
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        out << app.help();
        return done;
    } catch (const CLI::CallForVersion& e) {
        out << e.what() << "\n";
        return done;
    } catch (const CLI::CallForAllHelp&) {
        out << app.help("", CLI::AppFormatMode::All);
        return done;
    } catch (const CLI::ParseError& e) {
        return usageError(e.what());
    }

    std::optional<Failure> failure;
    try {
        // parsed() is true for the one subcommand typed. A new subcommand needs its own branch
        // before the last else, or it would run sweep with options that were not filled in.
        if (reportCommand->parsed())
            failure = report(reportOptions, out);
        else if (beamCommand->parsed())
            failure = beam(beamOptions, out);
        else if (plotCommand->parsed())
            failure = plot(plotOptions);
        else if (mapCommand->parsed())
            failure = map(mapOptions, out);
        else if (solveCommand->parsed())
            failure = solve(solveOptions, out);
        else if (matchCommand->parsed())
            failure = match(matchOptions, out, err);
        else if (misalignCommand->parsed())
            failure = misalign(misalignOptions, out);
        else if (paramsCommand->parsed())
            failure = params(paramsOptions, out);
        else if (toleranceCommand->parsed())
            failure = tolerance(toleranceOptions, out);
        else
            failure = sweep(sweepOptions, out);
    } catch (const std::exception& e) {
        // The core never throws, but the containers and the JSON writer may
        // (a sweep of ten million rows asks for gigabytes): one line, not an
        // abort.
        failure = Failure{refused, std::string("could not complete the command: ") + e.what()};
    }
    // An empty failure is success. usage goes through the same path as a parse error and brings
    // the help; the other codes print their message and return as they are.
    if (!failure)
        return done;
    if (failure->code == usage)
        return usageError(failure->message);
    err << "quon-cli: " << failure->message << "\n";
    return failure->code;
}
