// Tab-separated number writer: the base of the beam sampler and the
// stability map, which write their results as plain text rows.
//
// A file is replaced whole or not at all, as ReplaceFile does it: the rows
// go to a new file next to the target, which is flushed to the disk and then
// renamed over the target; if anything fails, a file already at the target
// keeps its old content. Devices and pipes (/dev/null, /dev/full) are written
// in place, and a link to a regular file stays a link.
#ifndef QUON_LIB_IO_FWRITE_H
#define QUON_LIB_IO_FWRITE_H

#include <sstream>
#include <string>

#include "lib/io/error.h"
#include "lib/io/replacefile.h"

class FWrite : private Error {
public:
    FWrite();                 // no file open
    virtual ~FWrite();        // closes the file if one is open (see close())
    FWrite(const FWrite&) = delete;
    FWrite& operator=(const FWrite&) = delete;

    // Starts a new file for 'name', closing one that is open. Numbers are
    // written with a point as decimal separator whatever the global locale.
    // A file that cannot be started is not reported here but by failure();
    // its rows are dropped. An existing regular file that the process may
    // not write is not replaced. Returns 0.
    int open(std::string name);
    // One row: each of the 'count' values in the stream's default format
    // (six significant digits), each followed by a tab, then a newline.
    // A null 'values' or a count below 1 writes nothing (the files hold no
    // blank lines). Returns 0.
    int write(const double* values, int count);
    // Finishes the file if one is open: every row reaches the disk and the
    // file takes the place of the target, unless a failure was seen, in
    // which case the target is left as it was. A file without rows is
    // created empty. Returns 0.
    int close();

    // Why the file last opened did not receive everything written to it:
    // empty while it was created and every row (and, after close(), the
    // final flush, where a full disk shows, and the rename) reached it. The
    // first failure since open() is kept.
    const std::string& failure() const;

private:
    ReplaceFile file;
    std::string pending;     // rows not yet handed to the system
    std::ostringstream row;  // formats numbers as the data files have them

    bool flush();
};

#endif // QUON_LIB_IO_FWRITE_H
