/*
 * Finds the ray that a cavity with tilted mirrors maps onto itself and follows it through the
 * elements. compute() turns each element into an affine map, its ABCD matrix plus a kick from the
 * tilt, multiplies the maps into one round trip, solves for the fixed ray and then steps that ray
 * from element to element. The calculation runs in mm and rad; micrometres and microradians appear
 * only in the result. mirror() resolves the names users give, and toJson() writes a result out.
 */
#include "lib/analysis/misalignment.h"

#include <cmath>
#include <limits>
#include <memory>

#include "lib/analysis/analysisreport.h"
#include "lib/optics/beampath.h"
#include "lib/optics/elementcatalogue.h"
#include "lib/optics/gaussmatrix.h"
#include "lib/design/parameterref.h"
#include "lib/optics/roundtrip.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A ray (x in mm, x' in rad) and the affine map of an element on it.
struct Ray {
    double x = 0.0;
    double s = 0.0;
};

struct Affine {
    double A = 1.0, B = 0.0, C = 0.0, D = 1.0;
    double E = 0.0, F = 0.0;

    Ray operator()(const Ray& r) const { return {A * r.x + B * r.s + E, C * r.x + D * r.s + F}; }

    // This map after 'first': the one a ray meets first stands right.
    Affine after(const Affine& first) const
    {
        Affine m;
        m.A = A * first.A + B * first.C;
        m.B = A * first.B + B * first.D;
        m.C = C * first.A + D * first.C;
        m.D = C * first.B + D * first.D;
        // The first map's constants pass through this map's matrix before its own are added: 100
        // mm of free space (B = 100) after a mirror with F = 2e-5 rad gives E = 0.002 mm.
        m.E = A * first.E + B * first.F + E;
        m.F = C * first.E + D * first.F + F;
        return m;
    }
};

bool refuse(std::string* message, const std::string& why)
{
    if (message)
        *message = why;
    return false;
}

} // namespace

bool Misalignment::tiltable(MatrixGenerator::type kind)
{
    return kind == MatrixGenerator::flatEndMirror || kind == MatrixGenerator::curvedEndMirror
           || kind == MatrixGenerator::curvedMirror;
}

std::optional<std::size_t> Misalignment::mirror(const Setup& setup, const std::string& text,
                                                std::string* message)
{
    // The naming is done on a copy, so the caller's setup stays as it was.
    Setup named = setup;
    named.nameUnnamed();
    const std::optional<std::size_t> found = ParameterRef::elementOf(named, text, message);
    if (!found)
        return std::nullopt;
    if (!tiltable(named.elements[*found].kind)) {
        refuse(message, named.elementLabel(*found) + " is a "
                            + ElementCatalogue::displayName(named.elements[*found].kind)
                            + ": only mirrors can be tilted");
        return std::nullopt;
    }
    return found;
}

std::optional<Misalignment::Result> Misalignment::compute(const Setup& setup, const std::vector<Tilt>& tilts,
                                                          Q::beamPlane_ plane, std::string* message)
{
    if (setup.configuration == BeamPath::open) {
        refuse(message, "an open path has no optical axis of its own: misalignment needs a linear cavity or a ring");
        return std::nullopt;
    }
    std::string why;
    std::unique_ptr<BeamPath> path = setup.toPath(&why);
    if (!path) {
        refuse(message, why);
        return std::nullopt;
    }
    const std::size_t n = setup.elements.size();
    // One slot per element, zero unless tilted, so that repeated tilts add up and the other
    // elements get F = 0 below.
    std::vector<double> tilt(n, 0.0);  // rad
    for (const Tilt& t : tilts) {
        if (t.element >= n || !tiltable(setup.elements[t.element].kind)) {
            refuse(message, setup.elementLabel(t.element) + " is no mirror of the setup: only mirrors can be tilted");
            return std::nullopt;
        }
        tilt[t.element] += t.urad * 1e-6;
    }

    const Q::beamPlane_ p = plane == Q::y ? Q::y : Q::x;
    std::vector<Affine> map(n);
    for (std::size_t k = 0; k < n; ++k) {
        const GaussMatrix g = path->getElement(static_cast<unsigned int>(k))->generate(p);
        map[k].A = g.A;
        map[k].B = g.B;
        map[k].C = g.C;
        map[k].D = g.D;
        map[k].F = 2.0 * tilt[k];
    }

    // The round trip from the reference plane, in the order the beam meets
    // the factors: the right-most first.
    const RoundTrip order(path->getConfiguration(), path->getElements());
    Affine trip;
    // trip starts as the identity. An element that the round trip lists twice enters twice with
    // the same map, tilt included.
    for (int f = order.factors() - 1; f >= 0; --f)
        trip = map[static_cast<std::size_t>(order.element(f))].after(trip);

    // (I - M) v = (E, F).
    const double a = 1.0 - trip.A, b = -trip.B, c = -trip.C, d = 1.0 - trip.D;
    // For a round trip of determinant 1 this equals 2 - (A + D): A = D = 0.5 gives 1, while A + D
    // = 2 gives 0 and no single solution.
    const double det = a * d - b * c;
    // Not-a-number stands unless a solution is found, and the maps below carry it through to every
    // element.
    Ray v{kNaN, kNaN};
    if (order.factors() > 0 && det != 0.0 && std::isfinite(det)) {
        // Cramer's rule on the two equations above.
        v.x = (d * trip.E - b * trip.F) / det;
        v.s = (a * trip.F - c * trip.E) / det;
    }

    Result r;
    r.plane = p;
    Setup named = setup;
    named.nameUnnamed();
    for (std::size_t k = 0; k < n; ++k) {
        // v is overwritten, so it enters the next element as it left this one, and the angle
        // stored for a tilted mirror already includes its kick.
        v = map[k](v);
        Element e;
        e.index = static_cast<int>(k);
        e.name = named.elements[k].name;
        // Adding 0.0 turns a negative zero into a plain zero.
        e.offsetUm = v.x * 1e3 + 0.0;
        e.angleUrad = v.s * 1e6 + 0.0;
        r.elements.push_back(e);
    }
    return r;
}

nlohmann::ordered_json Misalignment::toJson(const Result& result)
{
    using Json = nlohmann::ordered_json;
    // JSON has no not-a-number, so an axis without a solution is written as null.
    auto value = [](double v) { return std::isnan(v) ? Json(nullptr) : AnalysisReport::number(v); };
    Json doc = Json::object();
    doc["plane"] = result.plane == Q::y ? "y" : "x";
    Json elements = Json::array();
    for (const Element& e : result.elements) {
        Json j = Json::object();
        j["index"] = e.index;
        j["name"] = e.name;
        j["offset_um"] = value(e.offsetUm);
        j["angle_urad"] = value(e.angleUrad);
        elements.push_back(std::move(j));
    }
    doc["elements"] = std::move(elements);
    return doc;
}
