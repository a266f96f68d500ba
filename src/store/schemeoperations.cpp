// Named schemes of a VoucherPage in the host profile store: save, load, delete and list.

#include "host/failure.h"
#include "host/mmts.h"
#include "platform/collection.h"
#include "platform/dispatchcall.h"
#include "settings/layerservices.h"
#include "settings/sessionuser.h"
#include "settings/voucherpage.h"
#include "store/profiletable_p.h"
#include "store/profiletablecache.h"
#include "store/settingstables.h"
#include "store/storelayer.h"
#include "store/storetransaction.h"

#include <array>

namespace Ordwen {

namespace {

struct CaptionColumn
{
    Caption caption;
    const char16_t *column;
};

// In the order the main row is written and read.
constexpr std::array<CaptionColumn, 21> kCaptionColumns = {{
    {Caption::txtCaption, u"FTxtCaption"},
    {Caption::txtCurrency, u"FtxtCurrency"},
    {Caption::txtVchDate, u"FTxtVchDate"},
    {Caption::txtPeriod, u"FTxtPeriod"},
    {Caption::txtTransDate, u"FtxtTransDate"},
    {Caption::txtSerialNum, u"FTxtSerialNum"},
    {Caption::txtReference, u"FTxtReference"},
    {Caption::txtVchGroup, u"FTxtVchGroup"},
    {Caption::txtVchNum, u"FTxtVchNum"},
    {Caption::txtAtt, u"FTxtAtt"},
    {Caption::txtSettleType, u"FtxtSettleType"},
    {Caption::txtSettNo, u"FtxtSettNo"},
    {Caption::txtChecker, u"FTxtChecker"},
    {Caption::txtPreparer, u"FTxtPreparer"},
    {Caption::txtPoster, u"FTxtPoster"},
    {Caption::txtCashier, u"FtxtCashier"},
    {Caption::txtHandle, u"FTxtHandle"},
    {Caption::TxtTransNo, u"FTransNo"},
    {Caption::txtTotal, u"FTxtTotal"},
    {Caption::txtApprove, u"FTxtApprove"},
    {Caption::txtFootNote, u"FtxtFootNote"},
}};

struct LengthColumn
{
    Length length;
    const char16_t *column;
};

constexpr std::array<LengthColumn, 7> kLengthColumns = {{
    {Length::SizeHeaderHeight, u"FSizeHeaderHeight"},
    {Length::SizeEntryHeight, u"FSizeEntryHeight"},
    {Length::SizeTotalHeight, u"FSizeTotalHeight"},
    {Length::TopMargin, u"FTopMargin"},
    {Length::BottomMargin, u"FBottomMargin"},
    {Length::LeftMargin, u"FLeftMargin"},
    {Length::RightMargin, u"FRightMargin"},
}};

constexpr qint32 kColorCount = 12;
constexpr qint32 kFontCount = 4;
constexpr qint32 kTitleCount = 10;
constexpr qint32 kColWidthCount = 7;

inline QString col(const char16_t *name)
{
    return QString::fromUtf16(name);
}
QString titleColumn(qint32 i)
{
    return QStringLiteral("FTxtTitle%1").arg(i);
}
QString colWidthColumn(qint32 i)
{
    return QStringLiteral("FColWidth%1").arg(i);
}

const QString kSettingNameColumn = QStringLiteral("FSettingName");
const QString kUserIdColumn = QStringLiteral("FUserID");
const QString kIndexColumn = QStringLiteral("FIndex");

/// A refusal of the store, its text in the session language.
[[noreturn]] void refuse(qint32 number, const char *sourceText, const QString &arg1, const QString &arg2 = {})
{
    QString text = TranslateText(QString::fromUtf8(sourceText)).arg(arg1);
    if (!arg2.isNull())
        text = text.arg(arg2);
    raiseError(number, text, QStringLiteral("Ordwen"));
}

void checkLength(const QString &member, const QString &value, qint32 limit)
{
    if (value.size() > limit)
        refuse(
            StdError::InvalidCall, QT_TRANSLATE_NOOP("oru", "%1 的长度超过 %2 个字符"), member, QString::number(limit));
}

/// An integer member kept in a single-precision column must come back as it was: beyond 2^24 a float
/// no longer holds every integer, and near the top of the range it reads back as an overflow.
void checkSingleColumnInteger(const QString &member, qint32 value)
{
    if (double(float(value)) != double(value))
        refuse(StdError::InvalidCall, QT_TRANSLATE_NOOP("oru", "%1 的值 %2 无法按原样存入方案"), member,
            QString::number(value));
}

/// A table of the store, or a new empty one of `columns` when the store has none.
ProfileTable tableOrNew(const QString &section, const QList<SettingsColumn> &columns)
{
    ProfileTable table(GetProfileTable(SettingsStore::appKey(), section, QString(), true));
    if (table.isNull())
        table = ProfileTable(newSettingsTable(columns));
    table.setName(section);
    return table;
}

/// The table of `section` that a save writes back, or a new one of `columns` when the section holds no
/// table. The table routines answer nothing also when the stored tables cannot be read (for instance
/// several tables of the section that cannot be merged); writing a new table then would replace every
/// scheme stored there by this one, so the save stops with an error instead.
ProfileTable tableForSave(const QString &section, const QList<SettingsColumn> &columns)
{
    ProfileTable table(GetProfileTable(SettingsStore::appKey(), section, QString(), true));
    table.setName(section);
    if (!table.isNull())
        return table;
    AutoObject profile = AutoObject::create(userProfileProgId());
    profile.call(QStringLiteral("Load"), {SettingsStore::appKey(), section});
    const AutoObject dictionary(profile.get(QStringLiteral("Dictionary")).toObject());
    if (dictionary && dictionary.get(QStringLiteral("Count")).toInt32() > 0)
        refuse(StdError::InvalidCall,
            QT_TRANSLATE_NOOP("oru", "存储的表“%1”无法读取；方案未保存，以保留其中已存的方案"), section);
    table = ProfileTable(newSettingsTable(columns));
    table.setName(section);
    return table;
}

} // namespace

namespace {

bool saveScheme(VoucherPage &page, const QString &schemeName)
{
    return runCommand(false, [&]() -> bool {
        const QString name = schemeName.isEmpty() ? page.defaultSettingName() : schemeName;

        // A text too long for its column would be cut or refused half-way; refuse the whole scheme
        // before anything is written.
        checkLength(QStringLiteral("SettingName"), name, SettingsStore::NameLength);
        for (int c = 0; c < CaptionCount; ++c)
            checkLength(captionName(Caption(c)), page.caption(Caption(c)), SettingsStore::TextLength);
        for (qint32 i = 1; i <= kTitleCount; ++i)
            checkLength(QStringLiteral("txtTitle(%1)").arg(i), page.title(i), SettingsStore::TextLength);
        std::array<AutoObject, kFontCount> fonts;
        for (qint32 i = 1; i <= kFontCount; ++i) {
            fonts[size_t(i - 1)] = AutoObject(page.font(i));
            checkLength(QStringLiteral("Font(%1).Name").arg(i),
                fonts[size_t(i - 1)].get(QStringLiteral("Name")).toString(), SettingsStore::TextLength);
        }
        checkSingleColumnInteger(QStringLiteral("PrintCy"), page.printCy());
        checkSingleColumnInteger(QStringLiteral("PrintQty"), page.printQty());

        StoreTransaction unit;

        ProfileTable main = tableForSave(SettingsStore::mainSection(), mainTableColumns());
        if (main.fieldCount() < SettingsStore::MainColumnCount) {
            main = ProfileTable(carryIntoCurrentMainLayout(main.ptr()));
            main.setName(SettingsStore::mainSection());
        }

        main.setFilter(mainSavingFilter(name));
        if (main.recordCount() == 0)
            main.addNew();
        main.setValue(kSettingNameColumn, name);
        for (const CaptionColumn &c : kCaptionColumns)
            main.setValue(col(c.column), page.caption(c.caption));
        for (const LengthColumn &l : kLengthColumns)
            main.setValue(col(l.column), page.storedLength(l.length));
        main.setValue(QStringLiteral("FPrintCy"), page.printCy());
        main.setValue(QStringLiteral("FPrintQty"), page.printQty());
        main.setValue(QStringLiteral("FLinesPerNote"), page.linesPerNote());
        main.setValue(QStringLiteral("FViewRmb"), page.viewRmb());
        main.setValue(QStringLiteral("FTxtAdjustVoucher"), page.caption(Caption::txtAdjustVoucher));
        main.setValue(QStringLiteral("FTxtAdjustPeriod"), page.caption(Caption::txtAdjustPeriod));
        for (qint32 i = 1; i <= kTitleCount; ++i)
            main.setValue(titleColumn(i), page.title(i));
        for (qint32 i = 1; i <= kColWidthCount; ++i)
            main.setValue(colWidthColumn(i), page.storedColWidth(i));
        main.update();
        main.setFilter(QString());
        SaveMergedProfileTable(
            SettingsStore::appKey(), SettingsStore::mainSection(), SettingsStore::mainSection(), main.ptr());

        const qint32 userId = SessionUserID();
        // The row of this user, scheme and index, added when there is none.
        auto selectIndexRow = [&](ProfileTable &table, qint32 index) {
            table.setFilter(indexSavingFilter(userId, name, index));
            if (table.recordCount() == 0) {
                table.addNew();
                table.setValue(kUserIdColumn, userId);
                table.setValue(kSettingNameColumn, name);
                table.setValue(kIndexColumn, index);
            }
        };

        ProfileTable colors = tableForSave(SettingsStore::colorSection(), colorTableColumns());
        for (qint32 i = 1; i <= kColorCount; ++i) {
            selectIndexRow(colors, i);
            colors.setValue(QStringLiteral("FColor"), page.color(i));
            colors.update();
        }
        colors.setFilter(QString());
        SaveMergedProfileTable(
            SettingsStore::appKey(), SettingsStore::colorSection(), SettingsStore::colorSection(), colors.ptr());

        ProfileTable fontRows = tableForSave(SettingsStore::fontSection(), fontTableColumns());
        for (qint32 i = 1; i <= kFontCount; ++i) {
            const AutoObject &f = fonts[size_t(i - 1)];
            selectIndexRow(fontRows, i);
            fontRows.setValue(QStringLiteral("FFontName"), f.get(QStringLiteral("Name")).toString());
            fontRows.setValue(QStringLiteral("FFontSize"), f.get(QStringLiteral("Size")).toCurrency());
            fontRows.setValue(QStringLiteral("FFontItalic"), f.get(QStringLiteral("Italic")).toBool());
            fontRows.setValue(QStringLiteral("FFontBold"), f.get(QStringLiteral("Bold")).toBool());
            fontRows.update();
        }
        fontRows.setFilter(QString());
        SaveMergedProfileTable(
            SettingsStore::appKey(), SettingsStore::fontSection(), SettingsStore::fontSection(), fontRows.ptr());

        unit.commit();

        page.setSettingName(name == page.defaultSettingName() ? QString() : name);
        InvalidateProfileCache(SettingsStore::appKey(), QString());
        return true;
    });
}

bool loadScheme(VoucherPage &page, const QString &schemeName)
{
    return runCommand(false, [&]() -> bool {
        // The three tables are read in one unit too: a save of another process that lands between two
        // of the reads would otherwise give a scheme whose colours or fonts come from another save.
        // A reading unit sees one snapshot and neither waits for a writer nor holds one up.
        StoreTransaction unit(StoreTransaction::Mode::ReadOnly);
        ProfileTable main(GetProfileTable(SettingsStore::appKey(), SettingsStore::mainSection(), QString(), true));
        main.setName(SettingsStore::mainSection());
        const MainLayout layout = mainLayoutOf(main.ptr());
        bool readAdjustment = false;
        switch (layout) {
        case MainLayout::Unreadable:
            // Missing or too narrow: read as a table without rows.
            main = ProfileTable(newSettingsTable(mainTableColumns()));
            main.setName(SettingsStore::mainSection());
            break;
        case MainLayout::WithoutAdjustment:
            break;
        case MainLayout::Current:
            readAdjustment = true;
            break;
        }

        const QString name = schemeName.isEmpty() ? page.defaultSettingName() : schemeName;
        main.setFilter(mainLoadingFilter(name));
        if (main.recordCount() == 0)
            return false;

        // Everything is read into a scratch object first, so that a row that cannot be read leaves this
        // object as it was. At HIMETRIC the stored lengths pass through unchanged.
        const ComPtr<VoucherPage> scratch = VoucherPage::create();
        scratch->setScaleMode(ScaleModes::Himetric);
        scratch->setSettingName(main.value(kSettingNameColumn).toString());
        for (const CaptionColumn &c : kCaptionColumns)
            scratch->setCaption(c.caption, main.value(col(c.column)).toString());
        for (const LengthColumn &l : kLengthColumns)
            scratch->setLength(l.length, main.value(col(l.column)).toSingle());
        scratch->setPrintCy(main.value(QStringLiteral("FPrintCy")).toInt32());
        scratch->setPrintQty(main.value(QStringLiteral("FPrintQty")).toInt32());
        scratch->setLinesPerNote(main.value(QStringLiteral("FLinesPerNote")).toInt32());
        scratch->setViewRmb(main.value(QStringLiteral("FViewRmb")).toInt32());
        if (readAdjustment) {
            scratch->setCaption(Caption::txtAdjustVoucher, main.value(QStringLiteral("FTxtAdjustVoucher")).toString());
            scratch->setCaption(Caption::txtAdjustPeriod, main.value(QStringLiteral("FTxtAdjustPeriod")).toString());
        }
        for (qint32 i = 1; i <= kTitleCount; ++i)
            scratch->setTitle(i, main.value(titleColumn(i)).toString());
        for (qint32 i = 1; i <= kColWidthCount; ++i)
            scratch->setColWidth(i, main.value(colWidthColumn(i)).toSingle());

        ProfileTable colors = tableOrNew(SettingsStore::colorSection(), colorTableColumns());
        for (qint32 j = 1; j <= kColorCount; ++j) {
            colors.setFilter(indexLoadingFilter(name, j));
            if (colors.recordCount() > 0)
                scratch->setColor(j, colors.value(QStringLiteral("FColor")).toInt32());
        }

        ProfileTable fontRows = tableOrNew(SettingsStore::fontSection(), fontTableColumns());
        const ErrorRecordSaver keepErrorRecord; // a skipped font property is no error of the load
        for (qint32 i = 1; i <= kFontCount; ++i) {
            const AutoObject f(scratch->font(i));
            fontRows.setFilter(indexLoadingFilter(name, i));
            if (fontRows.recordCount() == 0)
                continue;
            // Each property on its own: a null or unacceptable value keeps the font's own.
            ignoringFailure([&] { f.put(QStringLiteral("Name"), fontRows.value(QStringLiteral("FFontName"))); });
            ignoringFailure([&] { f.put(QStringLiteral("Size"), fontRows.value(QStringLiteral("FFontSize"))); });
            ignoringFailure([&] { f.put(QStringLiteral("Bold"), fontRows.value(QStringLiteral("FFontBold"))); });
            ignoringFailure([&] { f.put(QStringLiteral("Italic"), fontRows.value(QStringLiteral("FFontItalic"))); });
        }

        scratch->setScaleMode(page.scaleMode());
        page.copyFrom(scratch.get());
        if (page.settingName() == page.defaultSettingName())
            page.setSettingName(QString());
        return true;
    });
}

bool deleteScheme(VoucherPage &page, const QString &schemeName)
{
    return runCommand(false, [&]() -> bool {
        const QString name = schemeName.isEmpty() ? page.defaultSettingName() : schemeName;
        StoreTransaction unit;
        // Unlike DeleteProfileRows, whose failures go unseen: a deletion the store refused is reported,
        // so that the user does not take a scheme that is still listed for deleted.
        removeProfileRows(SettingsStore::appKey(), SettingsStore::mainSection(), mainDeletingFilter(name));
        unit.commit();
        InvalidateProfileCache(SettingsStore::appKey(), QString());
        return true;
    });
}

ComPtr<IDispatch> listSchemes()
{
    ProfileTable main(GetProfileTable(SettingsStore::appKey(), SettingsStore::mainSection(), QString(), true));
    if (main.isNull())
        return {};
    const ComPtr<Collection> names = Collection::create();
    if (main.recordCount() > 0) {
        main.moveFirst();
        while (!main.eof()) {
            names->add(main.value(kSettingNameColumn));
            main.moveNext();
        }
        main.moveFirst();
    }
    return names->asDispatch();
}

class StoreSchemeOperations final : public SchemeOperations
{
public:
    bool saveSetting(VoucherPage &page, const QString &name) override { return saveScheme(page, name); }
    bool getSetting(VoucherPage &page, const QString &name) override { return loadScheme(page, name); }
    bool deleteSetting(VoucherPage &page, const QString &name) override { return deleteScheme(page, name); }
    ComPtr<IDispatch> loadSettings(VoucherPage &) override { return listSchemes(); }
};

} // namespace

void registerStoreLayer()
{
    static StoreSchemeOperations operations;
    registerSchemeOperations(&operations);
}

} // namespace Ordwen
