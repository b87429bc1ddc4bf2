// The abstract optical element, the list of element kinds and their names.
// The concrete classes are made and copied by ElementCatalogue, which knows
// them all; this protocol knows none of them.
//
// An element is one entry of a beam path: a kind, a user-visible name, a
// length along the path (mm) and a few numeric parameters. It produces its
// ray-transfer matrix per transverse plane, for the whole element or for the
// first x millimetres of it. Elements are polymorphic and are owned and
// destroyed through MatrixGenerator pointers.
//
// Parameters are exposed as pointers into the element's own storage, by
// index 0..n-1 and by exact (case-sensitive) name; anything else answers a
// null pointer or the empty string. A value written through a pointer is
// used by the next generate(). Pointers stay valid while the element lives.
#ifndef QUON_LIB_OPTICS_MATRIXGENERATOR_H
#define QUON_LIB_OPTICS_MATRIXGENERATOR_H

#include <string>

#include "lib/optics/gaussmatrix.h"
#include "lib/optics/q.h"

class MatrixGenerator {
public:
    // Element kinds; the values are what user interfaces list, in this order.
    // The underlying type is fixed so that any int (user interfaces probe
    // 0, 1, 2, ... until "Unknown Element") is a valid value of the type.
    enum type : int {
        propagation = 0,
        flatInterface = 1,
        curvedInterface = 2,
        lens = 3,
        custom = 4,          // listed, but has no implementation
        numerical = 5,
        flatEndMirror = 6,
        curvedEndMirror = 7,
        curvedMirror = 8,
        duct = 9,
        brewsterWindow = 10,
        thermalLens = 11     // appended: stored kinds keep their values
    };

    // Kind from the argument, empty name, distance 0; the concrete kind sets
    // 'scalable'.
    explicit MatrixGenerator(MatrixGenerator::type t);
    // Copies kind, name, distance and the scalable flag.
    MatrixGenerator(const MatrixGenerator& other);
    // The kind is fixed for life, so elements are not assignable.
    MatrixGenerator& operator=(const MatrixGenerator&) = delete;
    virtual ~MatrixGenerator();

    // Matrix of the first x mm of the element (only meaningful for scalable
    // kinds; the others return their whole matrix). distance of the result = x.
    virtual GaussMatrix generate(double x, Q::beamPlane_ plane) = 0;
    // Matrix of the whole element; distance of the result = the element's
    // distance, indexRatio 1 unless the kind changes the medium.
    virtual GaussMatrix generate(Q::beamPlane_ plane) = 0;
    // Pointer to the parameter with exactly this name, or null.
    virtual double* getParameter(const std::string& name) = 0;
    // Pointer to parameter i, or null outside 0..n-1.
    virtual double* getParameter(const int& i) = 0;
    // Display name / unit text of parameter i; empty outside 0..n-1. The unit
    // is empty for dimensionless parameters too.
    virtual std::string getParameterName(const int& i) = 0;
    virtual std::string getParameterUnit(const int& i) = 0;
    // Factor from the radius of the beam that generate(x, plane) describes
    // strictly inside the element to the physical radius there: 1 for every
    // kind whose matrices follow the real beam, more where a kind stands
    // for an equivalent air path of another shape (Brewster plate).
    virtual double interiorRadiusScale(Q::beamPlane_ plane);

    MatrixGenerator::type getType() const;
    std::string getName() const;
    // Stores the name only while the element has none: the first name given
    // stays for the element's lifetime.
    void setName(std::string name);
    // Gives a named element another name. Other parts refer to elements by
    // name, so only the owner of the path renames, after checking that the
    // name is free (DesignCommand::RenameElement's rule).
    void rename(std::string name);
    double getDistance() const;   // mm
    void setDistance(double d);   // mm
    bool isScalable() const;
    // True for flatEndMirror and curvedEndMirror only.
    bool isEndMirror() const;

    // Display string of this element's kind.
    std::string getTypeString() const;
    // Display string of a kind; "Unknown Element" outside 0..11.
    static std::string getTypeString(const MatrixGenerator::type& t);

    // Factory: a new element of the kind with default parameters, owned by
    // the caller. Null for 'custom' (silently) and for a value outside 0..11
    // (after an error line on standard output). It is ElementCatalogue's
    // create, and is defined there: this protocol knows no element class.
    static MatrixGenerator* generate(const MatrixGenerator::type& t);

private:
    MatrixGenerator::type matrixType;
    std::string Name;

protected:
    double distance;  // length of beam path the element occupies, mm
    bool scalable;    // whether a partial length can be generated
};

#endif // QUON_LIB_OPTICS_MATRIXGENERATOR_H
