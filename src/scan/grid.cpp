// Finding the grid's rule lines in the straightened picture: an adaptive threshold, morphological
// openings that keep only long horizontal and vertical runs, then the full-width rows and the column
// lines that cross the header band, each with its centre to a fraction of a pixel.

#include "scan/scan_p.h"
#include "scan/scantexts.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace Ordwen::Scan::Detail {

namespace {

struct Band
{
    int lo = 0; // first and last pixel row (or column) of the run of line pixels
    int hi = 0;
    int from = 0;
    int to = 0;
    double coverage = 0;
};

// Runs of consecutive indexes whose count reaches `threshold`, one pixel gaps bridged.
std::vector<std::pair<int, int>> runsOver(const std::vector<int> &counts, double threshold)
{
    std::vector<std::pair<int, int>> runs;
    int start = -1;
    int last = -2;
    for (int i = 0; i < int(counts.size()); ++i) {
        if (counts[size_t(i)] < threshold)
            continue;
        if (start >= 0 && i <= last + 2) {
            last = i;
            continue;
        }
        if (start >= 0)
            runs.emplace_back(start, last);
        start = last = i;
    }
    if (start >= 0)
        runs.emplace_back(start, last);
    return runs;
}

std::vector<int> sums(const cv::Mat &mask, int dim)
{
    cv::Mat reduced;
    cv::reduce(mask, reduced, dim, cv::REDUCE_SUM, CV_32S);
    std::vector<int> out(size_t(reduced.total()));
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = reduced.at<int>(int(i)) / 255;
    return out;
}

// The darkness-weighted centre of a line across it, over `window` (rows for a horizontal line,
// columns for a vertical one) and `span` along it, in continuous coordinates.
double centreOf(const cv::Mat &gray, bool horizontal, int lo, int hi, int from, int to)
{
    lo = std::max(0, lo);
    hi = std::min(horizontal ? gray.rows - 1 : gray.cols - 1, hi);
    from = std::max(0, from);
    to = std::min(horizontal ? gray.cols - 1 : gray.rows - 1, to);
    if (hi < lo || to < from)
        return (lo + hi) / 2.0 + 0.5;
    const cv::Rect roi
        = horizontal ? cv::Rect(from, lo, to - from + 1, hi - lo + 1) : cv::Rect(lo, from, hi - lo + 1, to - from + 1);
    cv::Mat profile;
    cv::reduce(gray(roi), profile, horizontal ? 1 : 0, cv::REDUCE_AVG, CV_64F);
    std::vector<double> dark(profile.total());
    for (size_t i = 0; i < dark.size(); ++i)
        dark[i] = 255 - profile.at<double>(int(i));
    // The paper's level on either side: the higher of the two, so that a shaded band beside the line
    // (the column titles' band) does not pull the centre its way.
    const size_t n = dark.size();
    const double floor = n < 4 ? *std::min_element(dark.begin(), dark.end())
                               : std::max((dark[0] + dark[1]) / 2, (dark[n - 1] + dark[n - 2]) / 2);
    double sum = 0;
    double weighted = 0;
    for (size_t i = 0; i < dark.size(); ++i) {
        const double d = std::max(0.0, dark[i] - floor);
        sum += d;
        weighted += d * double(i);
    }
    if (sum <= 0)
        return (lo + hi) / 2.0 + 0.5;
    return lo + weighted / sum + 0.5;
}

// The steps of finding the grid, over one set of masks.
class GridFinder
{
public:
    GridFinder(const cv::Mat &picture, double dpi)
        : gray(picture), perMm(dpi / 25.4), slack(1.5 * perMm), window(std::max(2, int(std::round(0.35 * perMm))))
    {
    }

    // The ink (an adaptive threshold) and its long horizontal and vertical runs; false for a blank picture.
    bool binarise(double dpi)
    {
        cv::Mat smooth = gray;
        if (dpi >= 250)
            cv::GaussianBlur(gray, smooth, cv::Size(3, 3), 0);
        const int block = 2 * int(std::round(1.5 * perMm)) + 1;
        cv::adaptiveThreshold(
            smooth, bin, 255, cv::ADAPTIVE_THRESH_MEAN_C, cv::THRESH_BINARY_INV, std::max(block, 11), 12);
        if (double(cv::countNonZero(bin)) / double(bin.total()) < 0.0003) {
            out.error = text(Texts::Blank);
            return false;
        }
        const int length = std::max(15, int(std::round(4 * perMm)));
        cv::morphologyEx(bin, hmask, cv::MORPH_OPEN, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(length, 1)));
        cv::morphologyEx(bin, vmask, cv::MORPH_OPEN, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(1, length)));
        return true;
    }

    // The grid's rows: horizontal lines where long runs add up to a good part of the longest, those that
    // share both ends with most others.
    bool rows()
    {
        const std::vector<int> rowCounts = sums(hmask, 1);
        const int longest = *std::max_element(rowCounts.begin(), rowCounts.end());
        if (longest < 15 * perMm) {
            out.error = text(Texts::NoLines);
            return false;
        }
        std::vector<Band> bands;
        for (const auto &[lo, hi] : runsOver(rowCounts, std::max(0.3 * longest, 10 * perMm))) {
            const std::vector<int> along = sums(hmask.rowRange(lo, hi + 1), 0);
            Band b {lo, hi, -1, -1, 0};
            int covered = 0;
            for (int x = 0; x < int(along.size()); ++x) {
                if (along[size_t(x)] == 0)
                    continue;
                if (b.from < 0)
                    b.from = x;
                b.to = x;
                ++covered;
            }
            if (b.from < 0)
                continue;
            b.coverage = double(covered) / double(b.to - b.from + 1);
            bands.push_back(b);
        }
        auto sameEnds = [&](const Band &a, const Band &b) {
            return std::abs(a.from - b.from) <= slack && std::abs(a.to - b.to) <= slack;
        };
        const Band *frame = nullptr;
        int frameCount = 0;
        for (const Band &b : bands) {
            const int n = int(std::count_if(bands.begin(), bands.end(), [&](const Band &o) { return sameEnds(b, o); }));
            if (n > frameCount || (n == frameCount && frame && b.to - b.from > frame->to - frame->from)) {
                frame = &b;
                frameCount = n;
            }
        }
        if (!frame || frameCount < 4) {
            out.error = text(Texts::FewRows).arg(frameCount);
            return false;
        }
        extent = *frame;
        for (const Band &b : bands) {
            if (!sameEnds(extent, b))
                continue;
            RuleLine line;
            line.from = b.from;
            line.to = b.to;
            line.coverage = b.coverage;
            line.centre = centreOf(gray, true, b.lo - window, b.hi + window, extent.from, extent.to);
            out.rows.push_back(line);
        }
        return true;
    }

    // Column lines: long vertical runs across the header band, between the grid's first two rows. The
    // digit separators of the amount columns start lower, at the middle of that band or below it.
    bool columns()
    {
        const int bandTop = int(std::ceil(out.rows[0].centre + 0.6 * perMm));
        const int bandBottom = int(std::floor(out.rows[1].centre - 0.6 * perMm));
        if (bandBottom - bandTop < 3) {
            out.error = text(Texts::LowFirstRow);
            return false;
        }
        const int left = std::max(0, int(extent.from - slack));
        const int right = std::min(gray.cols - 1, int(extent.to + slack));
        const std::vector<int> colCounts
            = sums(vmask(cv::Rect(left, bandTop, right - left + 1, bandBottom - bandTop)), 0);
        entriesTop = int(std::round(out.rows[0].centre));
        const int entriesBottom = int(std::round(out.rows[out.rows.size() - 2].centre));
        for (const auto &[lo, hi] : runsOver(colCounts, 0.75 * (bandBottom - bandTop))) {
            RuleLine line;
            const int x0 = left + lo;
            const int x1 = left + hi;
            line.from = entriesTop;
            line.to = entriesBottom;
            line.centre = centreOf(gray, false, x0 - window, x1 + window, entriesTop, entriesBottom);
            const std::vector<int> along
                = sums(vmask(cv::Rect(x0, entriesTop, x1 - x0 + 1, entriesBottom - entriesTop + 1)), 1);
            line.coverage
                = double(std::count_if(along.begin(), along.end(), [](int c) { return c > 0; })) / double(along.size());
            const bool total = crossesTotalRow(x0, x1);
            if (total)
                line.to = int(std::round(out.rows.back().centre));
            out.columns.push_back(line);
            out.inTotalRow.push_back(total);
        }
        if (out.columns.size() < 2 || std::abs(out.columns.front().centre - extent.from) > slack
            || std::abs(out.columns.back().centre - extent.to) > slack) {
            out.error = text(Texts::NoFrame);
            return false;
        }
        return true;
    }

    // Rules and a little text, not a picture's texture: the grid's inside is mostly paper.
    bool mostlyPaper()
    {
        const cv::Rect inside(extent.from, entriesTop, extent.to - extent.from + 1,
            int(std::round(out.rows.back().centre)) - entriesTop + 1);
        cv::Mat rest;
        cv::bitwise_or(hmask(inside), vmask(inside), rest);
        cv::bitwise_not(rest, rest);
        cv::bitwise_and(rest, bin(inside), rest);
        if (double(cv::countNonZero(rest)) / double(inside.area()) > 0.25) {
            out.error = text(Texts::Inked);
            out.rows.clear();
            out.columns.clear();
            return false;
        }
        return true;
    }

    GridLines out;

private:
    // Whether the vertical line at x0 to x1 also runs through most of the total row.
    bool crossesTotalRow(int x0, int x1) const
    {
        const int top = int(std::ceil(out.rows[out.rows.size() - 2].centre + 0.6 * perMm));
        const int bottom = int(std::floor(out.rows.back().centre - 0.6 * perMm));
        if (bottom <= top)
            return false;
        const int a = std::max(0, x0 - 1);
        const int b = std::min(gray.cols - 1, x1 + 1);
        const std::vector<int> inTotal = sums(vmask(cv::Rect(a, top, b - a + 1, bottom - top)), 1);
        const auto crossed = std::count_if(inTotal.begin(), inTotal.end(), [](int c) { return c > 0; });
        return double(crossed) >= 0.6 * double(inTotal.size());
    }

    const cv::Mat &gray;
    const double perMm;
    const double slack; ///< how far the ends of one grid's lines may differ
    const int window; ///< pixels beside a line's run that its centre is measured over
    cv::Mat bin;
    cv::Mat hmask;
    cv::Mat vmask;
    Band extent; ///< the grid's rows' common run
    int entriesTop = 0;
};

} // namespace

GridLines findGrid(const cv::Mat &gray, double dpi)
{
    GridFinder finder(gray, dpi);
    if (finder.binarise(dpi) && finder.rows() && finder.columns())
        finder.mostlyPaper();
    return finder.out;
}

} // namespace Ordwen::Scan::Detail
