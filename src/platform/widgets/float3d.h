#pragma once

#include "platform/widgets/numericbox.h"

namespace Ordwen {

/// The decimal edit box: a double value.
class ORDWEN_PLATFORM_EXPORT Float3D final : public NumericBox
{
    Q_OBJECT
public:
    explicit Float3D(QWidget *parent = nullptr);
    double value() const { return numericValue(); }
};

} // namespace Ordwen
