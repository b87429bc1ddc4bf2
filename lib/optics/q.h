// q = z + i*zR (not 1/q) with the vacuum wavelength and the refractive index
// at the point of evaluation; all lengths in millimetres. Every beam
// parameter carries its own wavelength, so that designs at different
// wavelengths can be analysed at the same time on several threads. Declares
// the plane selector.
#ifndef QUON_LIB_OPTICS_Q_H
#define QUON_LIB_OPTICS_Q_H

#include "lib/optics/complex.h"
#include "lib/optics/gaussmatrix.h"

class Q : public Complex {
public:
    // Fixed underlying type: values outside the three (which some callers
    // must tolerate) are then well defined.
    enum beamPlane_ : int {
        undefined = 0,  // no plane chosen (callers: both planes)
        x = 1,
        y = 2
    };

    // The two below take lambda from defaultlambda; the program itself never
    // does, it always names the wavelength (mm).
    Q();                        // 0 + 0i, lambda = defaultlambda, index 1
    Q(const Complex& c);        // q = c, lambda = defaultlambda, index 1
    // q = 0 + 0i, lambda = wavelength (mm), index 1. Explicit: an implicit
    // double -> Q conversion (e.g. q = 5.0) would read 5.0 as a wavelength.
    explicit Q(double wavelength);
    // q = re + im*i, lambda = wavelength (mm), index 1.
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
    double getLambda() const;  // vacuum wavelength, mm
    // ABCD law q' = (A q + B)/(C q + D); the object is unchanged. The result
    // keeps this object's lambda and has index = index * M.indexRatio. A
    // zero denominator gives non-finite parts.
    Q propagate(const GaussMatrix& M) const;

    // The wavelength (mm, 1 micrometre = 0.001) that Q() and Q(Complex)
    // take; 0 at start. Only for callers of those two constructors: no
    // analysis, front end or window reads or writes it, and Q(wavelength)
    // leaves it alone. Unsynchronised: set it before any thread makes a Q
    // without naming the wavelength.
    static void setDefaultLambda(double l);
    static double getDefaultLambda();

private:
    double lambda;  // vacuum wavelength, mm
    double index;   // refractive index of the medium

    static double defaultlambda;  // for Q() and Q(Complex) only, mm; 0 at start
};

#endif // QUON_LIB_OPTICS_Q_H
