/*
 * Turns one change of the design into a single evaluation and beam redraw, then has the document
 * compare itself with its saved state. pathChanged() only sets resultsDue and hands on to
 * beamChanged(), which does the work and clears the flag, so a later change of wavelength or
 * initial beam asks for the beam alone.
 */
#include "gui/app/RefreshChain.h"

#include "gui/app/EditHistory.h"
#include "gui/app/SetupDocument.h"
#include "gui/app/WindowParts.h"
#include "gui/views/BeamPlotView.h"
#include "gui/views/CavityView.h"
#include "gui/views/StabilityView.h"
#include "lib/optics/beampath.h"
#include "lib/optics/q.h"

#include <optional>

RefreshChain::RefreshChain(WindowParts& parts, BeamPlotView& plot, CavityView& cavity,
                           StabilityView& stability, EditHistory& history, SetupDocument& document)
    : w(parts), plot(plot), cavity(cavity), stability(stability), history(history), document(document)
{
    flags = w.evaluation.subscribe([this](const Evaluation& e) {
        // A beam-only evaluation leaves stablePath as it was; degeneratePath is taken from each
        // one.
        if (e.pathChanged())
            w.stablePath = e.analysis().stable;
        w.degeneratePath = e.analysis().degenerate;
    });
}

void RefreshChain::pathChanged()
{
    if (!w.Path)
        return;
    // Named so that it lives until this method returns and spans the redraw in beamChanged(); an
    // unnamed temporary would end on this line.
    const BeamPlotView::SettledPath settled(plot);
    resultsDue = true;
    beamChanged();
}

void RefreshChain::beamChanged()
{
    w.stabilityDiagramOutdated = true;
    stability.reDraw();
    // 0 marks the wavelength invalid for the rest of the chain.
    const double lambda = cavity.wavelength().value_or(0.0);
    if (w.Path) {
        // Stays empty unless the configuration is open and initialBeam() accepts the fields; the
        // evaluation runs either way.
        std::optional<Evaluation::InitialBeam> beam;
        if (w.Path->getConfiguration() == BeamPath::open) {
            Evaluation::InitialBeam typed{Q(lambda), Q(lambda)};
            if (cavity.initialBeam(typed.x, typed.y, &typed.m2x, &typed.m2y))
                beam = typed;
        }
        w.evaluation.evaluate(*w.Path, lambda, beam, resultsDue);
    }
    resultsDue = false;
    plot.rePlotBeam();
    // An action's step notes the change once, as it ends, with the one
    // snapshot it records.
    if (!history.recordsAtEnd())
        document.noteChange();
}
