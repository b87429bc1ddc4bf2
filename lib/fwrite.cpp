#include "lib/fwrite.h"

#include <cerrno>
#include <cstring>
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
    failureReason.clear();
    errno = 0;
    file.open(name, std::ios::out | std::ios::trunc);
    if (!file.is_open())
        noteFailure();
    return 0;
}

int FWrite::write(const double* values, int count)
{
    if (values == nullptr || count < 1 || !file.is_open())
        return 0;
    for (int k = 0; k < count; ++k)
        file << values[k] << '\t';
    file << '\n';
    if (!file)
        noteFailure();
    return 0;
}

int FWrite::close()
{
    if (file.is_open()) {
        errno = 0;
        file.close();
        if (file.fail())
            noteFailure();
    }
    return 0;
}

const std::string& FWrite::failure() const
{
    return failureReason;
}

// The streams say only that something failed; the system's error number,
// still set by the failed call, tells the user why.
void FWrite::noteFailure()
{
    if (!failureReason.empty())
        return;
    failureReason = errno != 0 ? std::strerror(errno) : "the file could not be written";
}
