// The system's own complex-number value type. Several operations use the
// system's rounded values of pi (see complex.cpp); they are part of the
// behaviour. Nothing is checked and nothing throws: degenerate operands
// produce IEEE infinities and not-a-number values.
#ifndef QUON_LIB_OPTICS_COMPLEX_H
#define QUON_LIB_OPTICS_COMPLEX_H

class Complex {
public:
    Complex();                          // 0 + 0i
    Complex(double re, double im);      // re + im*i
    Complex(const Complex& other);
    Complex& operator=(const Complex& other);
    const Complex& operator=(double re); // re + 0i

    void SetReal(double re);
    void SetImag(double im);
    double Real() const;
    double Imag() const;

    // r*(cos(phi) + i*sin(phi)); when 'radians' is false, phi is in degrees
    // and is multiplied by 0.017453292519444445 first.
    void SetPolar(double r, double phi, bool radians);
    double Abs() const;   // sqrt(re^2 + im^2), plain formula
    double Phi() const;   // argument with pi = 3.1415926535

    // New values; the object is unchanged.
    Complex Conjugate() const;
    Complex Exp() const;
    Complex Log() const;
    Complex Log10() const;
    Complex Sinh() const;
    Complex Cosh() const;
    Complex Tanh() const;
    Complex Sin() const;
    Complex Cos() const;
    Complex Tan() const;

    const Complex& operator+=(const Complex& w);
    const Complex& operator+=(double x);
    const Complex& operator-=(const Complex& w);
    const Complex& operator-=(double x);
    const Complex& operator*=(const Complex& w);
    const Complex& operator*=(double x);
    const Complex& operator/=(const Complex& w);
    const Complex& operator/=(double x);
    const Complex& operator^=(const Complex& w);
    const Complex& operator^=(double x);

    Complex operator+(const Complex& w) const;
    Complex operator+(double x) const;
    Complex operator-(const Complex& w) const;
    Complex operator-(double x) const;
    Complex operator*(const Complex& w) const;
    Complex operator*(double x) const;
    Complex operator/(const Complex& w) const;
    Complex operator/(double x) const;
    Complex operator^(const Complex& w) const;
    Complex operator^(double x) const;
    Complex operator-() const;

    bool operator==(const Complex& w) const; // exact, no tolerance

private:
    double real;
    double imag;
};

// The arithmetic is defined here, in the header, so that a beam parameter
// stepped through many samples calls nothing; the operations and their order
// are the same wherever they are compiled (no contraction into FMA).
inline Complex::Complex() : real(0.0), imag(0.0) {}

inline Complex::Complex(double re, double im) : real(re), imag(im) {}

inline Complex::Complex(const Complex& other) : real(other.real), imag(other.imag) {}

inline Complex& Complex::operator=(const Complex& other)
{
    real = other.real;
    imag = other.imag;
    return *this;
}

inline const Complex& Complex::operator=(double re)
{
    real = re;
    imag = 0.0;
    return *this;
}

inline void Complex::SetReal(double re) { real = re; }
inline void Complex::SetImag(double im) { imag = im; }
inline double Complex::Real() const { return real; }
inline double Complex::Imag() const { return imag; }

inline const Complex& Complex::operator+=(const Complex& w)
{
    real += w.real;
    imag += w.imag;
    return *this;
}

inline const Complex& Complex::operator+=(double x)
{
    real += x;
    return *this;
}

inline const Complex& Complex::operator-=(const Complex& w)
{
    real -= w.real;
    imag -= w.imag;
    return *this;
}

inline const Complex& Complex::operator-=(double x)
{
    real -= x;
    return *this;
}

inline const Complex& Complex::operator*=(const Complex& w)
{
    // New real part into a temporary first: w may be this object.
    const double re = real * w.real - imag * w.imag;
    imag = real * w.imag + imag * w.real;
    real = re;
    return *this;
}

inline const Complex& Complex::operator*=(double x)
{
    real *= x;
    imag *= x;
    return *this;
}

inline const Complex& Complex::operator/=(const Complex& w)
{
    const double n = w.real * w.real + w.imag * w.imag;
    const double re = (real * w.real + imag * w.imag) / n;
    imag = (imag * w.real - real * w.imag) / n;
    real = re;
    return *this;
}

inline const Complex& Complex::operator/=(double x)
{
    real /= x;
    imag /= x;
    return *this;
}

inline Complex Complex::operator+(const Complex& w) const { Complex r(*this); r += w; return r; }
inline Complex Complex::operator+(double x) const { Complex r(*this); r += x; return r; }
inline Complex Complex::operator-(const Complex& w) const { Complex r(*this); r -= w; return r; }
inline Complex Complex::operator-(double x) const { Complex r(*this); r -= x; return r; }
inline Complex Complex::operator*(const Complex& w) const { Complex r(*this); r *= w; return r; }
inline Complex Complex::operator*(double x) const { Complex r(*this); r *= x; return r; }
inline Complex Complex::operator/(const Complex& w) const { Complex r(*this); r /= w; return r; }
inline Complex Complex::operator/(double x) const { Complex r(*this); r /= x; return r; }
inline Complex Complex::operator-() const { return Complex(-real, -imag); }

#endif // QUON_LIB_OPTICS_COMPLEX_H
