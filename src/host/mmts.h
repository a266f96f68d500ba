#pragma once

#include "ordwen_global.h"
#include "platform/dispatchcall.h"

class QWidget;

namespace Ordwen {

/// The source texts of the component are Simplified Chinese literals marked with this context for the
/// catalog tools: QT_TRANSLATE_NOOP("oru", "缺省设置").
inline constexpr const char TranslationContext[] = "oru";

/// Renders a Simplified Chinese source text in the session language. Never fails: on any failure it
/// returns the text unchanged. A pending error record is left exactly as it was found.
ORDWEN_EXPORT QString TranslateText(const QString &text);
/// Counts and removes the blanks (U+0020) at the start (`fromStart`) or the end of `text`.
ORDWEN_EXPORT qint32 CountEdgeSpaces(QString &text, bool fromStart);
/// A value of the session properties string ("Key=Value;..."), found by a case-insensitive substring
/// search for "name="; empty when absent. Never fails.
ORDWEN_EXPORT QString GetSessionProperty(const QString &name);
/// The session properties string of this process.
ORDWEN_EXPORT QString GetPropsString();
/// What the shared-property manager holds for this process under `key`; failures pass on.
ORDWEN_EXPORT Variant GetSharedProperty(QString &key);
/// Applies the session language's fonts to a form (through the host's form-resource loader).
ORDWEN_EXPORT void SetFormFont(QWidget *form);
/// Opens help on F1 (key code 112); true when it did.
ORDWEN_EXPORT bool HandleHelpKey(
    qint32 keyCode, qint32 contextId, const QString &text1, qint32 number1, const QString &text2, qint32 number2);

} // namespace Ordwen
