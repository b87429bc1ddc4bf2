// q = z + i*zR (not 1/q) with the vacuum wavelength and the refractive index
// at the point of evaluation; all lengths in millimetres. Holds the
// process-wide default wavelength and declares the plane selector.
#ifndef QUON_LIB_Q_H
#define QUON_LIB_Q_H

#include "lib/complex.h"
#include "lib/gaussmatrix.h"

class Q : public Complex {
public:
    // Fixed underlying type: values outside the three (which some callers
    // must tolerate) are then well defined.
    enum beamPlane_ : int {
        undefined = 0,  // no plane chosen (callers: both planes)
        x = 1,
        y = 2
    };

    Q();                        // 0 + 0i, lambda = defaultlambda, index 1
    Q(const Complex& c);        // q = c, lambda = defaultlambda, index 1
    // q = 0 + 0i, lambda = wavelength (mm); also sets defaultlambda; index 1.
    // Explicit: an implicit double -> Q conversion (e.g. q = 5.0) would
    // silently change the process-wide default wavelength.
    explicit Q(double wavelength);
    // q = re + im*i, lambda = wavelength; also sets defaultlambda; index 1.
    Q(double wavelength, double re, double im);
    Q(const Q& other) = default;
    Q& operator=(const Q& other) = default;

    // Wavefront radius of curvature (mm), (a^2 + b^2)/a for q = a + bi.
    // Sentinel -1.0 when a == 0 exactly (plane wavefront; NaN a is not 0).
    double R() const;
    // Beam radius (mm), sqrt(|q|^2 lambda / |b| / index / pi) for b != 0.
    // Sentinels: -1.0 when b == 0 (also -0), -2.0 when b is not-a-number.
    // Negative lambda or index give not-a-number.
    double w() const;
    // Replaces q so that R() and w() give R and w (mm), using the object's
    // own lambda and index: q = 1/(1/R - i d), d = lambda/(pi index w^2).
    // R = +-infinity gives a waist; R = 0 gives Re q NaN, Im q 0.
    void setRw(double R, double w);
    void setIndex(double n);
    double getIndex() const;
    // ABCD law q' = (A q + B)/(C q + D); the object is unchanged. The result
    // has lambda = the current defaultlambda (not this object's lambda) and
    // index = index * M.indexRatio. A zero denominator gives non-finite parts.
    Q propagate(const GaussMatrix& M) const;

    // Process-wide default wavelength in mm (1 micrometre = 0.001); 0 at
    // start, 0 also marks an invalid wavelength for the user interface.
    // Unsynchronised: GUI thread only.
    static void setDefaultLambda(double l);
    static double getDefaultLambda();

private:
    double lambda;  // vacuum wavelength, mm
    double index;   // refractive index of the medium

    static double defaultlambda;  // process-wide default wavelength, mm; 0 at start
};

#endif // QUON_LIB_Q_H
