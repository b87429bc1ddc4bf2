/*
 * Reads and writes the four view switches as boolean entries of the application's wxConfig object.
 */
#include "gui/app/ViewOptions.h"

#include <wx/config.h>

namespace {

// Shared by load() and save(); after renaming a key, the choice stored under the old one is no
// longer found and reads as false.
const char* const legendKey = "/View/ShowLegend";
const char* const currentValuesKey = "/View/MarkCurrentValues";
const char* const elementPositionsKey = "/View/ShowElementPositions";
const char* const axesWithTicksKey = "/View/AxesWithTicks";

}  // namespace

ViewOptions ViewOptions::load()
{
    ViewOptions options;
    // Without a configuration object the members' own initial values stand, and save() does
    // nothing.
    if (wxConfigBase* config = wxConfigBase::Get()) {
        options.showLegend = config->ReadBool(legendKey, false);
        options.markCurrentValues = config->ReadBool(currentValuesKey, false);
        options.showElementPositions = config->ReadBool(elementPositionsKey, false);
        options.axesWithTicks = config->ReadBool(axesWithTicksKey, false);
    }
    return options;
}

void ViewOptions::save() const
{
    if (wxConfigBase* config = wxConfigBase::Get()) {
        config->Write(legendKey, showLegend);
        config->Write(currentValuesKey, markCurrentValues);
        config->Write(elementPositionsKey, showElementPositions);
        config->Write(axesWithTicksKey, axesWithTicks);
        config->Flush();
    }
}
