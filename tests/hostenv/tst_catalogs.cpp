/*
 * Collects the texts that the sources mark for translation by running lupdate into a temporary
 * catalog, then compares them with the shipped catalogs. One reader parses both the fresh
 * extraction and the shipped files, so entries from either side can be matched by context and
 * source text. The lists of missing texts are printed per catalog.
 */
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace {

struct Message
{
    QString context;
    QString source;
    QString translation;
    bool finished = false;
};

// Messages come back in file order. An unreadable file records a test failure and gives an empty
// list; malformed XML keeps what was read before the error.
QList<Message> readCatalog(const QString &path)
{
    QList<Message> messages;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << path.toStdString();
        return messages;
    }
    QXmlStreamReader xml(&file);
    QString context;
    Message current;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("name")) {
            context = xml.readElementText();
        } else if (xml.name() == QLatin1String("message")) {
            // Starting afresh with only the context keeps a message without a source from
            // inheriting the previous one's text.
            current = Message {context};
        } else if (xml.name() == QLatin1String("source")) {
            current.source = xml.readElementText();
        } else if (xml.name() == QLatin1String("translation")) {
            // Unfinished, obsolete and vanished entries do not count.
            current.finished = xml.attributes().value(QLatin1String("type")).isEmpty();
            current.translation = xml.readElementText();
            messages.append(current);
        }
    }
    EXPECT_FALSE(xml.hasError()) << path.toStdString() << ": " << xml.errorString().toStdString();
    return messages;
}

// Every text that the sources mark for translation needs a finished translation in every catalog, or a
// user of that language would meet a Chinese caption.
TEST(Catalogs, TranslateEveryMarkedSourceText)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString extracted = dir.filePath(QStringLiteral("extracted.ts"));
    QProcess lupdate;
    // With both channels merged, the failure message below also carries what lupdate wrote to
    // standard error.
    lupdate.setProcessChannelMode(QProcess::MergedChannels);
    lupdate.start(QStringLiteral(ORDWEN_LUPDATE),
        {QStringLiteral("-locations"), QStringLiteral("none"), QStringLiteral(ORDWEN_SOURCE_DIR "/src"),
            QStringLiteral(ORDWEN_SOURCE_DIR "/tools/ordwen-host"), QStringLiteral("-ts"), extracted});
    ASSERT_TRUE(lupdate.waitForFinished(120000)) << "lupdate did not finish";
    ASSERT_EQ(lupdate.exitCode(), 0) << lupdate.readAll().toStdString();

    const QList<Message> found = readCatalog(extracted);
    // An empty extraction would let the comparison below pass without checking anything.
    ASSERT_FALSE(found.isEmpty()) << "lupdate found no marked texts";

    for (const char *name : {"oru_CHT.ts", "oru_ENG.ts"}) {
        const QString catalog = QStringLiteral(ORDWEN_SOURCE_DIR "/translations/") + QLatin1String(name);
        QSet<QString> translated;
        for (const Message &m : readCatalog(catalog)) {
            // The null character keeps context and source apart in the key: without it "ab" with
            // "c" would equal "a" with "bc".
            if (m.finished && !m.translation.trimmed().isEmpty())
                translated.insert(m.context + QChar(0) + m.source);
        }
        QStringList missing;
        for (const Message &m : found) {
            if (!translated.contains(m.context + QChar(0) + m.source))
                missing.append(m.context + QStringLiteral(": \"") + m.source + QLatin1Char('"'));
        }
        // EXPECT rather than ASSERT, so a gap in the first catalog does not hide gaps in the
        // second.
        EXPECT_TRUE(missing.isEmpty()) << name << " lacks finished translations of:\n  "
                                       << missing.join(QStringLiteral("\n  ")).toStdString();
    }
}

} // namespace
