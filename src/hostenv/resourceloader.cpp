#include "hostenv/resourceloader.h"

#include "hostenv/hostenvironment.h"

#include <QDir>
#include <QFileInfo>
#include <QTranslator>

namespace Ordwen::HostEnv {

namespace {

const QUuid CLSID_ResLoader {0xbb2a0f06, 0xc399, 0x424d, 0x84, 0x37, 0x88, 0xff, 0xae, 0xea, 0xe6, 0x67};
const QUuid IID_IResLoader {0x66b04e30, 0x87bd, 0x4b98, 0xbe, 0x16, 0x8b, 0x64, 0xc6, 0x39, 0xf7, 0x2e};
const QChar Apostrophe = QLatin1Char('\'');

struct EdgeQuotes
{
    bool open = false;
    bool close = false;
};

EdgeQuotes edgeQuotesOf(const QString &text)
{
    EdgeQuotes q;
    q.open = text.startsWith(Apostrophe);
    q.close = text.size() > (q.open ? 1 : 0) && text.endsWith(Apostrophe);
    return q;
}

QString withoutEdgeQuotes(QString text, EdgeQuotes q)
{
    if (q.open && text.startsWith(Apostrophe))
        text.remove(0, 1);
    if (q.close && text.endsWith(Apostrophe))
        text.chop(1);
    return text;
}

} // namespace

const QUuid &ResourceLoader::classId()
{
    return CLSID_ResLoader;
}

ResourceLoader::ResourceLoader() = default;
ResourceLoader::~ResourceLoader() = default;

QString ResourceLoader::catalogPath(const QString &baseName, const QString &language)
{
    // Both become part of a file name.
    if (!isPlainName(baseName) || !isPlainName(language))
        return {};
    return QDir(translationsDirectory())
        .filePath(baseName + QLatin1Char('_') + language.toUpper() + QStringLiteral(".qm"));
}

void ResourceLoader::setBaseName(const QString &name)
{
    m_baseName = name;
    m_translator.reset();
    m_triedLoad = false;
}

void ResourceLoader::setLanguage(const QString &language)
{
    m_language = language;
    m_translator.reset();
    m_triedLoad = false;
}

QTranslator *ResourceLoader::translator()
{
    if (!m_triedLoad) {
        // One attempt per setting: a missing catalog is not looked for again on every text.
        m_triedLoad = true;
        // Only the exact file of a plain base name and language is read: QTranslator::load() would
        // otherwise take an empty path as "./.qm" and try shortened names beside the one asked for.
        const QString path
            = m_language.toUpper() == QLatin1String("CHS") ? QString() : catalogPath(m_baseName, m_language);
        if (!path.isEmpty() && QFileInfo(path).isFile()) {
            auto t = std::make_unique<QTranslator>();
            if (t->load(path))
                m_translator = std::move(t);
        }
    }
    return m_translator.get();
}

QString ResourceLoader::loadString(const QString &text)
{
    const EdgeQuotes quotes = edgeQuotesOf(text);
    QTranslator *t = translator();
    if (!t)
        return withoutEdgeQuotes(text, quotes);
    const QByteArray context = m_baseName.toUtf8();
    // The catalog keys are the texts as the sources write them, apostrophes included; a caller that
    // quotes a text of its own finds it without the quotes.
    QString found = t->translate(context.constData(), text.toUtf8().constData());
    if (!found.isEmpty())
        return withoutEdgeQuotes(found, quotes);
    QString core = withoutEdgeQuotes(text, quotes);
    if (core != text) {
        found = t->translate(context.constData(), core.toUtf8().constData());
        if (!found.isEmpty())
            return found;
    }
    return core;
}

const DispatchTable<ResourceLoader> &ResourceLoader::dispatchTable()
{
    using R = ResourceLoader;
    static const DispatchTable<R> table(QStringLiteral("ILoader"), IID_IResLoader,
        {
            {{QStringLiteral("ResFileBaseName"), 1, MemberKind::Property, VarType::String},
                [](R &r, QList<Variant> &) { return Variant(r.baseName()); },
                [](R &r, QList<Variant> &, const Variant &v) { r.setBaseName(v.toString()); }},
            {{QStringLiteral("LanguageID"), 2, MemberKind::Property, VarType::String},
                [](R &r, QList<Variant> &) { return Variant(r.language()); },
                [](R &r, QList<Variant> &, const Variant &v) { r.setLanguage(v.toString()); }},
            {{QStringLiteral("LoadString"), 3, MemberKind::Method, VarType::String,
                 {{QStringLiteral("Text"), VarType::String, false, true}}},
                [](R &r, QList<Variant> &a) { return Variant(r.loadString(a[0].toString())); }},
        });
    return table;
}

} // namespace Ordwen::HostEnv
