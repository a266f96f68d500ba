#pragma once

#include "platform/errorinfo.h"
#include "platform/variant.h"

#include <QString>

#include <gtest/gtest.h>

#include <ostream>

// gtest prints QString values in failure messages through this.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace Ordwen {

inline void PrintTo(const Variant &v, std::ostream *os)
{
    try {
        *os << v.debugText().toStdString();
    } catch (const AutomationError &) {
        *os << varTypeName(v.type()).toStdString();
    }
}

/// The number of the AutomationError that `fn` throws, or 0 when it returns.
template<class Fn> qint32 errorOf(Fn &&fn)
{
    try {
        fn();
    } catch (const AutomationError &e) {
        return e.number();
    }
    return 0;
}

/// The record of the AutomationError that `fn` throws (number 0 when it returns).
template<class Fn> ErrorRecord recordOf(Fn &&fn)
{
    try {
        fn();
    } catch (const AutomationError &e) {
        return e.record();
    }
    return {};
}

} // namespace Ordwen
