#pragma once

#include "ordwen_global.h"
#include "platform/unknown.h"

#include <QList>
#include <QString>

namespace Ordwen {

/// One column of a settings table as it is appended: name, table-model type code, defined size (0 for
/// non-text types) and attributes (always unspecified, -1).
struct ORDWEN_EXPORT SettingsColumn
{
    QString name;
    qint32 type = 0;
    qint32 definedSize = 0;
    qint32 attributes = -1;
};

/// Where the scheme tables live: the application key, and one section per table whose table key is
/// the section's own name.
namespace SettingsStore {
inline QString appKey()
{
    return QStringLiteral("ORU");
}
inline QString mainSection()
{
    return QStringLiteral("VoucherPage");
}
inline QString colorSection()
{
    return QStringLiteral("VoucherPageColor");
}
inline QString fontSection()
{
    return QStringLiteral("VoucherPageFont");
}

/// Columns of the current main layout.
inline constexpr qint32 MainColumnCount = 53;
/// Columns of the older main layout without the two adjustment captions, which is still read.
inline constexpr qint32 OldMainColumnCount = 51;
/// Maximum length of a scheme name and of every other text column.
inline constexpr qint32 NameLength = 30;
inline constexpr qint32 TextLength = 50;
} // namespace SettingsStore

/// The main table: one row per scheme, 53 columns.
ORDWEN_EXPORT const QList<SettingsColumn> &mainTableColumns();
/// The colour table: user id, scheme name, index 1 to 12, colour.
ORDWEN_EXPORT const QList<SettingsColumn> &colorTableColumns();
/// The font table: user id, scheme name, index 1 to 4, name, size, italic, bold.
ORDWEN_EXPORT const QList<SettingsColumn> &fontTableColumns();

/// A new recordset with `columns` appended in order, opened empty.
ORDWEN_EXPORT ComPtr<IDispatch> newSettingsTable(const QList<SettingsColumn> &columns);

/// A main table of the current layout holding every row of `older`, a main table of a narrower layout:
/// columns found in `older` (by name, without regard to letter case) keep their values, text columns
/// it lacks hold empty texts and number columns 0; `FUserID` stays empty as in every main row.
ORDWEN_EXPORT ComPtr<IDispatch> carryIntoCurrentMainLayout(const ComPtr<IDispatch> &older);

/// `name` with every single quote doubled, so that it stays one quoted value in a filter.
ORDWEN_EXPORT QString quotedFilterName(const QString &name);

/// Filter texts that select a scheme's rows; `name` is given as stored, unquoted. The scheme operations
/// set them with TextComparison::Exact, so that they select only rows of exactly that name; the texts
/// themselves are the same for any table.
ORDWEN_EXPORT QString mainSavingFilter(const QString &name);
ORDWEN_EXPORT QString mainLoadingFilter(const QString &name);
ORDWEN_EXPORT QString mainDeletingFilter(const QString &name);
ORDWEN_EXPORT QString indexSavingFilter(qint32 userId, const QString &name, qint32 index);
ORDWEN_EXPORT QString indexLoadingFilter(const QString &name, qint32 index);

/// Whether `table` has a field named exactly `name` (trimmed of blanks), letter case included;
/// false for a null table.
ORDWEN_EXPORT bool HasField(const ComPtr<IDispatch> &table, const QString &name);

/// What a main table found in the store offers to a reader.
enum class MainLayout : quint8 {
    Unreadable, ///< too narrow for its layout; read as no table
    WithoutAdjustment, ///< the older layout: every column but the two adjustment captions
    Current, ///< every column
};
/// The layout of a main table (Unreadable for null). Only a field named exactly `FTxtAdjustVoucher`
/// marks the current layout, which then needs all 53 columns; otherwise 51 columns suffice.
ORDWEN_EXPORT MainLayout mainLayoutOf(const ComPtr<IDispatch> &table);

} // namespace Ordwen
