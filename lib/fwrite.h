// Tab-separated number writer: the base of the beam sampler and the
// stability map, which write their results as plain text rows.
#ifndef QUON_LIB_FWRITE_H
#define QUON_LIB_FWRITE_H

#include <fstream>
#include <string>

#include "lib/error.h"

class FWrite : private Error {
public:
    FWrite();                 // no file open
    virtual ~FWrite();        // closes the file if one is open
    FWrite(const FWrite&) = delete;
    FWrite& operator=(const FWrite&) = delete;

    // Creates or truncates the named file for writing. Numbers are written
    // with a point as decimal separator whatever the global locale. A file
    // that cannot be created is not reported: its rows are lost. Returns 0.
    int open(std::string name);
    // One row: each of the 'count' values in the stream's default format
    // (six significant digits), each followed by a tab, then a newline.
    // A null 'values' or a count below 1 writes nothing (the files hold no
    // blank lines). Returns 0.
    int write(const double* values, int count);
    // Closes the file if one is open. Returns 0.
    int close();

    // Why the file last opened did not receive everything written to it:
    // empty while it was created and every row (and, after close(), the
    // final flush, where a full disk shows) reached it. The first failure
    // since open() is kept.
    const std::string& failure() const;

private:
    std::ofstream file;
    std::string failureReason;

    void noteFailure();
};

#endif // QUON_LIB_FWRITE_H
