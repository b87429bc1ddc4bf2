// A whole design as a plain value: what a setup file holds, what undo and
// redo keep as snapshots, and what a front end turns into a beam path.
//
// Units as the window shows them: the wavelength in micrometres (the beam
// path and Q hold it in millimetres), beam and wavefront radii in
// millimetres, parameters in the units their element reports. An element's
// parameters are kept in the element's own order, every one of them, so a
// path made from a setup equals the path the setup was taken from.
//
// Two setups are equal when every text is equal and every number has the
// same bits: -0.0 differs from 0.0, and a not-a-number equals one of the
// same bits, so a snapshot compares equal to itself.
#ifndef QUON_LIB_DESIGN_SETUP_H
#define QUON_LIB_DESIGN_SETUP_H

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "lib/optics/beampath.h"
#include "lib/optics/matrixgenerator.h"

class Setup {
public:
    struct Parameter {
        std::string name;  // as the element reports it ("d", "thetax")
        double value = 0.0;
    };

    struct Element {
        MatrixGenerator::type kind = MatrixGenerator::propagation;
        std::string name;
        std::vector<Parameter> parameters;
    };

    // The beam typed for an open path, per plane.
    struct Beam {
        double w = 0.0;  // beam radius, mm
        double R = 0.0;  // wavefront radius, mm; inf for a plane wavefront
        // Beam quality factor M^2 (>= 1; 1 for an ideal Gaussian). w is the
        // real beam's radius; the beam is followed as the embedded Gaussian
        // of radius w / sqrt(M^2) at the wavelength.
        double m2 = 1.0;
    };
    struct InitialBeam {
        Beam x;
        Beam y;
    };

    // One axis of the stability diagram: which parameter of which element it
    // sweeps, and the full width of the sweep in that parameter's unit.
    struct Axis {
        std::string element;
        std::string parameter;
        double width = 0.0;
    };
    struct Diagram {
        Axis x;
        Axis y;
    };

    std::string description;
    BeamPath::configuration configuration = BeamPath::cavity;
    double wavelength = 1.0;  // um, as the window starts
    std::optional<InitialBeam> initialBeam;
    std::vector<Element> elements;  // in path order
    std::optional<Diagram> diagram;

    // The configuration and every element of the path with all its
    // parameters; description, wavelength, initial beam and diagram stay at
    // their defaults for the caller to fill.
    static Setup fromPath(const BeamPath& path);

    // A new path of these elements. Null, with the reason in 'message'
    // (when given), for an element whose kind cannot be built (the custom
    // kind, a value that is no kind), a parameter its kind does not have,
    // or a name used twice. An element without a name gets the one the
    // window gives: its kind's display name and the lowest free number.
    std::unique_ptr<BeamPath> toPath(std::string* message = nullptr) const;

    // Gives every element without a name the one toPath would give it.
    void nameUnnamed();

    // "element 3 (Fold)": how messages point at element i. Elements are
    // counted from 0 everywhere a user reads or types a position (messages,
    // "ELEMENT:PARAM", reports, the manual's E0 ... E(n-1)).
    std::string elementLabel(std::size_t i) const;
    // "the elements are 'HR', 'Gap', 'OC'" (or "the design has no
    // elements"): what a message about an unknown element name offers
    // instead, with the names Setup::nameUnnamed gives unnamed elements.
    std::string elementNames() const;
    // "a Curved Mirror has f, thetax, thetay": what a message about an
    // unknown parameter offers instead.
    static std::string parametersOf(MatrixGenerator::type kind);

    // Kind, name and every parameter bit for bit, as operator== compares
    // the elements of two setups.
    static bool sameElement(const Element& a, const Element& b);

    bool operator==(const Setup& other) const;
    bool operator!=(const Setup& other) const { return !(*this == other); }
};

#endif // QUON_LIB_DESIGN_SETUP_H
