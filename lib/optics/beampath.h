// The beam path: an owned, ordered sequence of optical elements and the way
// the path is closed (open, linear cavity, ring), with its analysis.
//
// Index 0 is the element the beam meets first. The path owns every element
// it holds and destroys each as its own kind; callers may change an element
// they look up but never delete it. Positions are plain indices
// 0 .. getElements()-1. Nothing is cached: every analysis asks the elements
// for their matrices and lengths anew, so it reflects parameter values
// written through the elements' parameter pointers at any time.
//
// Lengths are millimetres. Nothing throws; out-of-range positions give a
// null pointer or leave the path unchanged.
#ifndef QUON_LIB_OPTICS_BEAMPATH_H
#define QUON_LIB_OPTICS_BEAMPATH_H

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "lib/io/error.h"
#include "lib/optics/gaussmatrix.h"
#include "lib/optics/matrixgenerator.h"
#include "lib/optics/pathconfiguration.h"
#include "lib/optics/q.h"

// BeamPath::configuration, BeamPath::open, ... and their words are
// PathConfiguration's.
class BeamPath : public PathConfiguration, private Error {
public:
    BeamPath();  // empty, configuration 'cavity'
    // Deep copy: same configuration, and for each element in order a copy of
    // the same kind with the same name, distance and parameters.
    BeamPath(const BeamPath& P);
    BeamPath& operator=(const BeamPath&) = delete;
    ~BeamPath();

    void setConfiguration(BeamPath::configuration conf);
    BeamPath::configuration getConfiguration() const;

    // Number of elements.
    int getElements() const;
    // The element at position i, or null when i >= getElements(). The path
    // keeps ownership.
    MatrixGenerator* getElement(unsigned int i) const;
    // The element with exactly this name at the lowest position, or null.
    MatrixGenerator* getElement(const std::string& name) const;

    // Appends e and takes ownership; a null pointer is ignored.
    void operator<<(MatrixGenerator* e);
    // Appends an element the caller owned alone until now. Unlike a raw
    // pointer it cannot be held already, so nothing is searched: a path of
    // n elements is built in linear time.
    void append(std::unique_ptr<MatrixGenerator> e);
    // Appends a new numerical element carrying m's coefficients and distance.
    void operator<<(GaussMatrix m);
    // Takes ownership of e and places it at position pos: 0 puts it first,
    // getElements() appends it (positions beyond the end append, negative ones
    // put it first). A null pointer is ignored.
    void insertMatrix(MatrixGenerator* e, int pos);
    // Removes the element at pos without destroying it and hands ownership to
    // the caller; null (and no change) when pos is out of range.
    MatrixGenerator* takeMatrix(int pos);
    // Destroys the element at pos; the following elements move up by one.
    // Out of range: nothing happens.
    void removeMatrix(int pos);

    // Swap with the neighbour before / after; nothing at the ends, out of
    // range, or on paths of fewer than two elements.
    void moveElementUp(int i);
    void moveElementDown(int i);

    // base followed by the lowest decimal number n >= 1 such that no element
    // of the path is named so ("Lens" -> "Lens1", then "Lens2", ...). The
    // bare base is never returned.
    std::string generateUniqueName(const std::string& base) const;

    // System matrix for the plane. open: single pass E(n-1)...E(0). ring: the
    // round trip, the same product. cavity: the round trip
    // E1..E(n-2) E(n-1) E(n-2)..E1 E0 with the reference plane in front of
    // element 0 (unit matrix below two elements), the inner elements of the
    // return pass crossed backwards (see RoundTrip). Rebuilt at every call.
    GaussMatrix systemMatrix(Q::beamPlane_ plane) const;
    // systemMatrix(plane).isStable(); for 'undefined' both planes must be
    // stable (y is formed only when x is stable). Does not look at the
    // configuration.
    bool isStable(Q::beamPlane_ plane) const;
    // One-way sum of the element distances, mm.
    double getCavityLength() const;
    // Beam path of one round trip of a linear cavity (inner elements twice),
    // of one pass otherwise, mm.
    double getPathLength() const;

    // Readable listing of the configuration and each element's parameters.
    void write(std::ostream& os) const;
    void write() const;  // to standard output

private:
    std::vector<std::unique_ptr<MatrixGenerator>> Matrix;
    BeamPath::configuration c;
};

#endif // QUON_LIB_OPTICS_BEAMPATH_H
