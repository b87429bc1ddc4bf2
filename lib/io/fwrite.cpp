#include "lib/io/fwrite.h"

#include <locale>

namespace {

// Rows are handed to the system in pieces of about this size.
constexpr std::size_t flushSize = 64 * 1024;

} // namespace

FWrite::FWrite()
{
    // Data files always carry a decimal point, even in a process whose
    // global locale writes commas.
    row.imbue(std::locale::classic());
}

FWrite::~FWrite()
{
    close();
}

int FWrite::open(std::string name)
{
    close();
    pending.clear();
    file.open(name);
    return 0;
}

int FWrite::write(const double* values, int count)
{
    if (values == nullptr || count < 1 || !file.isOpen() || !file.failure().empty())
        return 0;
    row.str(std::string());
    for (int k = 0; k < count; ++k)
        row << values[k] << '\t';
    row << '\n';
    pending += row.str();
    if (pending.size() >= flushSize)
        flush();
    return 0;
}

int FWrite::close()
{
    if (!file.isOpen())
        return 0;
    if (file.failure().empty())
        flush();
    file.commit();
    pending.clear();
    return 0;
}

const std::string& FWrite::failure() const
{
    return file.failure();
}

bool FWrite::flush()
{
    const bool written = file.write(pending.data(), pending.size());
    pending.clear();
    return written;
}
