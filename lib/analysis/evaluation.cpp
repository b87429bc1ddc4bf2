#include "lib/analysis/evaluation.h"

#include "lib/optics/beampath.h"

void Evaluation::evaluate(const BeamPath& path, double wavelength,
                          const std::optional<InitialBeam>& initial, bool pathChanged)
{
    // One analysis per change: the matrices, the stability and a cavity's
    // eigen beam do not depend on an open path's initial beam, so every
    // result shown comes from the analysis that is drawn.
    result = initial ? BeamAnalysis::analyse(path, wavelength, initial->x, initial->y, initial->m2x,
                                             initial->m2y)
                     : BeamAnalysis::analyse(path, wavelength);
    changedPath = pathChanged;
    ++count;
    // Lent for the notice only; an evaluation started by an observer gives
    // the outer notice its path back.
    const BeamPath* const outer = evaluated;
    evaluated = &path;
    observers.tell(*this);
    evaluated = outer;
}
