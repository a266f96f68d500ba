// A printer's calibration: the file it is kept in and what is refused, the print options' dialog,
// the alignment page measured at 300 dpi, and the window's data-only printing.

#include "calibration.h"
#include "calibrationdialog.h"
#include "hostwindow.h"

#include "host/hostutility.h"
#include "hostenv/defaulthostutility.h"
#include "hostenv/hostenvironment.h"
#include "hostenv/userprofile.h"
#include "platform/classregistry.h"
#include "render/sample.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace Ordwen;
using OrdwenHost::Calibration;

// Gives each test a temporary configuration folder, so the calibration file of whoever runs the
// tests is not touched. The environment variables, the report hook and the global host object
// belong to the whole process, which is why every SetUp sets them again.
class CalibrationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_config = m_dir.filePath(QStringLiteral("config"));
        qputenv("XDG_CONFIG_HOME", m_config.toLocal8Bit());
        // In test mode QStandardPaths ignores XDG_CONFIG_HOME and uses a folder of its own, so
        // path() would not lie under m_config. Another fixture in the same process may have turned
        // it on.
        QStandardPaths::setTestModeEnabled(false);
        // Points the print system at a socket that does not exist, so the printers of this machine
        // play no part.
        qputenv("CUPS_SERVER", m_dir.filePath(QStringLiteral("no-cups.sock")).toLocal8Bit());
        // Reports are swallowed here; the tests look at the returned problem texts instead.
        HostEnv::DefaultHostUtility::setReportHook([](const ErrorRecord &) {});
        ClassRegistry::setGlobalObject(HostUtility::globalName(), HostEnv::DefaultHostUtility::create());
        HostEnv::registerHostComponents();
        registerComponentClasses();
        // The host's messages as an English session words them.
        HostEnv::setSessionProperties(QStringLiteral("Language=ENG;"));
    }
    // The folder goes back to 0700 in case a test stopped with its mode changed. If it was never
    // made, chmod fails and nothing depends on that.
    void TearDown() override
    {
        ::chmod(QFile::encodeName(folder()).constData(), 0700);
        HostEnv::DefaultHostUtility::setReportHook(nullptr);
    }

    QString path() const { return OrdwenHost::calibrationPath(); }
    QString folder() const { return QFileInfo(path()).absolutePath(); }
    // Empty also when the file is missing or is a folder, so an empty result does not prove that
    // an empty file is there.
    QByteArray contents() const
    {
        QFile f(path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Only the permission bits, without the file type. A failed stat gives -1, which equals no
    // mode a test expects.
    static int modeOf(const QString &p)
    {
        struct stat st
        {
        };
        return ::stat(QFile::encodeName(p).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
    }

    QTemporaryDir m_dir;
    QString m_config;
};

TEST_F(CalibrationTest, KeptPerPrinterInTheUsersConfigurationFolderMode0600)
{
    EXPECT_EQ(path(), m_config + QStringLiteral("/ordwen/printers.ini"));
    Calibration none;
    // Loading and saving return a problem text, or nothing when all went well; ASSERT_FALSE
    // therefore means success. A missing file counts as success and leaves the identity.
    ASSERT_FALSE(OrdwenHost::loadCalibration(QStringLiteral("Dot"), none));
    EXPECT_TRUE(none.isIdentity()) << "no file: nothing to move";

    // The values are dx and dy in millimetres, then the vertical scale: 3 mm to the right, 2 mm
    // up, 2 % longer.
    ASSERT_FALSE(OrdwenHost::saveCalibration(QStringLiteral("Dot"), {3, -2, 1.02}));
    // A slash in the printer's name must come through the file unchanged.
    ASSERT_FALSE(OrdwenHost::saveCalibration(QStringLiteral("Laser/duplex"), {-0.5, 0.25, 1}));
    // Modes are compared exactly: neither the group nor others get any access to the file or its
    // folder.
    EXPECT_EQ(modeOf(path()), 0600);
    EXPECT_EQ(modeOf(folder()), 0700);
    Calibration got;
    ASSERT_FALSE(OrdwenHost::loadCalibration(QStringLiteral("DOT"), got));
    EXPECT_EQ(got, (Calibration {3, -2, 1.02})) << "printer names are told apart without letter case";
    ASSERT_FALSE(OrdwenHost::loadCalibration(QStringLiteral("Laser/duplex"), got));
    EXPECT_EQ(got, (Calibration {-0.5, 0.25, 1}));

    // Back to no calibration: the printer leaves the file, the other stays.
    ASSERT_FALSE(OrdwenHost::saveCalibration(QStringLiteral("dot"), {}));
    // The section was written as [Dot] and is removed under the name "dot". A calibration that
    // moves nothing is kept as no section at all.
    EXPECT_FALSE(contents().contains("[Dot]"));
    ASSERT_FALSE(OrdwenHost::loadCalibration(QStringLiteral("Laser/duplex"), got));
    EXPECT_EQ(got, (Calibration {-0.5, 0.25, 1}));
}

TEST(CalibrationValues, OffsetsWithin20MillimetresAndAScaleFrom09To11)
{
    // The limits themselves are allowed: 20 mm passes and 20.01 does not. NaN compares false with
    // both limits, so a check that only looks for values outside them would let it through; that
    // case and the infinite scale guard against it.
    const struct
    {
        Calibration c;
        bool ok;
    } cases[] = {
        {{20, -20, 1.1}, true},
        {{-20, 20, 0.9}, true},
        {{20.01, 0, 1}, false},
        {{0, -20.5, 1}, false},
        {{0, 0, 0.89}, false},
        {{0, 0, 1.11}, false},
        {{std::nan(""), 0, 1}, false},
        {{0, 0, INFINITY}, false},
    };
    for (const auto &k : cases)
        EXPECT_EQ(k.c.problem().isEmpty(), k.ok) << k.c.toText().toStdString();
}

// A file or folder that someone else can change is not read and not written over; nor is a file that
// is not a calibration.
TEST_F(CalibrationTest, RefusesFilesOthersCanChangeAndFilesThatAreNotCalibrations)
{
    // One way to spoil a good calibration file, and a piece of the message it must lead to. make
    // gets the file and its folder, and changes whichever the case is about.
    struct Case
    {
        const char *name;
        std::function<void(const QString &file, const QString &folder)> make;
        const char *says;
        // Set where the change itself needs root, as giving a file to another user does.
        bool needsRoot = false;
    };
    // Opening for writing empties the existing file but keeps its mode of 0600, so these cases are
    // refused for their contents and not for their permissions.
    const auto write = [](const QString &file, const char *text) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    const Case cases[] = {
        {"FileWritableByTheGroup", [](const QString &f, const QString &) { ::chmod(QFile::encodeName(f), 0620); },
            "is writable by other users"},
        {"FolderWritableByAll", [](const QString &, const QString &d) { ::chmod(QFile::encodeName(d), 0777); },
            "is writable by other users"},
        {"AnotherUsersFile",
            [](const QString &f, const QString &) { ASSERT_EQ(::chown(QFile::encodeName(f), 65534, 65534), 0); },
            "belongs to another user", true},
        {"NotACalibration", [&](const QString &f, const QString &) { write(f, "[Dot]\ndx=1\nthis is no line\n"); },
            "line 3 is not"},
        {"AnUnknownKey", [&](const QString &f, const QString &) { write(f, "[Dot]\nrotate=90\n"); }, "line 2 is not"},
        {"AnOffsetOutOfRange", [&](const QString &f, const QString &) { write(f, "[Dot]\ndx=25\n"); }, "-20 to 20 mm"},
        {"AFolderInItsPlace",
            [](const QString &f, const QString &) {
                QFile::remove(f);
                QDir().mkdir(f);
            },
            "is not a file"},
    };
    for (const Case &c : cases) {
        if (c.needsRoot && ::geteuid() != 0)
            continue;
        // Every case starts from a valid file in a new folder, so one case's damage cannot cause
        // the next one's refusal. The save below makes the folder again.
        QDir(folder()).removeRecursively();
        ASSERT_FALSE(OrdwenHost::saveCalibration(QStringLiteral("Dot"), {1, 1, 1}));
        c.make(path(), folder());
        // Taken after make() has spoilt the file, since it is the spoilt contents that the refused
        // save must leave alone.
        const QByteArray before = contents();
        Calibration got;
        // The stored values are not looked at; what counts is that a problem is returned.
        const std::optional<QString> read = OrdwenHost::loadCalibration(QStringLiteral("Dot"), got);
        ASSERT_TRUE(read) << c.name << ": read";
        EXPECT_TRUE(read->contains(QLatin1String(c.says))) << c.name << ": " << read->toStdString();
        EXPECT_TRUE(read->contains(QLatin1String("printer calibration"))) << c.name << ": " << read->toStdString();
        // Saving has to refuse on the same grounds as loading. The values are valid and differ
        // from the stored ones, so only the state of the file can be the reason, and an overwrite
        // would show in the contents.
        const std::optional<QString> written = OrdwenHost::saveCalibration(QStringLiteral("Dot"), {2, 2, 1});
        ASSERT_TRUE(written) << c.name << ": written over";
        EXPECT_EQ(contents(), before) << c.name << ": the file was changed";
        ::chmod(QFile::encodeName(folder()).constData(), 0700);
    }
}

TEST_F(CalibrationTest, DialogShowsAndKeepsThePrintersValuesAndRefusesWhatIsRefused)
{
    // Stored before the dialog is made, which is expected to open with these values.
    ASSERT_FALSE(OrdwenHost::saveCalibration(QStringLiteral("Dot"), {1.5, -0.75, 1.01}));
    {
        OrdwenHost::CalibrationDialog dialog(QStringLiteral("Dot"));
        EXPECT_DOUBLE_EQ(dialog.dxBox()->value(), 1.5);
        EXPECT_DOUBLE_EQ(dialog.dyBox()->value(), -0.75);
        EXPECT_DOUBLE_EQ(dialog.scaleBox()->value(), 1.01);
        // Out of range cannot even be typed.
        dialog.dxBox()->setValue(35);
        // The box cuts 35 back to its upper limit of 20, so a value that saving would refuse
        // cannot come from here.
        EXPECT_DOUBLE_EQ(dialog.dxBox()->value(), 20);
        dialog.dxBox()->setValue(3);
        dialog.dyBox()->setValue(-2);
        dialog.scaleBox()->setValue(1.02);
        dialog.show();
        // click() runs the save before it returns, so the result can be read on the next line.
        dialog.saveButton()->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        // Another printer typed in starts from nothing.
        OrdwenHost::CalibrationDialog other(QStringLiteral("Dot"));
        // The dialog opened on Dot, which by now holds 3, -2 and 1.02. Those values must go when
        // the name changes, or they would be saved for the wrong printer.
        other.printerBox()->setCurrentText(QStringLiteral("Laser"));
        EXPECT_DOUBLE_EQ(other.dxBox()->value(), 0);
        EXPECT_DOUBLE_EQ(other.scaleBox()->value(), 1);
    }
    Calibration got;
    // Read from the file again rather than from the dialog, which shows that the click really
    // stored the values.
    ASSERT_FALSE(OrdwenHost::loadCalibration(QStringLiteral("Dot"), got));
    EXPECT_EQ(got, (Calibration {3, -2, 1.02}));

    ::chmod(QFile::encodeName(path()).constData(), 0666);
    // Made after the file became writable by everyone, so the problem is already there when the
    // dialog opens.
    OrdwenHost::CalibrationDialog dialog(QStringLiteral("Dot"));
    // This dialog is never shown, so isVisible() would be false whatever happens. isVisibleTo()
    // tells whether the label would show along with it.
    EXPECT_TRUE(dialog.problemLabel()->isVisibleTo(&dialog));
    EXPECT_TRUE(dialog.problemLabel()->text().contains(QStringLiteral("writable by other users")))
        << dialog.problemLabel()->text().toStdString();
    // With saving disabled, the dialog offers no way to write over the file it could not accept.
    EXPECT_FALSE(dialog.saveButton()->isEnabled());
}

// The centre of the cross mark nearest to `near` (pixels): the column of its upper arm and the row of
// its left arm, each the middle of the line's pixels.
QPointF crossAt(const QImage &image, const QPointF &near, qreal perMm)
{
    // Points outside the image count as light, so a search window that hangs over the edge is
    // allowed.
    const auto dark = [&](int x, int y) { return image.rect().contains(x, y) && qGray(image.pixel(x, y)) < 128; };
    // At 300 dpi 4 mm is 47 pixels, which gives 95 counters, for offsets -47 to 47.
    const int window = int(4 * perMm);
    // The upper arm runs from 8 mm above the centre to the circle, 2.5 mm above it.
    std::vector<int> columns(size_t(2 * window + 1));
    std::vector<int> rows(size_t(2 * window + 1));
    for (int d = -window; d <= window; ++d) {
        // From 3.5 to 7 mm lies inside the arm with 1 mm to spare at both ends. A mark up to 1 mm
        // off along the arm still fills the whole stretch, and neither the circle nor the arm's
        // end gets into the count.
        for (int k = int(3.5 * perMm); k < int(7 * perMm); ++k) {
            // A column on the vertical arm collects up to 41 dark pixels here, where a stray
            // letter adds only a few.
            columns[size_t(d + window)] += dark(int(near.x()) + d, int(near.y()) - k);
            rows[size_t(d + window)] += dark(int(near.x()) - k, int(near.y()) + d);
        }
    }
    // Takes the columns or rows with more than half the highest count as the line and averages
    // them. Subtracting the window turns an index into an offset, and 0.5 moves it to the middle
    // of the pixel: indexes 47 and 48 average 47.5 and give 1.0, the border between pixels 0 and
    // 1. With nothing dark the result is NaN, which fails every EXPECT_NEAR.
    const auto middle = [&](const std::vector<int> &counts) {
        const int most = *std::max_element(counts.begin(), counts.end());
        double sum = 0;
        int n = 0;
        for (size_t k = 0; k < counts.size(); ++k) {
            if (most > 0 && counts[k] * 2 > most) {
                sum += double(k);
                ++n;
            }
        }
        return n ? sum / n - window + 0.5 : std::nan("");
    };
    // The offsets were counted from the whole pixel of the expected point, so they are added to
    // its floor and not to the point itself.
    return {std::floor(near.x()) + middle(columns), std::floor(near.y()) + middle(rows)};
}

// The alignment page at 300 dpi: each cross mark where the calibration moves it, within 0.1 mm; the
// rulers a tick each millimetre from the paper's edge.
TEST(AlignmentPage, MarksAndRulersLieWhereTheyBelong)
{
    constexpr qreal Dpi = 300;
    constexpr qreal PerMm = Dpi / 25.4;
    const QPageSize paper(QPageSize::A4);
    const Calibration cases[] = {{}, {3, -2, 1.02}, {-4.5, 6, 0.97}};
    for (const Calibration &c : cases) {
        // 2480 by 3508 pixels, the whole sheet without margins, so pixel 0 is the paper's edge.
        QImage image(qRound(210 * PerMm), qRound(297 * PerMm), QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            // The painter has a block of its own so that it has finished before the image is read.
            QPainter painter(&image);
            OrdwenHost::drawAlignmentPage(painter, paper, Dpi, QStringLiteral("Dot"), c);
        }
        for (const QPointF &mark : OrdwenHost::alignmentMarks(paper)) {
            // The scale acts on y alone, from the top edge, and the shift comes after it. With 3,
            // -2 and 1.02 a mark at 20, 20 mm belongs at 23 mm across and 20 × 1.02 - 2 = 18.4 mm
            // down.
            const QPointF want((mark.x() + c.dx) * PerMm, (mark.y() * c.scaleY + c.dy) * PerMm);
            // The search is centred on the expected place, so a mark far from it is not found
            // elsewhere but fails.
            const QPointF got = crossAt(image, want, PerMm);
            EXPECT_NEAR(got.x(), want.x(), 0.1 * PerMm)
                << c.toText().toStdString() << " mark " << mark.x() << "," << mark.y();
            EXPECT_NEAR(got.y(), want.y(), 0.1 * PerMm)
                << c.toText().toStdString() << " mark " << mark.x() << "," << mark.y();
        }
        // The rulers are measured on the uncalibrated page only.
        if (!c.isIdentity())
            continue;
        // The top ruler, 1 mm below the edge: a tick at every millimetre, the first on the edge.
        // The middle of each run of dark pixels along a row or down a column, in millimetres.
        const auto ticksAlong = [&](bool row, int at) {
            QList<double> ticks;
            const int length = row ? image.width() : image.height();
            int start = -1;
            // Goes one step past the end, where everything counts as light, so that a run touching
            // the last pixel is closed too.
            for (int k = 0; k <= length; ++k) {
                const bool dark = k < length && qGray(row ? image.pixel(k, at) : image.pixel(at, k)) < 128;
                if (dark && start < 0)
                    start = k;
                if (!dark && start >= 0) {
                    // k is the first light pixel after the run. Dark pixels 11 and 12 give (11 +
                    // 13) / 2 = 12 pixels, or 1.02 mm.
                    ticks << (start + k) / 2.0 / PerMm;
                    start = -1;
                }
            }
            return ticks;
        };
        const QList<double> ticks = ticksAlong(true, int(1.5 * PerMm)); // between the left ruler's ticks
        // The paper is 210 mm wide; the ruler need not reach the far edge but must cover 200
        // ticks.
        ASSERT_GE(ticks.size(), 200);
        // The position in the list is the expected millimetre, so one missing or extra tick puts
        // all later ones out and fails at the first of them.
        for (qsizetype k = 0; k < ticks.size(); ++k)
            ASSERT_NEAR(ticks[k], double(k), 0.1) << "tick " << k;
        // The left ruler the same way down.
        const QList<double> down = ticksAlong(false, int(1.5 * PerMm));
        ASSERT_GE(down.size(), 290);
        for (qsizetype k = 0; k < down.size(); ++k)
            ASSERT_NEAR(down[k], double(k), 0.1) << "tick " << k << " down";
    }
}

// The page says which printer it is for and the calibration it is printed with.
TEST_F(CalibrationTest, AlignmentPageStatesThePrinterAndItsCalibration)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    const QString path = m_dir.filePath(QStringLiteral("alignment.pdf"));
    {
        // The block ends the painter and then the writer, which completes the file before
        // pdftotext opens it.
        QPdfWriter pdf(path);
        // Must equal the resolution handed to drawAlignmentPage() below, or the page would be
        // drawn to the wrong scale.
        pdf.setResolution(1200);
        // Without margins the painter's origin is the corner of the paper, from which the page is
        // measured.
        pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
        QPainter painter(&pdf);
        OrdwenHost::drawAlignmentPage(painter, QPageSize(QPageSize::A4), 1200, QStringLiteral("Dot"), {3, -2, 1.02});
    }
    QProcess text;
    // -raw keeps the text in the order it was drawn, and the final dash sends it to standard
    // output.
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), path, QStringLiteral("-")});
    text.waitForFinished();
    const QString got = QString::fromUtf8(text.readAllStandardOutput());
    // The marks are labelled with their places before calibration, although the page is drawn with
    // one: 20 mm in from two opposite corners (210 - 20 = 190, 297 - 20 = 277) and the middle of
    // the sheet.
    for (const char *says :
        {"Printer alignment page: Dot", "Paper 210.0 × 297.0 mm", "dx 3.00 mm, dy -2.00 mm, scale-y 1.0200",
            "--calibrate Dot", "20.0, 20.0 mm", "105.0, 148.5 mm", "190.0, 277.0 mm"})
        EXPECT_TRUE(got.contains(QString::fromUtf8(says))) << says << " missing from " << got.toStdString();
}

// The window's data-only choice: what it prints is the voucher's data without the form.
class DataOnlyWindowTest : public CalibrationTest
{
protected:
    void SetUp() override
    {
        CalibrationTest::SetUp();
        // Keeps the profile store in the temporary folder, away from the user's own.
        HostEnv::setProfileStorePath(m_dir.filePath(QStringLiteral("profile.db")));
    }
    void TearDown() override
    {
        // Objects handed to deleteLater() are deleted now, while the report hook is still in
        // place.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        CalibrationTest::TearDown();
    }

    // Prints the window to a PDF file as its print dialog hands the printer over; the file's text.
    QString printedText(OrdwenHost::HostWindow &window)
    {
        const QString output = m_dir.filePath(QStringLiteral("printed.pdf"));
        // Both prints of a test go to the same path. Without this a second print that wrote
        // nothing would be read as the first one's text.
        QFile::remove(output);
        {
            QPrinter printer(QPrinter::HighResolution);
            EXPECT_TRUE(window.preparePrinter(printer).isEmpty());
            // With a file name set, QPrinter writes a PDF there and needs no print system. The end
            // of the block closes it before the text is read.
            printer.setOutputFileName(output);
            window.printOn(printer);
        }
        QProcess text;
        text.start(QStringLiteral("pdftotext"), {output, QStringLiteral("-")});
        text.waitForFinished();
        return QString::fromUtf8(text.readAllStandardOutput());
    }
};

TEST_F(DataOnlyWindowTest, PrintsTheDataWithoutCaptionsOrTitles)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    ComPtr<VoucherPage> page = VoucherPage::create();
    Render::applySampleLayout(*page);
    OrdwenHost::HostWindow window(page, Render::sampleVoucher(), QPageSize(QPageSize::A4));
    window.show();
    // The full print comes first, to show that pdftotext finds the title at all; only then does
    // its absence from the second print mean something.
    const QString whole = printedText(window);
    ASSERT_TRUE(whole.contains(QStringLiteral("Accounting Voucher"))) << whole.toStdString();
    ASSERT_TRUE(whole.contains(QStringLiteral("0012")));
    window.dataOnlyBox()->click();
    const QString data = printedText(window);
    // These are the form's own words. The values below are drawn in both modes, so a blank page
    // would pass this loop but not the next.
    for (const char *form : {"Accounting Voucher", "Voucher no.", "Date:", "Summary", "Debit", "Total"})
        EXPECT_FALSE(data.contains(QString::fromUtf8(form))) << form << " in " << data.toStdString();
    for (const char *value : {"0012", "2026-12-22", "支付华东公司货款", "陆万壹仟陆佰叁拾元零肆角整", "王芳"})
        EXPECT_TRUE(data.contains(QString::fromUtf8(value))) << value << " missing from " << data.toStdString();
}

} // namespace
