#include "settings/units.h"

#include "platform/errorinfo.h"
#include "settings/voucherpage.h"

namespace Ordwen {

UnitRatio himetricPerUnit(qint32 scaleMode, double pixelsPerInch)
{
    switch (scaleMode) {
    case ScaleModes::Twips:
        return {2540.0, 1440.0};
    case ScaleModes::Points:
        return {2540.0, 72.0};
    case ScaleModes::Pixels:
        if (!(pixelsPerInch > 0))
            raiseError(StdError::InvalidCall);
        return {2540.0, pixelsPerInch};
    case ScaleModes::Characters:
        return {120.0 * 2540.0, 1440.0}; // a character cell is 120 twips wide
    case ScaleModes::Inches:
        return {2540.0, 1.0};
    case ScaleModes::Millimeters:
        return {100.0, 1.0};
    case ScaleModes::Centimeters:
        return {1000.0, 1.0};
    case ScaleModes::Himetric:
        return {1.0, 1.0};
    default:
        raiseError(StdError::InvalidCall);
    }
}

double convertUnits(double value, qint32 fromMode, qint32 toMode, double pixelsPerInch)
{
    if (fromMode == toMode) {
        himetricPerUnit(fromMode, pixelsPerInch); // still refuses an unknown mode
        return value;
    }
    const UnitRatio from = himetricPerUnit(fromMode, pixelsPerInch);
    const UnitRatio to = himetricPerUnit(toMode, pixelsPerInch);
    // One division at the end keeps exact products exact (1440 * 2540 / 1440 == 2540).
    return value * from.numerator * to.denominator / (from.denominator * to.numerator);
}

} // namespace Ordwen
