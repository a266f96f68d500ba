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
// Findings (Finding::message): OnPage before a finding of one page; then the field, its whole text, what is
// printed of it and the members to widen; the field, its value and the members; the debit and credit totals.
inline constexpr const char *OnPage = QT_TRANSLATE_NOOP("oru", "第%1页：");
inline constexpr const char *Shortened = QT_TRANSLATE_NOOP("oru", "%1 的文字“%2”放不下，印作“%3”；加宽 %4 可印出全文");
inline constexpr const char *DoesNotFit
    = QT_TRANSLATE_NOOP("oru", "%1 的值“%2”放不下，不能完整打印，凭证未打印；请加宽 %3");
inline constexpr const char *Unbalanced
    = QT_TRANSLATE_NOOP("oru", "借贷不平衡：借方合计 %1，贷方合计 %2；凭证照样打印");
} // namespace Ordwen::Render::Texts
