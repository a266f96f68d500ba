#pragma once

#include "ordwen_global.h"
#include "platform/unknown.h"

namespace Ordwen {

/// The hidden drawing surface that converts lengths with the screen's metrics and measures text.
/// One instance serves every VoucherPage of the process; it is loaded on first need and unloaded when
/// any VoucherPage is destroyed.
class MeasuringSurface
{
public:
    virtual ~MeasuringSurface() = default;
    /// The surface's own scale mode (twips, 1).
    virtual qint32 scaleMode() const = 0;
    /// Horizontal conversion of `value` between two scale modes; error 5 for a mode it does not know.
    virtual double scaleX(double value, qint32 fromMode, qint32 toMode) const = 0;
    /// Makes `font` (a font object) the surface's font.
    virtual void setFont(IDispatch *font) = 0;
    /// Height of one line of `text` in the surface's font, in the surface's scale mode.
    virtual double textHeight(const QString &text) const = 0;
};

/// The loaded surface, loading it (and running the setup form's load step) when it is not.
ORDWEN_EXPORT MeasuringSurface &measuringSurface();
ORDWEN_EXPORT bool measuringSurfaceLoaded();
ORDWEN_EXPORT void unloadMeasuringSurface();

} // namespace Ordwen
