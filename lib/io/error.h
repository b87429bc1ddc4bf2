// Reporting base class with a process-wide destination, a severity threshold
// and an optional log file. Has no per-object data.
#ifndef QUON_LIB_IO_ERROR_H
#define QUON_LIB_IO_ERROR_H

#include <fstream>
#include <string>

class Error {
public:
    // Fixed underlying type: report() ignores any other value, well defined.
    enum loggingMode : int {
        save = 0,   // the log file 'file'
        stout = 1,  // standard output
        sterr = 2,  // standard error
        ignore = 3  // nowhere
    };

    // Writes "ERROR at <address>: <message>" and a line end (flushed) to the
    // current destination when level <= errorLevel.
    void report(std::string message, int level) const;

    // Switches the destination, closing or opening the log file.
    static void setLoggingMode(loggingMode mode);
    static loggingMode getLoggingMode();
    static void setErrorLevel(int level);
    static int getErrorLevel();

protected:
    static loggingMode lmode;      // initially stout
    static int errorLevel;         // initially 0
    static std::ofstream file;     // log file of 'save' mode; not open
    static std::string FileName;   // path of the log file; empty
};

#endif // QUON_LIB_IO_ERROR_H
