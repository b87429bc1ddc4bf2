// Beam propagation sampler: follows the complex beam parameter of the x and
// y planes through a beam path and records it at positions along the path,
// every step length inside elements that can be subdivided (free space,
// duct, Brewster plate) and once after each thin element.
#ifndef QUON_LIB_ANALYSIS_PROPAGATION_H
#define QUON_LIB_ANALYSIS_PROPAGATION_H

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "lib/analysis/beamreading.h"
#include "lib/io/fwrite.h"
#include "lib/optics/q.h"

class BeamPath;

class Propagation : private FWrite {
public:
    // Upper bound of the positions one run records (about 144 MB of samples
    // for both planes, 176 MB once their radii have been read). A path that needs more at the chosen step, an
    // element typed 1e12 mm long for instance, is sampled with a larger step
    // inside its longest elements so that the run stays within this bound.
    static constexpr std::size_t maxSamples = 2000000;

    Propagation();   // no path, no samples, step 0.1 mm
    ~Propagation() override;

    // Binds the sampler to a path (not owned; may be null) and drops all
    // samples.
    void setBeamPath(BeamPath* path);
    BeamPath* getBeamPath();

    // Step inside scalable elements, mm. Zero, negative and not-a-number
    // steps are ignored.
    void setStepSize(double step);
    double getStepSize() const;

    // The beam quality M^2 of each plane's beam (BeamAnalysis::Plane::m2):
    // the samples are the embedded Gaussian's, and every radius read of
    // them is sqrt(M^2) times its radius. 1 and 1 until set; kept across
    // runs and paths.
    void setM2(double x, double y);

    // Samples the path starting with qx and qy in front of element 0; plane
    // undefined follows both planes, x or y only that one. Refused, keeping
    // the previous samples, when no path is bound or when a cavity (linear
    // or ring) is not stable in the plane(s) asked for. A cavity is sampled
    // one way, from element 0 to the last element. Every sample keeps the
    // wavelength of the parameter it starts from.
    void run(Q qx, Q qy, Q::beamPlane_ plane);

    int getSamples();                      // number of positions
    double getSamplez(unsigned int i);     // position i in mm; 0 beyond the end
    // Sample i of the x sequence (planes x and undefined) or of the y
    // sequence (plane y); the zero beam parameter beyond the end of that
    // sequence or for any other plane value (at the wavelength of the last
    // run's qx; 0 before any run).
    Q getSampleQ(unsigned int i, Q::beamPlane_ plane);
    // Same for a signed index (makes getSampleQ(0, plane) unambiguous); a
    // negative index gives the zero beam parameter.
    Q getSampleQ(int i, Q::beamPlane_ plane);
    // The first sample whose position is >= z (mm); the zero beam parameter
    // when there is none.
    Q getSampleQ(double z, Q::beamPlane_ plane);

    // What a person reads of sample i of a plane (BeamReading): none where
    // the sample carries no beam or does not exist. Inside a Brewster plate
    // the beam radius is the physical one (interiorRadiusScale): the beam
    // parameters are those of the equivalent air path.
    std::optional<BeamReading> getSampleReading(unsigned int i, Q::beamPlane_ plane);
    // The physical beam radius of sample i, mm; not-a-number where
    // getSampleReading has none.
    double getSampleW(unsigned int i, Q::beamPlane_ plane);
    // Every sample's position (getSamplez) and, for plane x or y, its
    // radius (getSampleW), for readers that go through all of them: the
    // radii are formed once per run, when first asked for, and shared with
    // getSampleW and the extremes. A plane the run did not sample has none.
    const std::vector<double>& positions() const { return resultz; }
    const std::vector<double>& radii(Q::beamPlane_ plane) const;

    // Index of the sample with the smallest/largest beam radius or wavefront
    // radius, as getSampleReading reads them (R = +infinity for a plane
    // wavefront), in one plane's sequence; -1 when it is empty. Ties keep
    // the lower index and a sample without a beam never becomes the new
    // extreme. Plane undefined writes a warning line and searches x.
    int minw(Q::beamPlane_ plane);
    int maxw(Q::beamPlane_ plane);
    int minR(Q::beamPlane_ plane);
    int maxR(Q::beamPlane_ plane);

    // The extreme value itself for plane x or y (0 when that sequence is
    // empty); for undefined the extreme over both planes (0 when either
    // sequence is empty).
    double minwValue(Q::beamPlane_ plane);
    double maxwValue(Q::beamPlane_ plane);
    double minRValue(Q::beamPlane_ plane);
    double maxRValue(Q::beamPlane_ plane);

    // Writes the plot data file: one row per position with z, w and R of
    // the x sample, w and R of the y sample as getSampleReading reads them
    // ("inf" for a plane wavefront, "nan" and "nan" where the sample carries
    // no beam; 0 and 0 for a plane without a sample). Creates no file when
    // there are no samples.
    void writedata(std::string name);
    // The same, telling whether the file got every row: false when it could
    // not be created or written, with the system's reason in 'reason'
    // (when given). True, with no file, when there are no samples.
    bool writedata(const std::string& name, std::string* reason);

private:
    // The samples strictly inside one element whose interior radius scale
    // is not 1 in some plane: indices first .. last-1.
    struct Interior {
        std::size_t first = 0;
        std::size_t last = 0;
        double scale[2] = {1.0, 1.0};  // x, y
    };

    BeamPath* Path;
    std::vector<Interior> interiors;  // in sample order
    // Per plane and quantity (w, R) the indices of the smallest and largest
    // value, found in one pass when first asked for; none until then and
    // after each run. The plot asks for w only, which its radii give.
    mutable std::optional<std::array<int, 2>> extremes[2][2];
    // Per plane the radius of every sample, or nothing until first asked for.
    mutable std::optional<std::vector<double>> radiusOf[2];
    std::vector<Q> resultqx;
    std::vector<Q> resultqy;
    std::vector<double> resultz;
    double dz;
    double m2Factor[2] = {1.0, 1.0};  // sqrt(M^2) of x, y
    bool zSorted;  // positions never decrease: lookups by z may bisect
    double lambda = 0.0;  // of the last run's qx, mm: the zero beam parameter's

    const std::vector<Q>* sequence(Q::beamPlane_ plane) const;
    // The samples, or their radius scale, have changed.
    void dropReadings();
    double radiusScale(std::size_t i, Q::beamPlane_ plane) const;
    double readValue(std::size_t i, Q::beamPlane_ plane, bool radius) const;
    int extreme(Q::beamPlane_ plane, bool radius, bool largest,
                const char* name) const;
    double extremeValue(Q::beamPlane_ plane, bool radius, bool largest) const;
};

#endif // QUON_LIB_ANALYSIS_PROPAGATION_H
