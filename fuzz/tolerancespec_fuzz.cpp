// Fuzzes the texts of a tolerance analysis and the bytes its ranges travel
// in: spreads ("ELEMENT:PARAM=abs|rel:HALF[:uniform|normal]"), targets
// ("[ELEMENT:]QUANTITY=VALUE+-TOL") against a small folded cavity whose
// names hold colons, commas and digits, and Tolerance::Partial::fromBytes.
// The first byte chooses the reader. A text is read or refused with a
// message, never both; what is read keeps its promises (a parameter the
// design has, a positive finite spread, a relative one only of a finite
// value other than 0, a target with a positive tolerance). Bytes that are
// read write back to the same bytes.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "lib/optics/matrixgenerator.h"
#include "lib/design/setup.h"
#include "lib/tolerance/tolerance.h"
#include "lib/tolerance/tolerancespec.h"

namespace {

[[noreturn]] void fail(const char* what, const std::string& detail)
{
    std::fprintf(stderr, "tolerancespec_fuzz: %s\n%s\n", what, detail.c_str());
    std::abort();
}

::Setup design()
{
    ::Setup s;
    s.configuration = BeamPath::cavity;
    s.wavelength = 1.064;
    s.elements = {
        {MatrixGenerator::flatEndMirror, "M1", {}},
        {MatrixGenerator::propagation, "3", {{"d", 100.0}}},
        {MatrixGenerator::curvedMirror, "Fold:1", {{"f", 75.0}, {"thetax", 0.1}, {"thetay", 0.0}}},
        {MatrixGenerator::propagation, "", {{"d", 60.0}}},
        {MatrixGenerator::lens, "L,2", {{"f", 50.0}}},
        {MatrixGenerator::propagation, "Gap", {{"d", 40.0}}},
        {MatrixGenerator::curvedEndMirror, "M2", {{"ROC", 200.0}}},
    };
    return s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const ::Setup setup = design();
    if (size == 0)
        return 0;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::string message;
    bool read = false;
    switch (data[0] % 3) {
    case 0:
        if (const auto s = ToleranceSpec::parseSpread(setup, text, &message)) {
            const double* value = s->parameter.in(setup);
            if (!value || !(s->half > 0.0) || !std::isfinite(s->half) || s->key.empty()
                || (s->kind == ToleranceSpec::Kind::relative && (!(*value != 0.0) || !std::isfinite(*value))))
                fail("a spread outside its promises", text);
            read = true;
        }
        break;
    case 1:
        if (const auto t = ToleranceSpec::parseTarget(setup, text, &message)) {
            if (!t->tolerance || !(*t->tolerance > 0.0) || !std::isfinite(t->value) || t->key.empty())
                fail("a target outside its promises", text);
            read = true;
        }
        break;
    default:
        if (const auto p = Tolerance::Partial::fromBytes(text)) {
            if (p->toBytes() != text)
                fail("bytes that do not write back the same", text);
            if (p->passed > p->stable || p->stable > p->count)
                fail("counts that contradict each other", text);
        }
        return 0;
    }
    if (!read && message.empty())
        fail("a refusal without a message", text);
    return 0;
}
