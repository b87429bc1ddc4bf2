// quon-cli: the analysis of a setup file without the window, for scripts,
// batch runs and large stability maps. Commands over the core the
// window uses (AnalysisReport, Propagation, StabilityGrid, Sweep):
//
//   report FILE   the analysis as an aligned table, or one JSON document
//   beam FILE     the sampled beam in the window's plot data file format
//   map FILE      the stability map as a 0/1 grid, the window's points file
//                 or a portable graymap
//   sweep FILE    half traces, stability and beam radii over the values of
//                 one parameter
//   solve FILE    the parameter values that give the beam asked for (Solver)
//                 one parameter (--zones: the stable zones, StableZones)
//   misalign FILE the optical axis at every element for tilted mirrors
//                 (Misalignment)
//   tolerance FILE the yield of built copies drawn from parameter spreads
//                 (Tolerance)
//   match         the lenses that turn a source beam into a target mode
//                 (ModeMatch); the source and the target are typed or taken
//                 from designs (--from-design, --to-design)
//
// Every command on a design takes the design's overrides (--set
// ELEMENT:PARAM=VALUE, --wavelength, --configuration); match takes
// --wavelength alone. Exit codes: 0 when the command did its
// work (an unstable cavity is a result), 1 when the analysis was refused or
// its output could not be written, 2 for a usage error, 3 when the setup
// file cannot be read. Every error is one line on standard error; a usage
// error is followed by the command's help. An output file is written only
// when the whole output was produced, through a temporary file renamed over
// it (ReplaceFile).
#ifndef QUON_CLI_CLICOMMANDS_H
#define QUON_CLI_CLICOMMANDS_H

#include <iosfwd>
#include <string>
#include <vector>

class CliCommands {
public:
    enum ExitCode { done = 0, refused = 1, usage = 2, unreadable = 3 };

    // Parses the command line and runs the command; the exit code.
    static int run(int argc, const char* const* argv, std::ostream& out, std::ostream& err);
};

#endif // QUON_CLI_CLICOMMANDS_H
