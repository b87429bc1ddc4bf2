#include <csignal>
#include <iostream>

#include "cli/CliCommands.h"
#include "lib/io/replacefile.h"

namespace {

// An interrupted command leaves no half-written file beside its output,
// then ends by the signal as it would have without this handler.
extern "C" void removeUnfinishedAndStop(int signal)
{
    ReplaceFile::removeUnfinished();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

} // namespace

int main(int argc, char** argv)
{
    // A signal the caller chose to ignore stays ignored.
    for (int s : {SIGINT, SIGTERM, SIGHUP})
        if (std::signal(s, removeUnfinishedAndStop) == SIG_IGN)
            std::signal(s, SIG_IGN);
    return CliCommands::run(argc, argv, std::cout, std::cerr);
}
