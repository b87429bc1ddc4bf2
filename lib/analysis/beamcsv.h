// The sampled beam as comma-separated values for a spreadsheet: a header of
// column names with units, then per sample z, w and R of x and of y, each
// number the shortest text that reads back to the same double, with a point
// whatever the locale ("inf" for a plane wavefront, "nan" where a sample
// carries no beam, as BeamReading reads them). quon-cli's beam --format csv
// and the window's Save Plot Data ... write it.
#ifndef QUON_LIB_ANALYSIS_BEAMCSV_H
#define QUON_LIB_ANALYSIS_BEAMCSV_H

#include <string>

class Propagation;

class BeamCsv {
public:
    static std::string header();
    // Row i, with its line end.
    static std::string row(Propagation& samples, unsigned int i);
    // Every row to 'file', replaced only when complete; false, with the
    // system's reason, when it could not be. Creates no file when there are
    // no samples.
    static bool write(Propagation& samples, const std::string& file, std::string* reason = nullptr);
};

#endif  // QUON_LIB_ANALYSIS_BEAMCSV_H
