#include "gui/ViewOptions.h"

#include <wx/config.h>

namespace {

const char* const legendKey = "/View/ShowLegend";
const char* const currentValuesKey = "/View/MarkCurrentValues";

}  // namespace

ViewOptions ViewOptions::load()
{
    ViewOptions options;
    if (wxConfigBase* config = wxConfigBase::Get()) {
        options.showLegend = config->ReadBool(legendKey, false);
        options.markCurrentValues = config->ReadBool(currentValuesKey, false);
    }
    return options;
}

void ViewOptions::save() const
{
    if (wxConfigBase* config = wxConfigBase::Get()) {
        config->Write(legendKey, showLegend);
        config->Write(currentValuesKey, markCurrentValues);
        config->Flush();
    }
}
