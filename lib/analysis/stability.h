// Stability map: the stability of a cavity over a grid of values of two
// element parameters. The map writes the two parameters in place while it
// sweeps them and puts their values back afterwards, so callers hand it a
// copy of their beam path.
#ifndef QUON_LIB_ANALYSIS_STABILITY_H
#define QUON_LIB_ANALYSIS_STABILITY_H

#include <cstddef>
#include <string>
#include <vector>

#include "lib/io/fwrite.h"
#include "lib/optics/q.h"

class BeamPath;

class Stability : private FWrite {
public:
    // Largest grid the map stores; a larger request leaves an empty map
    // that computes nothing (one byte per cell).
    static constexpr long long maxCells = 16LL * 1024 * 1024;

    // samplesx grid values of the x parameter (columns) by samplesy values
    // of the y parameter (rows). Before set() the ranges are 1 centred on
    // -0.5. Counts below 0 are taken as 0.
    Stability(int samplesx, int samplesy);
    ~Stability() override;

    // Binds the map: px and py point to the two parameters inside elements
    // of 'path' (not owned); their current values are the centres of the
    // ranges rangex and rangey (in the parameters' own units). The x value
    // of column i is then *px - rangex/2 + i*rangex/samplesx; the upper end
    // of a range is not evaluated. Computes nothing. The path must live
    // until the next generate(), which lets go of it.
    void set(double* px, double* py, double rangex, double rangey,
             BeamPath* path);

    // Sweeps both parameters over the grid (values by repeated addition),
    // marks each grid point, puts both parameters back to their values of
    // set() exactly, and analyses. Plane x or y judges the round trip of
    // that plane alone; undefined (and any other value) marks a point stable
    // when both the x and the y round trips are stable, as the beam plot
    // does. Afterwards the map holds no pointer into the path: a second
    // call computes nothing until the next set(), and a cell, once computed,
    // keeps its mark for the map's lifetime. Does nothing before set().
    void generate(Q::beamPlane_ plane);
    // Instead of generate(): the marks of the grid of set() computed
    // elsewhere (StabilityGrid forms these very grid values), `stable`
    // holding samplesy rows of samplesx cells, row 0 at the lower end of y,
    // non-zero where stable. Lets go of the path as generate() does and
    // analyses. False, and the map as it was (generate() may still sweep
    // it), when the sizes differ from the map's or a cell is computed
    // already.
    bool adopt(const std::vector<unsigned char>& stable, int nx, int ny);

    // Mark of the cell at the fractions tx, ty (0 to 1, both included) of
    // the two ranges: column tx*(samplesx-1), row ty*(samplesy-1), each
    // truncated. False outside the unit square, for not-a-number fractions
    // and while the map is not analysed.
    bool getResult(const double& tx, const double& ty);
    // Mark of cell [i][j]; false outside the grid or before the analysis.
    bool getResult(const int& i, const int& j);
    // Parameter value at the fraction t of the range: t = 0 the lower end,
    // 0.5 the centre, 1 the upper end.
    double getXValue(const double& t) const;
    double getYValue(const double& t) const;

    // Drops the marks (getResult is false everywhere until the next
    // analysis); the computed cells stay.
    void reset();

    // Writes one row "x<TAB>y<TAB>" per stable grid point, x outer, y inner,
    // values computed from the indices; a map without stable points writes
    // an empty file. False, and no file, when the map holds no marks. False
    // as well when the file could not be created or fully written, and then
    // any file of that name is left as it was (see FWrite).
    bool writeData(std::string name);
    // The same, with the reason of a failure in 'reason' (when given; empty
    // on success).
    bool writeData(const std::string& name, std::string* reason);

    std::string getErrorMessage();  // always empty
    Q::beamPlane_ getPlane();       // always undefined

private:
    BeamPath* Path;
    int samplesx;
    int samplesy;
    double samplesizex;
    double originx;
    double samplesizey;
    double originy;
    double* varx;
    double* vary;
    // Per cell [i][j] at i*samplesy + j: 0 while not computed, otherwise
    // cellComputed, plus cellStable when the point is stable. The marks
    // shown once the map is analysed.
    std::vector<unsigned char> Setup;
    bool analysed;
    std::string ErrorMessage;
    Q::beamPlane_ plane;

    static constexpr unsigned char cellComputed = 1;
    static constexpr unsigned char cellStable = 2;

    // The round trips of one sweep, with the element matrices that do not
    // change at every grid point formed ahead; lives during generate().
    struct Sweep;

    std::size_t cells() const;
    void analyze();
};

#endif // QUON_LIB_ANALYSIS_STABILITY_H
