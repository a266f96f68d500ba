#pragma once

#include "platform/widgets/numericbox.h"

namespace Ordwen {

/// The integer edit box: a 32-bit signed value, clamped to that range when the typed digits go beyond
/// it.
class ORDWEN_PLATFORM_EXPORT IntText3D final : public NumericBox
{
    Q_OBJECT
public:
    explicit IntText3D(QWidget *parent = nullptr);
    qint32 value() const;
};

} // namespace Ordwen
