// Part 1.3: Gaussian beam parameter.
// q = z + i*zR (not 1/q) with the vacuum wavelength and the refractive index
// at the point of evaluation; all lengths in millimetres. Holds the
// process-wide default wavelength and declares the plane selector.
#ifndef QUON_LIB_Q_H
#define QUON_LIB_Q_H

#include "lib/complex.h"
#include "lib/gaussmatrix.h"

class Q : public Complex {
public:
    enum beamPlane_ {
        undefined = 0,  // no plane chosen (callers: both planes)
        x = 1,
        y = 2
    };

    Q();                        // 0 + 0i, lambda = defaultlambda, index 1
    Q(const Complex& c);        // q = c, lambda = defaultlambda, index 1
    // q = 0 + 0i, lambda = wavelength; also sets defaultlambda; index 1.
    explicit Q(double wavelength);
    // q = re + im*i, lambda = wavelength; also sets defaultlambda; index 1.
    Q(double wavelength, double re, double im);
    Q(const Q& other) = default;
    Q& operator=(const Q& other) = default;

    double R() const;                 // radius of curvature; -1.0 when Re q == 0
    double w() const;                 // beam radius; -1.0 when Im q == 0, -2.0 when NaN
    void setRw(double R, double w);   // q from R and w with own lambda and index
    void setIndex(double n);
    double getIndex() const;
    // ABCD law; result has lambda = defaultlambda, index = index*M.indexRatio.
    Q propagate(const GaussMatrix& M) const;

    static void setDefaultLambda(double l);
    static double getDefaultLambda();

private:
    double lambda;  // vacuum wavelength, mm
    double index;   // refractive index of the medium

    static double defaultlambda;  // process-wide default wavelength, mm; 0 at start
};

#endif // QUON_LIB_Q_H
