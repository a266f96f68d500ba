#pragma once

#include <QtGlobal>

/// Source texts of the renderer and of hosts' print previews, in the context "oru" of the catalogs.
/// Show them through TranslateText(QString::fromUtf8(...)).
namespace Ordwen::Render::Texts {
inline constexpr const char *PageOf = QT_TRANSLATE_NOOP("oru", "第%1页/共%2页");
inline constexpr const char *Continued = QT_TRANSLATE_NOOP("oru", "接下页");
inline constexpr const char *PreviewTitle = QT_TRANSLATE_NOOP("oru", "凭证打印预览");
inline constexpr const char *Scheme = QT_TRANSLATE_NOOP("oru", "设置方案：");
inline constexpr const char *PageSetup = QT_TRANSLATE_NOOP("oru", "页面设置");
inline constexpr const char *Print = QT_TRANSLATE_NOOP("oru", "打印");
} // namespace Ordwen::Render::Texts
