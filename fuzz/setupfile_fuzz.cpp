// Fuzzes the setup file reader with arbitrary bytes. Whatever the input, the
// reader must answer a setup or a message naming the file, never both, and
// never crash, hang or leak (the sanitizers watch). A text that reads must
// write a file that reads back to the same setup and writes the same text
// again, and a setup must build its path exactly when nothing in it is
// refused.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "lib/optics/beampath.h"
#include "lib/design/setup.h"
#include "lib/design/setupfile.h"

namespace {

[[noreturn]] void fail(const char* what, const std::string& detail)
{
    std::fprintf(stderr, "setupfile_fuzz: %s\n%s\n", what, detail.c_str());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const SetupFile::ReadResult first = SetupFile::parse(text, "fuzz.quon");
    if (!first) {
        if (first.message.rfind("fuzz.quon: ", 0) != 0)
            fail("a refusal that does not name the file", first.message);
        return 0;
    }
    if (!first.message.empty())
        fail("a setup and a message", first.message);

    std::string why;
    if (!first.setup->toPath(&why))
        fail("a setup that was read builds no path", why);

    const std::string written = SetupFile::write(*first.setup);
    const SetupFile::ReadResult second = SetupFile::parse(written, "fuzz.quon");
    if (!second)
        fail("a written setup does not read back", second.message + "\n" + written);
    if (SetupFile::write(*second.setup) != written)
        fail("writing a read-back setup changed the text", written);
    // Not-a-number values are written as "nan" whatever their bits, so
    // after one write the setups must be equal to the bit.
    const SetupFile::ReadResult third = SetupFile::parse(SetupFile::write(*second.setup), "fuzz.quon");
    if (!third || !(*third.setup == *second.setup))
        fail("a setup written twice reads back different", written);
    return 0;
}
