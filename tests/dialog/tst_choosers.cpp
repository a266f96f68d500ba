// The font and colour choosers as a user meets them: Qt's real dialogs behind the common-dialog layer,
// driven through the modal widget once it shows, and the font previews of the page-setup dialog.

#include "dialog/dialogfixture.h"

#include "platform/platformtest.h"
#include "platform/stdfont.h"

#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFontDialog>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace Ordwen::DialogTest {
namespace {

/// Runs `body` on the chooser of type D once it is the modal window, then cancels it if `body` left it
/// open. Fails the test when no such chooser shows within a few seconds.
template<class D> void onChooser(std::function<void(D &)> body)
{
    // The timer belongs to the application object because this function returns before the chooser
    // exists. The caller then blocks in the call that opens the chooser, and the timer fires
    // inside that modal loop.
    auto *timer = new QTimer(QCoreApplication::instance());
    // The lambda is not mutable and may be copied by connect, so the counter is shared through a
    // pointer. At 5 ms a try, 1000 tries give up after about five seconds.
    auto triesLeft = std::make_shared<int>(1000);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, triesLeft, body] {
        auto *dialog = qobject_cast<D *>(QApplication::activeModalWidget());
        // A modal window of another type makes the cast yield null and counts as a miss. With 1000
        // tries the first 999 misses return here, and the last one falls through to the failure.
        if (!dialog && --*triesLeft > 0)
            return;
        // The timer stops before `body` runs, because waiting for exposure and sending events
        // process the event loop, where a live timer would run `body` a second time. It is
        // released with deleteLater since this code runs inside its own signal.
        timer->stop();
        timer->deleteLater();
        if (!dialog) {
            ADD_FAILURE() << "no " << D::staticMetaObject.className() << " opened";
            return;
        }
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog));
        body(*dialog);
        // A `body` that clicked OK has already closed the dialog. One that left early through an
        // ASSERT, or closes nothing on purpose, relies on this reject, or the blocking call that
        // opened the chooser would not return.
        if (dialog->isVisible())
            dialog->reject();
    });
    timer->start(5);
}

/// The parts of Qt's font dialog a user works with.
struct FontDialogParts
{
    explicit FontDialogParts(QFontDialog &d)
    {
        // The lists are told apart by their position among the dialog's children. The count is
        // checked first, so a different layout leaves the members null and fails the test instead
        // of indexing past the end.
        const QList<QListView *> lists = d.findChildren<QListView *>();
        EXPECT_EQ(lists.size(), 3) << "families, styles, sizes";
        if (lists.size() == 3) {
            families = lists[0];
            styles = lists[1];
            sizes = lists[2];
        }
        // Further line edits may follow the first three, so the check is for at least three, and
        // only the third, the size box, is kept.
        const QList<QLineEdit *> edits = d.findChildren<QLineEdit *>();
        EXPECT_GE(edits.size(), 3) << "family, style, size";
        if (edits.size() >= 3)
            sizeBox = edits[2];
        if (auto *box = d.findChild<QDialogButtonBox *>())
            ok = box->button(QDialogButtonBox::Ok);
        EXPECT_NE(ok, nullptr);
    }

    static QStringList entries(const QListView *list)
    {
        QStringList out;
        // The texts come from the model and not from what is painted, so entries scrolled out of
        // view are included.
        for (int r = 0; r < list->model()->rowCount(); ++r)
            out << list->model()->index(r, 0).data().toString();
        return out;
    }

    /// A click on the entry `text` of `list`, as a user picks it.
    static void pick(QListView *list, const QString &text)
    {
        // The match is on the exact text. A missing entry gives -1, which ends the pick as a fatal
        // failure before an index is built from it.
        const int row = int(entries(list).indexOf(text));
        ASSERT_GE(row, 0) << qPrintable(text) << " is not offered";
        const QModelIndex index = list->model()->index(row, 0);
        // visualRect gives viewport coordinates, so the entry must be scrolled into view first, or
        // its centre could lie where no click reaches it.
        list->scrollTo(index);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
    }

    void typeSize(const QString &text) const
    {
        // With the old text selected, the first key replaces it. Without this the typed digits
        // would be added to the size already shown.
        sizeBox->selectAll();
        QTest::keyClicks(sizeBox, text);
    }

    // These stay null when the constructor does not find its widget, which is why the tests assert
    // on a member before they work with it.
    QListView *families = nullptr;
    QListView *styles = nullptr;
    QListView *sizes = nullptr;
    QLineEdit *sizeBox = nullptr;
    QPushButton *ok = nullptr;
};

constexpr qint32 AnyFont = CommonDialog::ScreenFonts | CommonDialog::PrinterFonts;
// It differs from AnyFont by the one flag ScalableOnly, so comparing the two in BitmapFont shows
// the effect of this flag alone.
constexpr qint32 ScalableFont = AnyFont | CommonDialog::ScalableOnly;

/// Qt's real choosers, in the English of a session that loaded no catalog of Qt's.
class RealChooser : public ::testing::Test
{
protected:
    // The tests wait for a QFontDialog or QColorDialog to become modal, so no substitute chooser
    // may answer in their place.
    void SetUp() override { CommonDialog::setChooser(nullptr); }
    // The language is set through a static call and would outlast the test that changed it, so it
    // goes back to English for the tests that follow.
    void TearDown() override { CommonDialog::useLanguage(QStringLiteral("ENG")); }

    CommonDialog cmd;
};

struct UntouchedCase
{
    const char16_t *name;
    double size;
    bool bold;
    bool italic;
    const char16_t *sizeShown; ///< what the size box reads when the chooser opens
};

// GoogleTest finds this by argument lookup, so it must stay in the namespace of its type. It makes
// a failed case readable by its font.
void PrintTo(const UntouchedCase &c, std::ostream *os)
{
    *os << QString::fromUtf16(c.name).toStdString() << ' ' << c.size << (c.bold ? " bold" : "")
        << (c.italic ? " italic" : "");
}

class UntouchedFont : public RealChooser, public ::testing::WithParamInterface<UntouchedCase>
{
};

TEST_P(UntouchedFont, ComesBackAsItWent)
{
    const UntouchedCase &c = GetParam();
    cmd.flags = ScalableFont;
    cmd.fontName = QString::fromUtf16(c.name);
    cmd.fontSize = c.size;
    cmd.fontBold = c.bold;
    cmd.fontItalic = c.italic;
    // The body is registered before showFont because that call blocks until the chooser closes.
    // Its references to locals hold, since it runs while showFont is still on the stack.
    onChooser<QFontDialog>([&](QFontDialog &d) {
        const FontDialogParts parts(d);
        ASSERT_NE(parts.sizeBox, nullptr);
        EXPECT_EQ(parts.sizeBox->text(), QString::fromUtf16(c.sizeShown));
        QTest::mouseClick(parts.ok, Qt::LeftButton);
    });
    cmd.showFont();
    EXPECT_EQ(cmd.fontName, QString::fromUtf16(c.name));
    // The comparison is exact. For 10.3000001907 the box reads 10.3, so a size read back from the
    // box text would fail here.
    EXPECT_EQ(cmd.fontSize, c.size);
    EXPECT_EQ(cmd.fontBold, c.bold);
    EXPECT_EQ(cmd.fontItalic, c.italic);
}

INSTANTIATE_TEST_SUITE_P(Fonts, UntouchedFont,
    ::testing::Values(UntouchedCase {u"DejaVu Sans", 10.5, false, false, u"10.5"},
        UntouchedCase {u"Sans Serif", 10.5, true, false, u"10.5"}, // an alias, outside the family list
        UntouchedCase {u"WenQuanYi Micro Hei", 9.25, true, true, u"9.25"}, // bold and italic drawn by Qt
        UntouchedCase {u"宋体", 10.3000001907, false, false, u"10.3"})); // as the dialog passes a float

struct PickCase
{
    const char *what;
    // What the user does between the opening of the chooser and the click on OK.
    std::function<void(const FontDialogParts &)> act;
    const char16_t *name;
    double size;
};

void PrintTo(const PickCase &c, std::ostream *os)
{
    *os << c.what;
}

class PickedFont : public RealChooser, public ::testing::WithParamInterface<PickCase>
{
};

TEST_P(PickedFont, IsStoredAsPickedAndTheRestAsItWent)
{
    const PickCase &c = GetParam();
    cmd.flags = ScalableFont;
    cmd.fontName = QStringLiteral("DejaVu Sans");
    cmd.fontSize = 10.5;
    // Bold is set beforehand and picked in none of the cases, so a pick that drops the rest of the
    // font shows up below.
    cmd.fontBold = true;
    onChooser<QFontDialog>([&](QFontDialog &d) {
        const FontDialogParts parts(d);
        // The assertion leaves the body only, not the test. onChooser then cancels the dialog, so
        // showFont still returns.
        ASSERT_NE(parts.sizes, nullptr);
        c.act(parts);
        QTest::mouseClick(parts.ok, Qt::LeftButton);
    });
    cmd.showFont();
    EXPECT_EQ(cmd.fontName, QString::fromUtf16(c.name)) << c.what;
    EXPECT_EQ(cmd.fontSize, c.size) << c.what;
    EXPECT_TRUE(cmd.fontBold) << c.what;
    EXPECT_FALSE(cmd.fontItalic) << c.what;
}

// Each case starts from DejaVu Sans 10.5 bold and names what should come back. In the case of
// 10.12345 the last key is dropped by the box, which leaves 10.1234.
INSTANTIATE_TEST_SUITE_P(Fonts, PickedFont,
    ::testing::Values(
        PickCase {"a size of the list",
            [](const FontDialogParts &p) { FontDialogParts::pick(p.sizes, QStringLiteral("12")); }, u"DejaVu Sans", 12},
        PickCase {"the whole size the chooser opened near",
            [](const FontDialogParts &p) {
                // Picking 12 first makes the click on 11 a real change of selection, even if the
                // list opened with 11 as its current entry.
                FontDialogParts::pick(p.sizes, QStringLiteral("12"));
                FontDialogParts::pick(p.sizes, QStringLiteral("11"));
            },
            u"DejaVu Sans", 11},
        PickCase {"a typed size with decimals", [](const FontDialogParts &p) { p.typeSize(QStringLiteral("10.75")); },
            u"DejaVu Sans", 10.75},
        PickCase {"a typed size with a fifth decimal, which the box does not take",
            [](const FontDialogParts &p) { p.typeSize(QStringLiteral("10.12345")); }, u"DejaVu Sans", 10.1234},
        PickCase {"another family only",
            [](const FontDialogParts &p) {
                FontDialogParts::pick(p.families, QStringLiteral("DejaVu Serif"));
                EXPECT_EQ(p.sizeBox->text(), QStringLiteral("10.5")) << "the size box keeps the size";
            },
            u"DejaVu Serif", 10.5},
        PickCase {"a typed size, then another family",
            [](const FontDialogParts &p) {
                // The typed size is not confirmed with Enter. It must still survive the change of
                // family that follows.
                p.typeSize(QStringLiteral("14.5"));
                FontDialogParts::pick(p.families, QStringLiteral("DejaVu Serif"));
            },
            u"DejaVu Serif", 14.5}));

/// A bitmap font of one glyph, family "OrdwenBitmap", in a file of the test's own.
class BitmapFont : public RealChooser
{
protected:
    void SetUp() override
    {
        RealChooser::SetUp();
        ASSERT_TRUE(dir.isValid());
        QFile file(dir.filePath(QStringLiteral("ordwenbitmap.bdf")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("STARTFONT 2.1\n"
                   "FONT -ordwen-OrdwenBitmap-medium-r-normal--8-80-75-75-c-80-iso10646-1\n"
                   "SIZE 8 75 75\nFONTBOUNDINGBOX 8 8 0 0\n"
                   "STARTPROPERTIES 4\nFAMILY_NAME \"OrdwenBitmap\"\nFONT_ASCENT 8\nFONT_DESCENT 0\n"
                   "DEFAULT_CHAR 65\nENDPROPERTIES\n"
                   "CHARS 1\nSTARTCHAR A\nENCODING 65\nSWIDTH 500 0\nDWIDTH 8 0\nBBX 8 8 0 0\n"
                   "BITMAP\n18\n24\n42\n42\n7E\n42\n42\n00\nENDCHAR\nENDFONT\n");
        // Closing flushes the buffered bytes, so the font database finds the whole file when it
        // opens it by name.
        file.close();
        const int id = QFontDatabase::addApplicationFont(file.fileName());
        ASSERT_GE(id, 0) << "the bitmap font does not load";
        // These two checks secure the premise of the test: the family has the name looked for
        // later, and Qt does not count it as scalable.
        ASSERT_EQ(QFontDatabase::applicationFontFamilies(id), QStringList {QStringLiteral("OrdwenBitmap")});
        ASSERT_FALSE(QFontDatabase::isScalable(QStringLiteral("OrdwenBitmap")));
    }

    // Opens the chooser with `flags` and returns the families it lists. The body leaves the dialog
    // open, so onChooser cancels it. The list is empty if no chooser showed.
    QStringList familiesOffered(qint32 flags)
    {
        cmd.flags = flags;
        cmd.fontName = QStringLiteral("DejaVu Sans");
        cmd.fontSize = 9;
        QStringList offered;
        onChooser<QFontDialog>(
            [&](QFontDialog &d) { offered = FontDialogParts::entries(FontDialogParts(d).families); });
        cmd.showFont();
        return offered;
    }

    // The directory and the font file in it are removed with the fixture, so the file exists for
    // as long as the test runs.
    QTemporaryDir dir;
};

TEST_F(BitmapFont, ScalableOnlyOffersScalableFamiliesAndOtherwiseAll)
{
    const QStringList scalable = familiesOffered(ScalableFont);
    EXPECT_TRUE(scalable.contains(QStringLiteral("DejaVu Sans")));
    EXPECT_FALSE(scalable.contains(QStringLiteral("OrdwenBitmap")));
    // Checking the whole list catches any other bitmap family the machine has installed, not just
    // the one made here.
    for (const QString &family : scalable)
        EXPECT_TRUE(QFontDatabase::isScalable(family)) << qPrintable(family);

    const QStringList all = familiesOffered(AnyFont);
    EXPECT_TRUE(all.contains(QStringLiteral("OrdwenBitmap")));
    EXPECT_TRUE(all.contains(QStringLiteral("DejaVu Sans")));
}

TEST_F(RealChooser, QtsChoosersSpeakTheSessionLanguage)
{
    struct LanguageCase
    {
        const char *language;
        const char16_t *fontTitle, *colourTitle, *ok;
    };
    // In this order: each language takes the place of the one before.
    const LanguageCase cases[]
        = {{"CHS", u"选择字体", u"选择颜色", u"确定"}, {"CHT", u"選擇字型", u"選擇顏色", u"確定"},
            {"ENG", u"Select Font", u"Select Color", u"OK"}, {"CHS", u"选择字体", u"选择颜色", u"确定"}};
    // English in third place shows that the Chinese texts go away again, and the second CHS that
    // they come back after that.
    for (const LanguageCase &c : cases) {
        EXPECT_TRUE(CommonDialog::useLanguage(QString::fromLatin1(c.language))) << c.language;
        QString fontTitle, colourTitle, fontOk, colourOk;
        onChooser<QFontDialog>([&](QFontDialog &d) {
            fontTitle = d.windowTitle();
            fontOk = FontDialogParts(d).ok->text();
        });
        // The body just registered serves this one call. The colour chooser needs its own,
        // registered after this call has returned.
        cmd.showFont();
        onChooser<QColorDialog>([&](QColorDialog &d) {
            colourTitle = d.windowTitle();
            if (auto *box = d.findChild<QDialogButtonBox *>())
                colourOk = box->button(QDialogButtonBox::Ok)->text();
        });
        cmd.showColor();
        EXPECT_EQ(fontTitle, QString::fromUtf16(c.fontTitle)) << c.language;
        EXPECT_EQ(fontOk, QString::fromUtf16(c.ok)) << c.language;
        EXPECT_EQ(colourTitle, QString::fromUtf16(c.colourTitle)) << c.language;
        EXPECT_EQ(colourOk, QString::fromUtf16(c.ok)) << c.language;
    }
}

using Previews = DialogFixture;

TEST_F(Previews, DescribeTheFontsThePageHoldsAndStores)
{
    // Fonts 2 to 4 were never set: the page holds, and OK stores, its default font for them.
    const ComPtr<VoucherPage> page = VoucherPage::create();
    const ComPtr<StdFont> title = StdFont::create();
    title->setName(QStringLiteral("黑体"));
    title->setSize(Currency::fromDouble(10.5));
    page->setSlotFont(FontSlot::TitleFont, title->asDispatch());
    // The expected name is taken from a new StdFont, so the test does not depend on which default
    // font that is.
    const QString fallback = StdFont::create()->name() + QStringLiteral(" 9 pt.");
    EXPECT_TRUE(run(*page, [&](frmVchPgSetup &d) {
        EXPECT_EQ(find<QLabel>(d, QStringLiteral("lblFont(0)"))->text(), QStringLiteral("黑体 10.5 pt."));
        // The labels count from 0 and the fonts from 1, so labels 1 to 3 show fonts 2 to 4.
        for (int i = 1; i < 4; ++i)
            EXPECT_EQ(find<QLabel>(d, QStringLiteral("lblFont(%1)").arg(i))->text(), fallback) << i;
        button(d, QStringLiteral("btnOK"))->click();
    }));
    for (int i = 2; i <= 4; ++i) {
        const FontDescription stored = fontDescriptionOf(page->font(i).get());
        EXPECT_EQ(stored.name + QStringLiteral(" 9 pt."), fallback) << i;
        EXPECT_EQ(stored.points, 9) << i;
    }
}

TEST_F(Previews, QtsTextsAndTheRealChooserSpeakTheSessionLanguageAndAnUntouchedSizeStays)
{
    CommonDialog::setChooser(nullptr);
    const ComPtr<VoucherPage> page = VoucherPage::create();
    const ComPtr<StdFont> text = StdFont::create();
    text->setName(QStringLiteral("宋体"));
    text->setSize(Currency::fromDouble(10.5));
    page->setSlotFont(FontSlot::TextFont, text->asDispatch());
    QString chooserTitle;
    run(*page, [&](frmVchPgSetup &d) {
        // The caller owns the menu that createStandardContextMenu returns, hence the unique_ptr.
        const std::unique_ptr<QMenu> menu(box(d, QStringLiteral("txtCaption"))->createStandardContextMenu());
        ASSERT_FALSE(menu->actions().isEmpty());
        // The action text may carry its shortcut after a tab, so only the part before the tab is
        // compared.
        EXPECT_EQ(menu->actions().first()->text().section(QLatin1Char('\t'), 0, 0), QStringLiteral("撤消(&U)"));
        // Registered before the click on btnFont(2), because that click does not return until the
        // chooser has closed.
        onChooser<QFontDialog>([&](QFontDialog &fontDialog) {
            chooserTitle = fontDialog.windowTitle();
            QTest::mouseClick(FontDialogParts(fontDialog).ok, Qt::LeftButton);
        });
        button(d, QStringLiteral("btnFont(2)"))->click();
        EXPECT_EQ(find<QLabel>(d, QStringLiteral("lblFont(2)"))->text(), QStringLiteral("宋体 10.5 pt."));
        // Button 2, label 2 and font 3 belong to the same slot, TextFont. The font is read from
        // the working copy while the dialog is still open.
        const FontDescription chosen = fontDescriptionOf(d.workingPage()->font(3).get());
        EXPECT_EQ(chosen.name, QStringLiteral("宋体"));
        EXPECT_EQ(chosen.points, 10.5);
    });
    EXPECT_EQ(chooserTitle, QStringLiteral("选择字体"));
    EXPECT_TRUE(reported.isEmpty());
    // This fixture is not a RealChooser, whose TearDown would do it, so the test itself puts the
    // language back.
    CommonDialog::useLanguage(QStringLiteral("ENG"));
}

} // namespace
} // namespace Ordwen::DialogTest
