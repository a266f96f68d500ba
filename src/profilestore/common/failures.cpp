/*
 * Builds the profile store's error texts and raises them, with each throw going through storeError
 * so that the error carries the store's source.
 */
#include "profilestore/common/failures_p.h"
#include "profilestore/common/texts_p.h"

#include "profilestore/common/storeerrors.h"

#include <QDir>

namespace Ordwen::HostEnv {

void storeError(qint32 number, const QString &description)
{
    throw AutomationError(number, description, storeErrorSource());
}

void tableUnreadable(const QString &store, const QString &table, const AutomationError &e)
{
    // One arg() call fills in all three texts at once, so a table name that itself contains "%3"
    // is not replaced by the description.
    storeError(ProfileStoreError::NotAStore,
        storeText(QT_TRANSLATE_NOOP("oru", "用户配置存储 %1 已损坏：表“%2”无法读取（%3）"))
            .arg(store, table, e.record().description));
}

void checkRowCount(const QString &store, const QString &table, qint64 expected, qint64 found)
{
    if (found != expected)
        storeError(ProfileStoreError::NotAStore,
            storeText(QT_TRANSLATE_NOOP("oru", "用户配置存储 %1 已损坏：表“%2”应有 %3 行，实有 %4 行"))
                .arg(store, table)
                .arg(expected)
                .arg(found));
}

QString nativePath(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

} // namespace Ordwen::HostEnv
