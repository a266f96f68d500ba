/*
 * Reduces a locale name to one of three language codes. currentLanguage() picks the name from the
 * environment, or from Qt's system locale when the variables give none, and languageForLocale()
 * cuts it into language and territory. Nothing is cached, so a changed variable shows in the next
 * call.
 */
#include "hostenv/languageinfo.h"

#include <QLocale>

namespace Ordwen::HostEnv {

namespace {
const QUuid CLSID_LangInfo {0x1cc7af85, 0x8b0f, 0x4c07, 0x8d, 0x9d, 0x47, 0xba, 0xdf, 0x48, 0x32, 0xac};
const QUuid IID_ILangInfo {0xe5ab1411, 0x3bfb, 0x486b, 0xac, 0x56, 0xfb, 0x5d, 0x9c, 0x49, 0xce, 0xd9};
} // namespace

const QUuid &LanguageInfo::classId()
{
    return CLSID_LangInfo;
}

QString LanguageInfo::languageForLocale(const QString &localeName)
{
    // language[_territory][.codeset][@modifier]; only language and territory matter here.
    QString name = localeName.section(QLatin1Char('@'), 0, 0).section(QLatin1Char('.'), 0, 0);
    // "zh-tw.UTF-8" becomes "zh_tw", then "zh" and "TW", which gives CHT. Chinese with another
    // territory, or with none, falls through to ENG.
    name.replace(QLatin1Char('-'), QLatin1Char('_'));
    const QString language = name.section(QLatin1Char('_'), 0, 0).toLower();
    const QString territory = name.section(QLatin1Char('_'), 1, 1).toUpper();
    if (language == QLatin1String("zh")) {
        if (territory == QLatin1String("CN"))
            return QStringLiteral("CHS");
        if (territory == QLatin1String("TW") || territory == QLatin1String("HK"))
            return QStringLiteral("CHT");
    }
    return QStringLiteral("ENG");
}

QString LanguageInfo::currentLanguage()
{
    for (const char *variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QString value = qEnvironmentVariable(variable);
        // The first variable with a value decides, even if it names no known language: LC_ALL=C
        // gives ENG although LANG is zh_CN.
        if (!value.isEmpty())
            return languageForLocale(value);
    }
    return languageForLocale(QLocale::system().name());
}

const DispatchTable<LanguageInfo> &LanguageInfo::dispatchTable()
{
    using L = LanguageInfo;
    static const DispatchTable<L> table(QStringLiteral("ILangInfo"), IID_ILangInfo,
        {
            {{QStringLiteral("CurrentLanguage"), 1, MemberKind::ReadOnly, VarType::String},
                [](L &, QList<Variant> &) { return Variant(currentLanguage()); }},
        });
    return table;
}

} // namespace Ordwen::HostEnv
