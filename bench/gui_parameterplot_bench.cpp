// The Parameter Plot following an edit of the 1 m reference cavity: from
// the new design handed to the window until its panel has painted the new
// curves, 2 000 values of the folding mirror's focal length, for each
// quantity. One frame of a 60 Hz display is the budget (16 ms).
//
// Needs a display (scripts/run-benchmarks starts a virtual one).
#include "bench/guibench.h"
#include "bench/referencecavity.h"
#include "gui/dialogs/ParameterPlotWindow.h"
#include "lib/design/setup.h"

#include <benchmark/benchmark.h>
#include <wx/wx.h>

#include <chrono>
#include <iostream>
#include <vector>

namespace {

ParameterPlotWindow* window = nullptr;
Setup design;

void pick(int id, int selection)
{
    wxChoice* choice = dynamic_cast<wxChoice*>(window->FindWindow(id));
    choice->SetSelection(selection);
    wxCommandEvent event(wxEVT_CHOICE, id);
    event.SetEventObject(choice);
    event.SetInt(selection);
    choice->GetEventHandler()->ProcessEvent(event);
}

void BM_ParameterPlotFollowsAnEdit(benchmark::State& state)
{
    pick(ParameterPlotWindow::quantityId, static_cast<int>(state.range(0)));
    wxWindow* panel = window->FindWindow(ParameterPlotWindow::plotId);
    // Two designs that differ in the second arm, in turn: each is an edit.
    Setup edited[2] = {design, design};
    edited[1].elements[3].parameters[0].value += 1.0;
    std::vector<double> millis;
    int k = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        window->follow(edited[++k % 2]);
        panel->Update();
        const auto end = std::chrono::steady_clock::now();
        const double seconds = std::chrono::duration<double>(end - start).count();
        state.SetIterationTime(seconds);
        millis.push_back(1000.0 * seconds);
    }
    if (window->result().value.size() != static_cast<std::size_t>(ParameterPlotWindow::defaultPoints)
        || !window->axes().plotted)
        state.SkipWithError("the window did not plot 2000 values");
    state.counters["median_ms"] = guibench::median(millis);
    state.counters["points"] = static_cast<double>(window->result().value.size());
    guibench::runPending();
}
// 0: beam radius at an element, 1: half trace with its zones, 2: Gouy phase.
BENCHMARK(BM_ParameterPlotFollowsAnEdit)->Arg(0)->Arg(1)->Arg(2)->UseManualTime()
    ->Unit(benchmark::kMillisecond)->Iterations(200);

}  // namespace

int main(int argc, char** argv)
{
    static std::streambuf* sink = std::cout.rdbuf();
    return guibench::run(
        argc, argv, "gui_parameterplot_bench", sink,
        [] {
            design = Setup::fromPath(*referencecavity::makeOneMetre());
            design.wavelength = 1.064;
            window = new ParameterPlotWindow(nullptr, design);
            // The folding mirror's focal length, 50 .. 150 mm.
            wxChoice* parameter = dynamic_cast<wxChoice*>(window->FindWindow(ParameterPlotWindow::parameterId));
            for (unsigned i = 0; i < parameter->GetCount(); ++i)
                if (parameter->GetString(i).EndsWith(":f"))
                    pick(ParameterPlotWindow::parameterId, static_cast<int>(i));
            return window;
        },
        [] {
            wxWindow* panel = window->FindWindow(ParameterPlotWindow::plotId);
            return window->IsShownOnScreen() && panel->GetClientSize().x > 100
                   && window->scene().width() == panel->GetClientSize().x;
        });
}
