#include "lib/fwrite.h"

#include <locale>

FWrite::FWrite() = default;

FWrite::~FWrite()
{
    close();
}

int FWrite::open(std::string name)
{
    if (file.is_open())
        file.close();
    file.clear();
    // Data files always carry a decimal point, even in a process whose
    // global locale writes commas.
    file.imbue(std::locale::classic());
    file.open(name, std::ios::out | std::ios::trunc);
    return 0;
}

int FWrite::write(const double* values, int count)
{
    if (values == nullptr || count < 1 || !file.is_open())
        return 0;
    for (int k = 0; k < count; ++k)
        file << values[k] << '\t';
    file << '\n';
    return 0;
}

int FWrite::close()
{
    if (file.is_open())
        file.close();
    return 0;
}
