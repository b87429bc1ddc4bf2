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

#endif // QUON_LIB_OPTICS_COMPLEX_H
