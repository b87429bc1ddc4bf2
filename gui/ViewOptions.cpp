/*
 * Loads and stores the display switches in the application's wxConfig object. Both directions
 * share the key constants, so changing a key drops the value stored under the old one. Without a
 * config object, loading returns a default ViewOptions and saving does nothing.
 */
#include "gui/ViewOptions.h"

#include <wx/config.h>

namespace {

const char* const legendKey = "/View/ShowLegend";
const char* const currentValuesKey = "/View/MarkCurrentValues";
const char* const elementPositionsKey = "/View/ShowElementPositions";

}  // namespace

ViewOptions ViewOptions::load()
{
    ViewOptions options;
    if (wxConfigBase* config = wxConfigBase::Get()) {
        options.showLegend = config->ReadBool(legendKey, false);
        options.markCurrentValues = config->ReadBool(currentValuesKey, false);
        options.showElementPositions = config->ReadBool(elementPositionsKey, false);
    }
    return options;
}

void ViewOptions::save() const
{
    if (wxConfigBase* config = wxConfigBase::Get()) {
        config->Write(legendKey, showLegend);
        config->Write(currentValuesKey, markCurrentValues);
        config->Write(elementPositionsKey, showElementPositions);
        // Writes the values out now instead of when the config object is destroyed.
        config->Flush();
    }
}
