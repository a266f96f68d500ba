#pragma once

#include "ordwen_global.h"
#include "settings/voucherlayout.h"

namespace Ordwen {

/// HIMETRIC units in one unit of a platform scale mode, as a ratio `numerator / denominator`, so that
/// conversions between the common units stay exact where the ratio allows (1440 twips are 2540
/// HIMETRIC exactly). `pixelsPerInch` serves the pixel mode. Error 5 for a mode without a fixed size
/// (0, user-defined, is the caller's business) or outside the enumeration.
struct UnitRatio
{
    double numerator;
    double denominator;
};
ORDWEN_EXPORT UnitRatio himetricPerUnit(ScaleMode scaleMode, double pixelsPerInch);
/// The same for a scale mode as automation numbers it.
ORDWEN_EXPORT UnitRatio himetricPerUnit(qint32 scaleMode, double pixelsPerInch);

/// `value` in unit `fromMode` expressed in unit `toMode`, computed in double precision.
ORDWEN_EXPORT double convertUnits(double value, ScaleMode fromMode, ScaleMode toMode, double pixelsPerInch);
ORDWEN_EXPORT double convertUnits(double value, qint32 fromMode, qint32 toMode, double pixelsPerInch);

} // namespace Ordwen
