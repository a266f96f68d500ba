#pragma once

#include "ordwen_global.h"
#include "platform/unknown.h"

#include <QString>

namespace Ordwen {

class MeasuringSurface;
class VoucherPage;

/// The scheme methods of VoucherPage as the store layer carries them out. The settings layer sits
/// below the store and cannot call it; the store registers its implementation when the module loads.
class SchemeOperations
{
public:
    virtual ~SchemeOperations() = default;
    virtual bool saveSetting(VoucherPage &page, const QString &name) = 0;
    virtual bool getSetting(VoucherPage &page, const QString &name) = 0;
    virtual bool deleteSetting(VoucherPage &page, const QString &name) = 0;
    virtual ComPtr<IDispatch> loadSettings(VoucherPage &page) = 0;
};

/// The page-setup dialog as VoucherPage::ShowSetupWindow opens it; registered by the dialog layer.
class SetupWindow
{
public:
    virtual ~SetupWindow() = default;
    virtual bool show(VoucherPage &target, bool isAdjustVoucher, bool isVoucherList) = 0;
};

/// The life of the hidden measuring surface (settings/measuringsurface.h); registered by the dialog layer,
/// whose hidden setup form is the surface.
class MeasuringSurfaceProvider
{
public:
    virtual ~MeasuringSurfaceProvider() = default;
    /// Loads the surface when it is not, and returns it.
    virtual MeasuringSurface &load() = 0;
    virtual bool loaded() const = 0;
    virtual void unload() = 0;
};

/// Registers the higher layer's implementation (which lives as long as the module); null removes it.
ORDWEN_EXPORT void registerSchemeOperations(SchemeOperations *operations);
ORDWEN_EXPORT void registerSetupWindow(SetupWindow *window);
ORDWEN_EXPORT void registerMeasuringSurfaceProvider(MeasuringSurfaceProvider *provider);

} // namespace Ordwen
