/*
 * Builds test pictures for a form scanner whose correct answer is known beforehand. A case of
 * random sizes and scan defects is drawn first; its sizes are written into a page, the page is
 * rendered as an empty form, and the picture is then damaged in grey OpenCV matrices before it
 * goes back to a QImage. The damage draws from a generator seeded by the case itself, so a case
 * scans alike on each call. Lengths are millimetres in a case, hundredths of a millimetre in the
 * page and pixels in the picture.
 */
#include "formcorpus.h"

#include "render/sample.h"
#include "render/voucherrenderer.h"
#include "settings/voucherpage.h"

#include <QPainter>

#include <opencv2/imgproc.hpp>

#include <cmath>

namespace ScanCorpus {

using namespace Ordwen;

namespace {

double uniform(std::mt19937 &random, double a, double b)
{
    return std::uniform_real_distribution<double>(a, b)(random);
}

// Copied row by row because QImage pads each row to a multiple of 4 bytes and this matrix does
// not: a row 5 pixels wide takes 8 bytes there and 5 here.
cv::Mat toMat(const QImage &image)
{
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    cv::Mat out(gray.height(), gray.width(), CV_8U);
    for (int y = 0; y < gray.height(); ++y)
        std::copy_n(gray.constScanLine(y), gray.width(), out.ptr<uchar>(y));
    return out;
}

QImage toImage(const cv::Mat &m, double dpi)
{
    QImage out(m.cols, m.rows, QImage::Format_Grayscale8);
    for (int y = 0; y < m.rows; ++y)
        std::copy_n(m.ptr<uchar>(y), m.cols, out.scanLine(y));
    // An inch is 0.0254 m, so 300 dpi becomes 11811 dots per metre.
    const int dpm = qRound(dpi / 0.0254);
    out.setDotsPerMeterX(dpm);
    out.setDotsPerMeterY(dpm);
    return out;
}

} // namespace

// Each arg() fills the lowest marker still open, so the calls must keep the order of the numbers.
// The seed shown is the one scanOf starts from, not that of the generator handed to randomCase.
QString FormCase::describe() const
{
    QStringList widths;
    for (double w : widthsMm)
        widths << QString::number(w, 'f', 1);
    return QStringLiteral("seed %1: mode %2, %3 lines, widths %4, rows %5/%6/%7 mm, %8 dpi, %9 deg, blur %10, noise "
                          "%11, jpeg %12, edge %13%14")
        .arg(seed)
        .arg(detailMode)
        .arg(lines)
        .arg(widths.join(QLatin1Char(' ')))
        .arg(headerMm, 0, 'f', 1)
        .arg(entryMm, 0, 'f', 1)
        .arg(totalMm, 0, 'f', 1)
        .arg(dpi)
        .arg(rotationDegrees, 0, 'f', 2)
        .arg(blurSigma, 0, 'f', 2)
        .arg(noiseSigma, 0, 'f', 1)
        .arg(jpegQuality)
        .arg(paperEdge)
        .arg(perspective ? QStringLiteral(" perspective") : QString());
}

// The number of draws varies with the values drawn, and the caller's generator runs on from case
// to case. A draw added, removed or moved therefore changes the cases after it too.
FormCase randomCase(std::mt19937 &random, double dpi)
{
    FormCase c;
    c.seed = random();
    c.dpi = dpi;
    c.detailMode = int(random() % 4);
    c.lines = 1 + int(random() % 12);
    // Widths of 5 to 80 mm, the grid no wider than 300 mm (the widest paper a form is printed on).
    for (;;) {
        // A grid too wide is thrown away whole and all seven widths are drawn again. Seven widths
        // average 297.5 mm together, so nearly half of the tries fail when all are counted.
        double sum = 0;
        for (int i = 0; i < 7; ++i) {
            c.widthsMm[size_t(i)] = std::round(uniform(random, 5, 80) * 10) / 10;
            // Mode 0 prints four columns; indices 2 to 4 get a width but do not count towards the
            // paper's limit.
            if (c.detailMode > 0 || i < 2 || i > 4)
                sum += c.widthsMm[size_t(i)];
        }
        if (sum <= 300)
            break;
    }
    c.headerMm = std::round(uniform(random, 6, 20) * 10) / 10;
    c.entryMm = std::round(uniform(random, 5, 15) * 10) / 10;
    c.totalMm = std::round(uniform(random, 5, 15) * 10) / 10;
    for (double &m : c.marginsMm)
        m = std::round(uniform(random, 4, 20) * 10) / 10;
    c.rotationDegrees = uniform(random, -3, 3);
    // The limit grows with the resolution, so the blur covers the same length on paper: up to 1
    // pixel at 300 dpi, 2 at 600.
    c.blurSigma = uniform(random, 0, dpi / 300.0);
    c.noiseSigma = uniform(random, 0, 8);
    c.jpegQuality = random() % 2 ? int(uniform(random, 60, 95)) : 0;
    c.paperEdge = random() % 3 != 0;
    // Only a sheet with visible edges is photographed at a tilt. When paperEdge is false the
    // second draw is not made at all.
    c.perspective = c.paperEdge && random() % 4 == 0;
    return c;
}

void applyCase(const FormCase &c, VoucherPage &page)
{
    // Goes first, since the setters below replace part of what the sample puts in.
    Render::applySampleLayout(page);
    // The printed columns follow PrintCy and PrintQty.
    page.setPrintCy(c.detailMode & 1 ? 0 : 1);
    // Bit 0 of the mode turns PrintCy off and bit 1 PrintQty: mode 2 gives PrintCy 1 and PrintQty
    // 0.
    page.setPrintQty(c.detailMode & 2 ? 0 : 1);
    page.setDetailMode(c.detailMode);
    // Columns count from 1 in the page and from 0 in the case; 45 mm is stored as 4500.
    for (int i = 1; i <= 7; ++i)
        page.setStoredColWidth(i, float(c.widthsMm[size_t(i - 1)] * 100));
    page.setStoredLength(Length::SizeHeaderHeight, float(c.headerMm * 100));
    page.setStoredLength(Length::SizeEntryHeight, float(c.entryMm * 100));
    page.setStoredLength(Length::SizeTotalHeight, float(c.totalMm * 100));
    page.setStoredLength(Length::TopMargin, float(c.marginsMm[0] * 100));
    page.setStoredLength(Length::BottomMargin, float(c.marginsMm[1] * 100));
    page.setStoredLength(Length::LeftMargin, float(c.marginsMm[2] * 100));
    page.setStoredLength(Length::RightMargin, float(c.marginsMm[3] * 100));
    page.setLinesPerNote(c.lines);
}

QImage scanOf(const FormCase &c)
{
    ComPtr<VoucherPage> page = VoucherPage::create();
    applyCase(c, *page);
    Render::VoucherRenderer renderer(*page);
    renderer.setParts(Render::Parts::FormOnly);
    cv::Mat form = toMat(renderer.renderImage(Render::VoucherData(), 0, c.dpi));
    if (c.missingRowLine > 0) {
        // Paper over the line between entry rows N and N + 1 (the renderer's pixels, HIMETRIC offsets).
        const Render::PrintLayout &l = renderer.layout();
        // HIMETRIC has 2540 units to the inch: at 300 dpi an entry row of 800 units is about 94.5
        // pixels high.
        const double scale = c.dpi / 2540.0;
        const double y
            = (double(l.topMargin) + l.h1 + 2.0 * l.h2 + l.headerHeight + double(l.entryHeight) * c.missingRowLine)
            * scale;
        const int x0 = int(std::round(l.leftMargin * scale)) + 3;
        const int x1 = int(std::round((l.leftMargin + l.noteWidth) * scale)) - 3;
        // Half the height of the cover: 0.3 mm rounded up, and one pixel more. At 300 dpi that is
        // 5, so 11 pixel rows are painted, both ends included.
        const int half = int(std::ceil(0.3 * c.dpi / 25.4)) + 1;
        cv::rectangle(form, cv::Point(x0, int(std::round(y)) - half), cv::Point(x1, int(std::round(y)) + half),
            cv::Scalar(form.at<uchar>(int(std::round(y)) - half - 2, (x0 + x1) / 2)), cv::FILLED);
    }
    // Every later draw depends on the ones before it, so the order of the steps below is part of
    // what a seed means.
    std::mt19937 random(c.seed);
    const double perMm = c.dpi / 25.4;
    cv::Mat scan;
    if (c.paperEdge) {
        // The paper on a darker lid, a little off centre.
        const int pad = int(std::round(uniform(random, 8, 15) * perMm));
        // The lid's grey, 40 to 119, stays well below white.
        const int lid = int(uniform(random, 40, 120));
        cv::copyMakeBorder(form, scan, pad, pad + int(random() % 20), pad + int(random() % 20), pad,
            cv::BORDER_CONSTANT, cv::Scalar(lid));
    } else {
        // Cut inside the paper: the grid and a little of the paper around it.
        const int x0 = int(std::round(std::max(0.0, c.marginsMm[2] - 3) * perMm));
        // A top margin of 10 mm is cut at 8 mm, which leaves 2 mm of it. The true margins can no
        // longer be measured on such a picture.
        const int y0 = int(std::round(std::max(0.0, c.marginsMm[0] - 2) * perMm));
        const int x1 = form.cols - int(std::round(std::max(0.0, c.marginsMm[3] - 3) * perMm));
        const int y1 = form.rows - int(std::round(std::max(0.0, c.marginsMm[1] - 2) * perMm));
        scan = form(cv::Rect(x0, y0, x1 - x0, y1 - y0)).clone();
    }
    // The corner pixel still shows the bare lid here, before anything is turned. The warps below
    // fill the areas they uncover with this grey, or with white where there is no lid.
    const cv::Scalar fill = c.paperEdge ? cv::Scalar(scan.at<uchar>(0, 0)) : cv::Scalar(255);
    if (c.perspective) {
        // A camera tilted a little across and along the paper: the top edge shorter and the bottom one
        // longer (and so the sides), the mean of opposite sides kept, as a photograph taken straight on
        // at the nominal resolution gives it.
        const float w = float(scan.cols);
        const float h = float(scan.rows);
        const float kh = float(uniform(random, -0.012, 0.012));
        const float kv = float(uniform(random, -0.012, 0.012));
        const cv::Point2f from[4] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
        // With w = 1000 and kh = 0.01 the top edge runs from 5 to 995 and the bottom one from -5
        // to 1005: 990 and 1010, mean 1000. A negative factor swaps the longer and the shorter
        // side.
        const cv::Point2f to[4] = {{w * kh / 2, h * kv / 2}, {w - w * kh / 2, -h * kv / 2},
            {w + w * kh / 2, h + h * kv / 2}, {-w * kh / 2, h - h * kv / 2}};
        cv::Mat warped;
        cv::Mat m = cv::getPerspectiveTransform(from, to);
        // Shifted onto a canvas that holds the corners.
        const int grow = int(std::ceil(std::max(std::abs(kh) * w, std::abs(kv) * h))) + 2;
        cv::Mat shift = (cv::Mat_<double>(3, 3) << 1, 0, grow, 0, 1, grow, 0, 0, 1);
        // The product applies m first and the shift after it.
        cv::warpPerspective(scan, warped, shift * m, cv::Size(scan.cols + 2 * grow, scan.rows + 2 * grow),
            cv::INTER_LINEAR, cv::BORDER_CONSTANT, fill);
        scan = warped;
    }
    if (c.rotationDegrees != 0) {
        // Turned about the centre on a canvas large enough for the corners.
        const double a = std::abs(c.rotationDegrees) * 3.14159265358979 / 180;
        // The box around the turned picture, the same for either direction: 2000 by 3000 pixels at
        // 3 degrees needs 2155 by 3101.
        const int w = int(std::ceil(scan.cols * std::cos(a) + scan.rows * std::sin(a)));
        const int h = int(std::ceil(scan.cols * std::sin(a) + scan.rows * std::cos(a)));
        cv::Mat m = cv::getRotationMatrix2D(cv::Point2f(scan.cols / 2.0f, scan.rows / 2.0f), c.rotationDegrees, 1.0);
        // The rotation keeps the old centre in place; half the growth moves it to the centre of
        // the larger canvas.
        m.at<double>(0, 2) += (w - scan.cols) / 2.0;
        m.at<double>(1, 2) += (h - scan.rows) / 2.0;
        cv::Mat turned;
        cv::warpAffine(scan, turned, m, cv::Size(w, h), cv::INTER_LINEAR, cv::BORDER_CONSTANT, fill);
        scan = turned;
    }
    if (c.perspective) {
        // A photograph's light falls off across the sheet.
        cv::Mat light(scan.size(), CV_32F);
        // The darkest side gets the factor a, rising to almost 1 on the opposite side: with 0.8
        // the middle gets 0.9.
        const double a = uniform(random, 0.7, 0.9);
        const bool across = random() % 2;
        for (int y = 0; y < light.rows; ++y)
            for (int x = 0; x < light.cols; ++x)
                light.at<float>(y, x) = float(a + (1 - a) * (across ? double(x) / light.cols : double(y) / light.rows));
        cv::Mat f;
        scan.convertTo(f, CV_32F);
        cv::multiply(f, light, f);
        f.convertTo(scan, CV_8U);
    }
    // An empty kernel size makes OpenCV derive it from sigma. The blur precedes the noise, which
    // it would otherwise smooth away.
    if (c.blurSigma > 0.05)
        cv::GaussianBlur(scan, scan, cv::Size(0, 0), c.blurSigma);
    if (c.noiseSigma > 0.5) {
        cv::Mat noise(scan.size(), CV_16S);
        // randn uses OpenCV's own generator, not the one above, so it needs a seed of its own for
        // the noise to repeat.
        cv::setRNGSeed(int(c.seed & 0x7fffffff));
        cv::randn(noise, 0, c.noiseSigma);
        cv::Mat wide;
        // Signed 16-bit values hold sums outside 0 to 255; the conversion back clamps them, so 250
        // + 12 ends as 255 instead of wrapping round.
        scan.convertTo(wide, CV_16S);
        wide += noise;
        wide.convertTo(scan, CV_8U);
    }
    return toImage(scan, c.dpi);
}

// The format is named outright, so the ending of the path does not decide it. JPEG losses arise
// only here; scanOf returns the picture without them.
bool writeScan(const FormCase &c, const QString &path)
{
    const QImage scan = scanOf(c);
    return c.jpegQuality > 0 ? scan.save(path, "JPG", c.jpegQuality) : scan.save(path, "PNG");
}

// A sheet of 210 by 148 mm. Only kinds 1 and 2 use the seed, and an unknown kind gives the blank
// page.
QImage nonForm(int kind, double dpi, unsigned seed)
{
    std::mt19937 random(seed);
    const double perMm = dpi / 25.4;
    QImage image(int(210 * perMm), int(148 * perMm), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    switch (kind) {
    case 0:
        break;
    case 1: {
        QFont font;
        font.setPixelSize(int(3.5 * perMm));
        p.setFont(font);
        p.setPen(Qt::black);
        // Baselines run from 15 to 135 mm, so the 25 lines stay on the sheet. A word is one random
        // letter repeated 2 to 9 times.
        for (int line = 0; line < 25; ++line) {
            QString text;
            for (int w = 0; w < 14; ++w)
                text += QString(int(2 + random() % 8), QChar(u'a' + char16_t(random() % 26))) + QLatin1Char(' ');
            p.drawText(QPointF(15 * perMm, (15 + line * 5) * perMm), text);
        }
        break;
    }
    case 2:
        for (int k = 0; k < 300; ++k) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(int(random() % 256), int(random() % 256), int(random() % 256)));
            const double x = uniform(random, 0, image.width());
            const double y = uniform(random, 0, image.height());
            const double r = uniform(random, 5, 40) * perMm;
            p.drawEllipse(QPointF(x, y), r, r * uniform(random, 0.3, 1.5));
        }
        // Texture over it: leaves, gravel, cloth.
        for (int k = 0; k < 20000; ++k) {
            p.setPen(QPen(QColor(int(random() % 256), int(random() % 256), int(random() % 256)), 1 + random() % 3));
            const QPointF at(uniform(random, 0, image.width()), uniform(random, 0, image.height()));
            p.drawLine(at, at + QPointF(uniform(random, -1, 1) * perMm, uniform(random, -1, 1) * perMm));
        }
        break;
    case 3: {
        p.setPen(QPen(Qt::black, std::max(1.0, 0.2 * perMm)));
        const double xs[] = {20, 60, 75, 150};
        for (double y = 20; y <= 100; y += 10)
            p.drawLine(QPointF(20 * perMm, y * perMm), QPointF(150 * perMm, y * perMm));
        for (double x : xs)
            p.drawLine(QPointF(x * perMm, 20 * perMm), QPointF(x * perMm, 100 * perMm));
        break;
    }
    default:
        break;
    }
    p.end();
    QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    // The resolution goes into the file, so that a scanner given no dpi judges the picture by its
    // content.
    const int dpm = qRound(dpi / 0.0254);
    gray.setDotsPerMeterX(dpm);
    gray.setDotsPerMeterY(dpm);
    return gray;
}

} // namespace ScanCorpus
