/*
 * Limits width and height separately: 900 by 360 on a work area of 800 by 600 gives 800 by 360.
 */
#include "gui/app/screenfit.h"

#include <algorithm>

namespace screenfit {

Size fit(Size wanted, Size workArea)
{
    Size fitted = wanted;
    if (workArea.width > 0)
        fitted.width = std::min(wanted.width, workArea.width);
    if (workArea.height > 0)
        fitted.height = std::min(wanted.height, workArea.height);
    return fitted;
}

}  // namespace screenfit
