// Reading the picture and straightening it: the paper's edge rectified when it is seen, then the
// remaining skew measured on the rule lines and turned away.

#include "scan/scan_p.h"
#include "scan/scantexts.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace Ordwen::Scan::Detail {

namespace {

constexpr double MinimumDpi = 100;
constexpr double MaximumDpi = 1200;
/// A side longer than this is no scan of one form (a metre and a half at 1200 dpi).
constexpr int MaximumSide = 40000;
constexpr qint64 MaximumPixels = 200'000'000;
constexpr double Pi = 3.14159265358979323846;

bool isPdf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(5) == "%PDF-";
}

// Bilinear grey value at continuous coordinates (pixel centres at +0.5); the nearest edge outside.
double sample(const cv::Mat &gray, double x, double y)
{
    x = std::clamp(x - 0.5, 0.0, double(gray.cols - 1));
    y = std::clamp(y - 0.5, 0.0, double(gray.rows - 1));
    const int x0 = std::min(int(x), gray.cols - 2 < 0 ? 0 : gray.cols - 2);
    const int y0 = std::min(int(y), gray.rows - 2 < 0 ? 0 : gray.rows - 2);
    const int x1 = std::min(x0 + 1, gray.cols - 1);
    const int y1 = std::min(y0 + 1, gray.rows - 1);
    const double fx = x - x0;
    const double fy = y - y0;
    const double top = gray.at<uchar>(y0, x0) * (1 - fx) + gray.at<uchar>(y0, x1) * fx;
    const double bottom = gray.at<uchar>(y1, x0) * (1 - fx) + gray.at<uchar>(y1, x1) * fx;
    return top * (1 - fy) + bottom * fy;
}

// Where the grey profile from `a` to `b` (outside to inside) crosses half-way between its two ends,
// as a fraction along it; -1 when it does not.
double halfCrossing(const std::vector<double> &profile)
{
    if (profile.size() < 4)
        return -1;
    const size_t n = profile.size();
    const double outside = (profile[0] + profile[1]) / 2;
    const double inside = (profile[n - 1] + profile[n - 2]) / 2;
    if (inside - outside < 20)
        return -1;
    const double level = (outside + inside) / 2;
    for (size_t i = 1; i < n; ++i) {
        if (profile[i - 1] < level && profile[i] >= level) {
            const double f = (level - profile[i - 1]) / (profile[i] - profile[i - 1]);
            return (double(i - 1) + f) / double(n - 1);
        }
    }
    return -1;
}

struct Quad
{
    cv::Point2d p[4]; // top-left, top-right, bottom-right, bottom-left
};

// The paper as a quadrilateral brighter than what lies around it, on a reduced copy; nothing when the
// paper fills the picture or no clear quadrilateral stands out.
std::optional<Quad> coarsePaper(const cv::Mat &gray, double &scale)
{
    scale = std::min(1.0, 1000.0 / std::max(gray.cols, gray.rows));
    cv::Mat small;
    cv::resize(gray, small, cv::Size(), scale, scale, cv::INTER_AREA);
    cv::Mat bright;
    cv::threshold(small, bright, 0, 255, cv::THRESH_BINARY | cv::THRESH_OTSU);
    // The ink on the paper (rules, text) becomes paper.
    cv::morphologyEx(bright, bright, cv::MORPH_CLOSE, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(9, 9)));
    std::vector<std::vector<cv::Point>> contours;
    cv::findContours(bright, contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_SIMPLE);
    if (contours.empty())
        return std::nullopt;
    const auto largest = std::max_element(contours.begin(), contours.end(),
        [](const auto &a, const auto &b) { return cv::contourArea(a) < cv::contourArea(b); });
    std::vector<cv::Point> poly;
    cv::approxPolyDP(*largest, poly, 0.02 * cv::arcLength(*largest, true), true);
    const double area = cv::contourArea(poly);
    const double total = double(small.cols) * small.rows;
    if (poly.size() != 4 || !cv::isContourConvex(poly) || area < 0.2 * total || area > 0.98 * total)
        return std::nullopt;
    for (const cv::Point &p : poly) {
        if (p.x < 2 || p.y < 2 || p.x > small.cols - 3 || p.y > small.rows - 3)
            return std::nullopt; // the paper runs out of the picture: its edge is not seen whole
    }
    cv::Mat inside = cv::Mat::zeros(small.size(), CV_8U);
    cv::fillConvexPoly(inside, poly, cv::Scalar(255));
    cv::Mat outside;
    cv::bitwise_not(inside, outside);
    if (cv::mean(small, inside)[0] - cv::mean(small, outside)[0] < 30)
        return std::nullopt;
    Quad q;
    std::vector<cv::Point2d> pts;
    pts.reserve(poly.size());
    for (const cv::Point &p : poly)
        pts.emplace_back((p.x + 0.5) / scale, (p.y + 0.5) / scale);
    auto by = [&](auto key, bool smallest) {
        return *std::min_element(pts.begin(), pts.end(),
            [&](const cv::Point2d &a, const cv::Point2d &b) { return smallest ? key(a) < key(b) : key(a) > key(b); });
    };
    q.p[0] = by([](const cv::Point2d &p) { return p.x + p.y; }, true);
    q.p[2] = by([](const cv::Point2d &p) { return p.x + p.y; }, false);
    q.p[1] = by([](const cv::Point2d &p) { return p.y - p.x; }, true);
    q.p[3] = by([](const cv::Point2d &p) { return p.y - p.x; }, false);
    return q;
}

// Each side of the coarse quadrilateral fitted to the paper's edge at full resolution, the corners
// where the fitted sides meet.
Quad refinePaper(const cv::Mat &gray, const Quad &coarse, double scale)
{
    const double reach = 2.5 / scale + 3; // the coarse corners are within a few reduced pixels
    cv::Point2d centre(0, 0);
    for (const cv::Point2d &p : coarse.p)
        centre += p * 0.25;
    cv::Vec4f fitted[4];
    bool ok[4] = {};
    for (int side = 0; side < 4; ++side) {
        const cv::Point2d a = coarse.p[side];
        const cv::Point2d b = coarse.p[(side + 1) % 4];
        const cv::Point2d along = (b - a) / cv::norm(b - a);
        cv::Point2d normal(-along.y, along.x);
        if ((centre - a).dot(normal) < 0)
            normal = -normal; // inwards
        std::vector<cv::Point2f> edge;
        constexpr int Samples = 60;
        const int steps = int(std::ceil(reach * 2 * 4));
        for (int k = 0; k < Samples; ++k) {
            const double t = 0.15 + 0.7 * k / (Samples - 1); // away from the corners
            const cv::Point2d base = a + (b - a) * t;
            std::vector<double> profile;
            for (int s = 0; s <= steps; ++s) {
                const cv::Point2d p = base + normal * (-reach + s * 0.25);
                profile.push_back(sample(gray, p.x, p.y));
            }
            const double f = halfCrossing(profile);
            if (f >= 0) {
                const cv::Point2d p = base + normal * (-reach + f * steps * 0.25);
                edge.emplace_back(float(p.x), float(p.y));
            }
        }
        if (edge.size() >= Samples / 2) {
            cv::fitLine(edge, fitted[side], cv::DIST_HUBER, 0, 0.01, 0.01);
            ok[side] = true;
        }
    }
    Quad q = coarse;
    for (int corner = 0; corner < 4; ++corner) {
        const int s1 = (corner + 3) % 4; // the side ending at this corner
        const int s2 = corner; // the side starting at it
        if (!ok[s1] || !ok[s2])
            continue;
        const cv::Vec4f &l1 = fitted[s1];
        const cv::Vec4f &l2 = fitted[s2];
        const double det = l1[0] * -l2[1] - l1[1] * -l2[0];
        if (std::abs(det) < 1e-6)
            continue;
        const double dx = l2[2] - l1[2];
        const double dy = l2[3] - l1[3];
        const double t = (dx * -l2[1] - dy * -l2[0]) / det;
        q.p[corner] = cv::Point2d(l1[2] + t * l1[0], l1[3] + t * l1[1]);
    }
    return q;
}

// The skew of the horizontal rule lines in degrees (positive: they fall to the right), measured as
// the angle that gathers their pixels into the fewest rows.
double measureSkew(const cv::Mat &gray, double dpi)
{
    const double perMm = dpi / 25.4;
    cv::Mat work = gray;
    double factor = 1;
    if (dpi > 320) {
        factor = 300 / dpi;
        cv::resize(gray, work, cv::Size(), factor, factor, cv::INTER_AREA);
    }
    const double workPerMm = perMm * factor;
    cv::Mat bin;
    const int block = 2 * int(std::round(1.5 * workPerMm)) + 1;
    cv::adaptiveThreshold(work, bin, 255, cv::ADAPTIVE_THRESH_MEAN_C, cv::THRESH_BINARY_INV, std::max(block, 11), 15);
    const int length = std::max(9, int(std::round(2 * workPerMm)));
    cv::morphologyEx(bin, bin, cv::MORPH_OPEN, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(length, 1)));
    std::vector<cv::Point> points;
    cv::findNonZero(bin, points);
    if (points.size() < 200)
        return 0;
    if (points.size() > 150000) {
        std::vector<cv::Point> fewer;
        const size_t step = points.size() / 150000 + 1;
        for (size_t i = 0; i < points.size(); i += step)
            fewer.push_back(points[i]);
        points.swap(fewer);
    }
    const int rows = work.rows;
    const int cols = work.cols;
    std::vector<int> histogram;
    auto score = [&](double degrees) {
        const double slope = std::tan(degrees * Pi / 180);
        const int offset = int(std::ceil(std::abs(slope) * cols)) + 1;
        histogram.assign(size_t(rows) + 2 * size_t(offset) + 2, 0);
        for (const cv::Point &p : points)
            ++histogram[size_t(std::lround(p.y - p.x * slope) + offset)];
        double s = 0;
        for (int h : histogram)
            s += double(h) * h;
        return s;
    };
    double best = 0;
    double bestScore = -1;
    for (double a = -3.5; a <= 3.5 + 1e-9; a += 0.1) {
        const double s = score(a);
        if (s > bestScore) {
            bestScore = s;
            best = a;
        }
    }
    const double centre = best;
    for (double a = centre - 0.1; a <= centre + 0.1 + 1e-9; a += 0.01) {
        const double s = score(a);
        if (s > bestScore) {
            bestScore = s;
            best = a;
        }
    }
    return best;
}

// The paper's four edges in the straightened picture, each from a profile across it near where the
// rectification put it.
void measurePaper(const cv::Mat &gray, double dpi, Straightened &out)
{
    const double reach = std::max(6.0, 1.2 * dpi / 25.4);
    auto edge = [&](bool horizontal, double expected, double from, double to, bool outsideFirst) {
        // `horizontal`: an edge along x at y = expected; else along y at x = expected.
        const int steps = int(std::ceil(reach * 2 * 2));
        std::vector<double> profile(size_t(steps + 1), 0);
        constexpr int Samples = 80;
        for (int k = 0; k < Samples; ++k) {
            const double along = from + (to - from) * (k + 0.5) / Samples;
            for (int s = 0; s <= steps; ++s) {
                const double across = expected + (outsideFirst ? -reach + s * 0.5 : reach - s * 0.5);
                profile[size_t(s)] += horizontal ? sample(gray, along, across) : sample(gray, across, along);
            }
        }
        const double f = halfCrossing(profile);
        if (f < 0)
            return expected;
        const double d = f * steps * 0.5;
        return outsideFirst ? expected - reach + d : expected + reach - d;
    };
    const double w = out.paperRight - out.paperLeft;
    const double h = out.paperBottom - out.paperTop;
    const double top = edge(true, out.paperTop, out.paperLeft + w * 0.2, out.paperRight - w * 0.2, true);
    const double bottom = edge(true, out.paperBottom, out.paperLeft + w * 0.2, out.paperRight - w * 0.2, false);
    const double left = edge(false, out.paperLeft, out.paperTop + h * 0.2, out.paperBottom - h * 0.2, true);
    const double right = edge(false, out.paperRight, out.paperTop + h * 0.2, out.paperBottom - h * 0.2, false);
    out.paperTop = top;
    out.paperBottom = bottom;
    out.paperLeft = left;
    out.paperRight = right;
}

} // namespace

LoadedPicture loadPicture(const ScanRequest &request)
{
    LoadedPicture out;
    const QFileInfo info(request.path);
    if (!info.isFile()) {
        out.error = text(Texts::NoSuchFile).arg(request.path);
        return out;
    }
    if (request.dpi != 0 && !(request.dpi >= MinimumDpi && request.dpi <= MaximumDpi)) {
        out.error = text(Texts::DpiRange).arg(request.dpi).arg(MinimumDpi).arg(MaximumDpi);
        return out;
    }
    QString picture = request.path;
    QTemporaryDir folder;
    double dpi = request.dpi;
    if (isPdf(request.path)) {
        if (dpi == 0)
            dpi = 300;
        if (!folder.isValid()) {
            out.error = text(Texts::NoTempFolder).arg(folder.errorString());
            return out;
        }
        QProcess pdftoppm;
        pdftoppm.start(QStringLiteral("pdftoppm"),
            {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"), QStringLiteral("1"),
                QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-gray"), QStringLiteral("-png"),
                QStringLiteral("-singlefile"), request.path, folder.filePath(QStringLiteral("page"))});
        if (!pdftoppm.waitForStarted()) {
            out.error = text(Texts::NeedsPdftoppm).arg(request.path);
            return out;
        }
        pdftoppm.waitForFinished(120000);
        if (pdftoppm.exitStatus() != QProcess::NormalExit || pdftoppm.exitCode() != 0) {
            out.error = text(Texts::PdftoppmFailed)
                            .arg(request.path, QString::fromLocal8Bit(pdftoppm.readAllStandardError()).trimmed());
            return out;
        }
        picture = folder.filePath(QStringLiteral("page.png"));
        out.dpiGiven = request.dpi != 0;
        out.wholePage = true;
    }
    QImageReader reader(picture);
    const QSize size = reader.size();
    if (size.isValid()
        && (size.width() > MaximumSide || size.height() > MaximumSide
            || qint64(size.width()) * size.height() > MaximumPixels)) {
        out.error = text(Texts::TooLarge).arg(request.path).arg(size.width()).arg(size.height());
        return out;
    }
    // Qt's limit for one picture (256 MB) is below a 600-dpi A3 page in colour; the size was checked above.
    const int limit = QImageReader::allocationLimit();
    QImageReader::setAllocationLimit(std::max(limit, 1024));
    QImage image = reader.read();
    QImageReader::setAllocationLimit(limit);
    if (image.isNull()) {
        out.error = text(Texts::NotAPicture).arg(request.path, reader.errorString());
        return out;
    }
    if (dpi == 0) {
        // A file that states no resolution reads as the screen's 72 or 96 dpi: no scanner's.
        const double stated = image.dotsPerMeterX() * 0.0254;
        if (!(stated >= MinimumDpi && stated <= MaximumDpi)) {
            out.error = text(Texts::NoDpi).arg(request.path).arg(qRound(stated));
            return out;
        }
        dpi = std::abs(stated - std::round(stated)) < 0.05 ? std::round(stated) : stated;
    } else if (!isPdf(request.path)) {
        out.dpiGiven = true;
    }
    out.dpi = dpi;
    image = image.convertToFormat(QImage::Format_Grayscale8);
    out.gray.create(image.height(), image.width(), CV_8U);
    for (int y = 0; y < image.height(); ++y)
        std::copy_n(image.constScanLine(y), image.width(), out.gray.ptr<uchar>(y));
    return out;
}

Straightened straighten(const cv::Mat &gray, double dpi, bool wholePage)
{
    Straightened out;
    if (wholePage) {
        // A page rasterised from a PDF file is the paper, square and straight: its edges are the
        // picture's.
        out.gray = gray;
        out.paperEdge = true;
        out.paperRight = gray.cols;
        out.paperBottom = gray.rows;
        return out;
    }
    double scale = 1;
    cv::Mat work = gray;
    if (const std::optional<Quad> coarse = coarsePaper(gray, scale)) {
        const Quad q = refinePaper(gray, *coarse, scale);
        const double top = cv::norm(q.p[1] - q.p[0]);
        const double bottom = cv::norm(q.p[2] - q.p[3]);
        const double left = cv::norm(q.p[3] - q.p[0]);
        const double right = cv::norm(q.p[2] - q.p[1]);
        const double w = (top + bottom) / 2;
        const double h = (left + right) / 2;
        const double pad = std::max(8.0, std::round(3 * dpi / 25.4));
        const cv::Point2f from[4] = {q.p[0], q.p[1], q.p[2], q.p[3]};
        const cv::Point2f to[4] = {cv::Point2f(float(pad), float(pad)), cv::Point2f(float(pad + w), float(pad)),
            cv::Point2f(float(pad + w), float(pad + h)), cv::Point2f(float(pad), float(pad + h))};
        const cv::Mat m = cv::getPerspectiveTransform(from, to);
        cv::warpPerspective(gray, work, m, cv::Size(int(std::ceil(w + 2 * pad)), int(std::ceil(h + 2 * pad))),
            cv::INTER_LINEAR, cv::BORDER_REPLICATE);
        out.paperEdge = true;
        out.perspective = std::abs(top - bottom) > 0.005 * w || std::abs(left - right) > 0.005 * h;
        out.skewDegrees = std::atan2(q.p[1].y - q.p[0].y, q.p[1].x - q.p[0].x) * 180 / Pi;
        out.paperLeft = pad;
        out.paperTop = pad;
        out.paperRight = pad + w;
        out.paperBottom = pad + h;
    }
    const double skew = measureSkew(work, dpi);
    if (std::abs(skew) >= 0.01) {
        const cv::Point2f centre(float(work.cols / 2.0), float(work.rows / 2.0));
        const cv::Mat rotation = cv::getRotationMatrix2D(centre, skew, 1.0);
        cv::Mat turned;
        cv::warpAffine(work, turned, rotation, work.size(), cv::INTER_LINEAR, cv::BORDER_REPLICATE);
        work = turned;
        if (out.paperEdge) {
            // The paper turns with the picture; its corners move by less than the edges' search reach.
            out.skewDegrees += skew;
        } else {
            out.skewDegrees = skew;
        }
    }
    out.gray = work;
    if (out.paperEdge)
        measurePaper(out.gray, dpi, out);
    return out;
}

} // namespace Ordwen::Scan::Detail
