// Fuzzes the texts a designer types for the solver and for overrides:
// variables ("ELEMENT:PARAM[,ELEMENT:PARAM]=LO..HI"), moves
// ("ELEMENT=LO..HI"), targets ("[ELEMENT:]QUANTITY=VALUE[+-TOL][@W]") and
// sets ("ELEMENT:PARAM=VALUE"), against a small folded cavity whose names
// hold colons, commas and digits. The first byte chooses the reader. Each
// text is read or refused with a message, never both; what is read is
// within its promises (finite bounds with LO < HI, parameters the design
// has, gaps that stay non-negative, a finite value, a positive tolerance
// and weight), and a set is a command the design accepts.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "lib/design/designcommand.h"
#include "lib/optics/matrixgenerator.h"
#include "lib/design/setup.h"
#include "lib/solver/solveproblem.h"

namespace {

[[noreturn]] void fail(const char* what, const std::string& detail)
{
    std::fprintf(stderr, "solveproblem_fuzz: %s\n%s\n", what, detail.c_str());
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

void checkVariable(const ::Setup& s, const SolveProblem::Variable& v, const std::string& text)
{
    if (!std::isfinite(v.lo) || !std::isfinite(v.hi) || !(v.lo < v.hi))
        fail("bounds that are not finite with LO < HI", text);
    for (const ParameterRef& ref : v.tie)
        if (ref.element >= s.elements.size() || !ref.in(s))
            fail("a tied parameter the design does not have", text);
    if (v.moved && (*v.moved == 0 || *v.moved + 1 >= s.elements.size()))
        fail("a move without a propagation on each side", text);
    if (v.tie.empty() && !v.moved)
        fail("a variable of nothing", text);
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
    switch (data[0] % 4) {
    case 0:
        if (const auto v = SolveProblem::parseVariable(setup, text, &message)) {
            checkVariable(setup, *v, text);
            read = true;
        }
        break;
    case 1:
        if (const auto v = SolveProblem::parseMove(setup, text, &message)) {
            checkVariable(setup, *v, text);
            read = true;
        }
        break;
    case 2:
        if (const auto t = SolveProblem::parseTarget(setup, text, &message)) {
            if (!std::isfinite(t->value) || !(t->weight > 0.0) || !std::isfinite(t->weight)
                || (t->tolerance && !(*t->tolerance > 0.0)) || t->key.empty()
                || (t->element && *t->element >= setup.elements.size())
                || t->element.has_value() == SolveProblem::wholeDesign(t->quantity))
                fail("a target outside its promises", text);
            read = true;
        }
        break;
    default:
        if (const auto c = DesignCommand::parseSet(setup, text, &message)) {
            ::Setup changed = setup;
            std::string why;
            if (!c->applyTo(changed, &why))
                fail("a set the design refuses", text + " -> " + why);
            read = true;
        }
        break;
    }
    if (!read && message.empty())
        fail("a refusal without a message", text);
    return 0;
}
