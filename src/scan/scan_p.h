#pragma once

// The steps of the analysis, between the picture work (OpenCV) and the mapping onto layout members.

#include "scan/layoutscan.h"

#include <opencv2/core.hpp>

#include <vector>

namespace Ordwen::Scan::Detail {

/// The rule width the layouts are drawn with (the renderer's grid lines), in millimetres. A line's
/// centre is found in the picture; the grid's outer frame extends half of this beyond it.
inline constexpr double RuleWidthMm = 0.2;

struct LoadedPicture
{
    cv::Mat gray;
    double dpi = 0;
    bool dpiGiven = false;
    /// A page of a PDF file: the picture is the paper, edge to edge.
    bool wholePage = false;
    QString error;
};

/// Reads the picture (a PDF page through pdftoppm) as 8-bit grey, with its resolution.
LoadedPicture loadPicture(const ScanRequest &request);

struct Straightened
{
    cv::Mat gray;
    double skewDegrees = 0;
    bool paperEdge = false;
    bool perspective = false;
    /// Pixels, continuous coordinates (a pixel's centre is at +0.5).
    double paperLeft = 0, paperTop = 0, paperRight = 0, paperBottom = 0;
};

/// Rectifies the paper when its edge is seen (a quadrilateral), then turns the picture so that its
/// rule lines run straight (up to a few degrees). `wholePage`: the picture is the paper itself (a PDF
/// page), taken as it is.
Straightened straighten(const cv::Mat &gray, double dpi, bool wholePage = false);

struct RuleLine
{
    /// Continuous pixel coordinates: the line's centre across its run, and where the run lies.
    double centre = 0;
    int from = 0;
    int to = 0;
    /// The share of its expected run that the line covers, 0 to 1.
    double coverage = 0;
};

struct GridLines
{
    /// The grid's full-width rows, top down: the grid top, the header's bottom, the entry rows, the
    /// total row's top, the grid bottom.
    std::vector<RuleLine> rows;
    /// The column lines crossing the header band, left to right: the frame first and last.
    std::vector<RuleLine> columns;
    /// For each column line, whether it also crosses the total row (amount columns and the frame do).
    std::vector<bool> inTotalRow;
    QString error;
};

/// Finds the grid of rule lines in the straightened picture.
GridLines findGrid(const cv::Mat &gray, double dpi);

/// The grid mapped onto the members a scan determines (no margins yet: those need the scheme).
void mapGrid(const GridLines &grid, const Straightened &picture, double dpi, ScanResult &result);

} // namespace Ordwen::Scan::Detail
