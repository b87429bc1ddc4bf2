// What every benchmark of the main window needs: a toolkit application with
// an active event loop, a way to let it run until a condition holds, and a
// main that shows the window, waits until it is laid out and painted, and
// runs the registered benchmarks with the report on the real standard output
// (the window's redraw trace goes to standard output too, into `traceSink`).
//
// Needs a display (scripts/run-benchmarks starts a virtual one).
#ifndef QUON_BENCH_GUIBENCH_H
#define QUON_BENCH_GUIBENCH_H

#include <benchmark/benchmark.h>
#include <wx/evtloop.h>
#include <wx/filename.h>
#include <wx/wx.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <iostream>
#include <streambuf>
#include <string>
#include <vector>

namespace guibench {

// Swallows standard output and counts the redraw trace lines ("-").
class TraceCounter : public std::streambuf {
public:
    int redraws = 0;

protected:
    int_type overflow(int_type c) override
    {
        if (c == '\n') {
            if (line == "-")
                ++redraws;
            line.clear();
        } else if (c != traits_type::eof()) {
            line += static_cast<char>(c);
        }
        return traits_type::not_eof(c);
    }

private:
    std::string line;
};

class App : public wxApp {
public:
    bool OnInit() override { return true; }
};

inline wxEventLoopBase* loop = nullptr;

inline void runPending(int waitMs = 0)
{
    loop->DispatchTimeout(static_cast<unsigned long>(waitMs));
    while (loop->Pending())
        loop->Dispatch();
    wxTheApp->ProcessPendingEvents();
    wxTheApp->ProcessIdle();
}

inline bool waitFor(const std::function<bool()>& condition, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        runPending(10);
    }
    return true;
}

inline double median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

// Laid out at its own size and with its result bitmaps made by a first paint.
inline bool isReady(wxWindow* window, bool painted)
{
    wxSizer* sizer = window->GetSizer();
    return window->IsShownOnScreen() && sizer && sizer->GetSize() == window->GetClientSize() && painted;
}

// `makeWindow` creates and returns the window (the caller keeps its own typed
// pointer); `ready` tells when it has been painted; `prepare` runs once before
// the benchmarks.
inline int run(int argc, char** argv, const char* name, std::streambuf* traceSink,
               const std::function<wxWindow*()>& makeWindow, const std::function<bool()>& ready,
               const std::function<void()>& prepare = {})
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    // The windows measured here edit designs: their recovery copies must
    // not land among the user's own.
    wxSetEnv("QUON_DATA_DIR", wxFileName::GetTempDir() + "/quon-bench-data");
    wxApp::SetInstance(new App());
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
        std::cerr << name << ": the toolkit could not start (is there a display?)\n";
        return 1;
    }
    wxEventLoop eventLoop;
    wxEventLoopActivator activate(&eventLoop);
    loop = &eventLoop;

    std::streambuf* const realOut = std::cout.rdbuf(traceSink);
    std::ostream report(realOut);

    wxWindow* window = makeWindow();
    window->Show(true);
    int status = 0;
    if (!waitFor(ready, 10000)) {
        std::cerr << name << ": the main window did not come up\n";
        status = 1;
    } else {
        if (prepare)
            prepare();
        benchmark::ConsoleReporter reporter;
        reporter.SetOutputStream(&report);
        reporter.SetErrorStream(&std::cerr);
        benchmark::RunSpecifiedBenchmarks(&reporter);
    }

    window->Destroy();
    runPending();
    std::cout.rdbuf(realOut);
    benchmark::Shutdown();
    wxEntryCleanup();
    return status;
}

}  // namespace guibench

#endif  // QUON_BENCH_GUIBENCH_H
