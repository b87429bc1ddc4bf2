/*
 * Filters messages by level and sends them to one destination shared by the whole process.
 * FileName must be set before save mode is entered.
 */
#include "lib/io/error.h"

#include <iostream>
#include <ostream>

Error::loggingMode Error::lmode = Error::stout;
int Error::errorLevel = 0;
std::ofstream Error::file;
std::string Error::FileName;

void Error::report(std::string message, int level) const
{
    // Higher levels matter less: at the initial threshold 0, level 1 is dropped.
    if (level > errorLevel)
        return;
    std::ostream* os = nullptr;
    switch (lmode) {
    case save:
        os = &file;
        break;
    case stout:
        os = &std::cout;
        break;
    case sterr:
        os = &std::cerr;
        break;
    default:
        return;
    }
    *os << "ERROR at " << static_cast<const void*>(this) << ": " << message << std::endl;
}

void Error::setLoggingMode(loggingMode mode)
{
    if (lmode == save && mode != save)
        file.close();
    // Opens only on entering save mode, so setting it again does not truncate the log.
    if (mode == save && lmode != save && FileName != "")
        file.open(FileName.c_str(), std::ios::out | std::ios::trunc);
    lmode = mode;
}

Error::loggingMode Error::getLoggingMode() { return lmode; }

void Error::setErrorLevel(int level) { errorLevel = level; }

int Error::getErrorLevel() { return errorLevel; }
