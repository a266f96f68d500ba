#include "host/mmts.h"
#include "host/mmts_p.h"

#include "host/failure.h"

#include "platform/classregistry.h"
#include "platform/formwrapper.h"

#include <QCoreApplication>

namespace Ordwen {

namespace {

const QChar Blank = QLatin1Char(' ');
const QChar Apostrophe = QLatin1Char('\'');

// Module-level host objects: created on first need and kept, so a language change later in the session
// does not reach them. They are deliberately never destroyed at exit: their code lives in host libraries
// whose own state may already be gone by then.
struct SessionState
{
    AutoObject resourceLoader;
    AutoObject languageInfo;
    AutoObject formResourceLoader;
    QString cachedFontLanguage;
    AutoObject helpObject;
};

SessionState &state()
{
    static SessionState *s = new SessionState;
    return *s;
}

// The blank-trimmed text, blanks being U+0020 only (QString::trimmed would also take tabs and newlines).
QString trimBlanks(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin) == Blank)
        ++begin;
    while (end > begin && text.at(end - 1) == Blank)
        --end;
    return text.mid(begin, end - begin);
}

qint32 currentProcessId()
{
    return qint32(QCoreApplication::applicationPid());
}

} // namespace

namespace detail {
void resetHostSessionState()
{
    SessionState &s = state();
    s = SessionState {};
}
} // namespace detail

QString TranslateText(const QString &text)
{
    // Whatever happens below, the caller finds its error record as it left it.
    const ErrorRecordSaver saved;
    try {
        if (trimBlanks(text).isEmpty())
            return text;
        const QString language = GetSessionProperty(QStringLiteral("Language"));
        if (language.toUpper() == QLatin1String("CHS"))
            return text;

        QString core = text;
        const qint32 leading = CountEdgeSpaces(core, true);
        const qint32 trailing = CountEdgeSpaces(core, false);
        const bool openQuote = core.startsWith(Apostrophe);
        const bool closeQuote = core.endsWith(Apostrophe);

        SessionState &s = state();
        if (!s.resourceLoader) {
            // Kept only once it is configured, so that a loader that refused its settings is made anew
            // next time instead of answering in no language for the rest of the session.
            AutoObject loader = AutoObject::create(QStringLiteral("ZelRESLOADER.Loader"));
            loader.put(QStringLiteral("ResFileBaseName"), QString::fromLatin1(TranslationContext));
            loader.put(QStringLiteral("LanguageID"), language);
            s.resourceLoader = loader;
        }
        QList<Variant> args {Variant(core)};
        const QString looked = s.resourceLoader.callRef(QStringLiteral("LoadString"), args).toString();

        QString result;
        result.reserve(leading + looked.size() + trailing + 2);
        result.append(QString(leading, Blank));
        if (openQuote)
            result.append(Apostrophe);
        result.append(looked);
        if (closeQuote)
            result.append(Apostrophe);
        result.append(QString(trailing, Blank));
        return result;
    } catch (const AutomationError &e) {
        logIgnoredFailure(e);
        return text;
    }
}

qint32 CountEdgeSpaces(QString &text, bool fromStart)
{
    qsizetype count = 0;
    if (fromStart) {
        while (count < text.size() && text.at(count) == Blank)
            ++count;
        text.remove(0, count);
    } else {
        while (count < text.size() && text.at(text.size() - 1 - count) == Blank)
            ++count;
        text.chop(count);
    }
    return qint32(count);
}

QString GetSessionProperty(const QString &name)
{
    QString result;
    QString props;
    // An unreadable properties string counts as an empty one.
    ignoringFailure([&] { props = GetPropsString(); });

    if (!props.isEmpty()) {
        if (!props.endsWith(QLatin1Char(';')))
            props.append(QLatin1Char(';'));
        const QString key = name + QLatin1Char('=');
        // A plain substring search, as the host's own readers do: "XLanguage=" also matches "Language=".
        const qsizetype at = props.indexOf(key, 0, Qt::CaseInsensitive);
        if (at >= 0) {
            const qsizetype end = props.indexOf(QLatin1Char(';'), at);
            const qsizetype valueStart = at + key.size();
            if (end >= valueStart)
                result = props.mid(valueStart, end - valueStart);
        }
        return result;
    }

    // Without language information the property is empty; creation is tried again next time.
    ignoringFailure([&] {
        SessionState &s = state();
        if (!s.languageInfo)
            s.languageInfo = AutoObject::create(QStringLiteral("ZelLangInfo.LangInfo"));
        result = s.languageInfo.get(QStringLiteral("CurrentLanguage")).toString();
    });
    return result;
}

QString GetPropsString()
{
    QString key = QStringLiteral("PropsString");
    return GetSharedProperty(key).toString();
}

Variant GetSharedProperty(QString &key)
{
    const qint32 pid = currentProcessId();
    const AutoObject manager = AutoObject::create(QStringLiteral("PropsMgr.ShareProps"));
    auto ask = [&] {
        QList<Variant> args {Variant(pid), Variant(key)};
        Variant answer = manager.callRef(QStringLiteral("GetProperty"), args);
        if (args.size() > 1 && args[1].type() == VarType::String)
            key = args[1].toString();
        return answer;
    };
    // The manager is asked twice: once to learn whether the value is an object, once to take it.
    const Variant first = ask();
    if (first.isObject())
        return Variant(ask().toObject());
    return ask();
}

void SetFormFont(QWidget *form)
{
    SessionState &s = state();
    if (s.cachedFontLanguage.isEmpty())
        s.cachedFontLanguage = GetSessionProperty(QStringLiteral("Language"));
    if (!s.formResourceLoader)
        s.formResourceLoader = AutoObject::create(QStringLiteral("FrmRes.FrmResLoader"));
    QList<Variant> args {Variant(wrapForm(form)), Variant(s.cachedFontLanguage)};
    s.formResourceLoader.callRef(QStringLiteral("SetFrmFont"), args);
}

bool HandleHelpKey(
    qint32 keyCode, qint32 contextId, const QString &text1, qint32 number1, const QString &text2, qint32 number2)
{
    constexpr qint32 KeyF1 = 112;
    if (keyCode != KeyF1)
        return false;
    SessionState &s = state();
    if (!s.helpObject)
        s.helpObject = AutoObject::create(QStringLiteral("ZelCHMResTool.ClsCHMHelp"));
    // Copies: whatever the help tool writes back is discarded.
    QList<Variant> args {
        Variant(contextId), Variant(qint16(0)), Variant(text1), Variant(number1), Variant(text2), Variant(number2)};
    s.helpObject.callRef(QStringLiteral("ShowHELP"), args);
    return true;
}

} // namespace Ordwen
