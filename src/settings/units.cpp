#include "settings/units.h"

#include "platform/errorinfo.h"
#include "settings/voucherpage.h"

namespace Ordwen {

UnitRatio himetricPerUnit(ScaleMode scaleMode, double pixelsPerInch)
{
    switch (scaleMode) {
    case ScaleMode::Twips:
        return {2540.0, 1440.0};
    case ScaleMode::Points:
        return {2540.0, 72.0};
    case ScaleMode::Pixels:
        if (!(pixelsPerInch > 0))
            raiseError(StdError::InvalidCall);
        return {2540.0, pixelsPerInch};
    case ScaleMode::Characters:
        return {120.0 * 2540.0, 1440.0}; // a character cell is 120 twips wide
    case ScaleMode::Inches:
        return {2540.0, 1.0};
    case ScaleMode::Millimeters:
        return {100.0, 1.0};
    case ScaleMode::Centimeters:
        return {1000.0, 1.0};
    case ScaleMode::Himetric:
        return {1.0, 1.0};
    case ScaleMode::User:
        break; // the caller's own scale, not a fixed size
    }
    raiseError(StdError::InvalidCall); // also every value outside the enumeration
}

UnitRatio himetricPerUnit(qint32 scaleMode, double pixelsPerInch)
{
    return himetricPerUnit(ScaleMode(scaleMode), pixelsPerInch);
}

double convertUnits(double value, ScaleMode fromMode, ScaleMode toMode, double pixelsPerInch)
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

double convertUnits(double value, qint32 fromMode, qint32 toMode, double pixelsPerInch)
{
    return convertUnits(value, ScaleMode(fromMode), ScaleMode(toMode), pixelsPerInch);
}

} // namespace Ordwen
