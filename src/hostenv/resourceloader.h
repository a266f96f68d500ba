#pragma once

#include "hostenv/hostenv_global.h"

#include "platform/dispatchtable.h"

#include <memory>

class QTranslator;

namespace Ordwen::HostEnv {

/// The host's resource loader, "ZelRESLOADER.Loader": renders source texts in a language from compiled
/// Qt catalogs.
///
/// Members: `ResFileBaseName` and `LanguageID` (text properties) choose the catalog
/// `<ResFileBaseName>_<LanguageID in upper case>.qm` in translationsDirectory(); its texts are kept under
/// the context named like the base name ("oru"). `LoadString(Text by reference)` returns the text in
/// that language.
///
/// The answer is the source text itself when the catalog has no translation of it, when the language is
/// "CHS" (the language the sources are written in) and when there is no catalog for the language. A base
/// name or language that is not a plain name (letters, digits, "-" and "_") loads no catalog at all.
/// Apostrophes at either end of the key are not part of the answer: callers put their own back around it
/// (TranslateText does), so "请不要输入无效字符 '" answers "Do not enter the invalid character " in
/// English and comes out with exactly one apostrophe.
class ORDWEN_HOSTENV_EXPORT ResourceLoader final : public AutomationObject<ResourceLoader>
{
public:
    ResourceLoader();
    ~ResourceLoader() override;
    static const DispatchTable<ResourceLoader> &dispatchTable();
    static QString progId() { return QStringLiteral("ZelRESLOADER.Loader"); }
    static const QUuid &classId();
    static QString errorSource() { return progId(); }

    QString baseName() const { return m_baseName; }
    void setBaseName(const QString &name);
    QString language() const { return m_language; }
    void setLanguage(const QString &language);

    QString loadString(const QString &text);
    /// The catalog file for a base name and language (it may not exist); empty when either is not a
    /// plain name.
    static QString catalogPath(const QString &baseName, const QString &language);

private:
    QTranslator *translator();

    QString m_baseName;
    QString m_language;
    std::unique_ptr<QTranslator> m_translator;
    bool m_triedLoad = false;
};

} // namespace Ordwen::HostEnv
