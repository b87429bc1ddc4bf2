// Fuzzes the "ELEMENT:PARAM" references of quon-cli and the Python module
// with arbitrary text against a small folded cavity, some of whose names hold
// colons and digits. Whatever the text, a reference resolves to an element of
// the design and a parameter that element has, or is refused with a message,
// never both; and a resolved reference written back with text() resolves to
// the same parameter.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "lib/optics/matrixgenerator.h"
#include "lib/design/parameterref.h"
#include "lib/design/setup.h"

namespace {

[[noreturn]] void fail(const char* what, const std::string& detail)
{
    std::fprintf(stderr, "parameterref_fuzz: %s\n%s\n", what, detail.c_str());
    std::abort();
}

::Setup design()
{
    ::Setup s;
    s.configuration = BeamPath::cavity;
    s.elements = {
        {MatrixGenerator::flatEndMirror, "M1", {}},
        {MatrixGenerator::propagation, "3", {{"d", 100.0}}},  // a name that is also a position
        {MatrixGenerator::curvedMirror, "Fold:1", {{"f", 75.0}, {"thetax", 0.1}, {"thetay", 0.0}}},
        {MatrixGenerator::propagation, "", {{"d", 60.0}}},
        {MatrixGenerator::curvedEndMirror, "M2", {{"ROC", 200.0}}},
    };
    s.nameUnnamed();
    return s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static ::Setup setup = design();
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string message;
    const std::optional<ParameterRef> ref = ParameterRef::resolve(setup, text, &message);
    if (!ref) {
        if (message.empty())
            fail("a refusal without a message", text);
        return 0;
    }
    if (ref->element >= setup.elements.size())
        fail("an element beyond the design", text);
    if (ref->in(setup) == nullptr)
        fail("a parameter the element does not have", text);
    const std::optional<ParameterRef> again = ParameterRef::resolve(setup, ref->text(setup));
    if (!again || again->element != ref->element || again->parameter != ref->parameter)
        fail("text() does not name the same parameter", text + " -> " + ref->text(setup));
    return 0;
}
