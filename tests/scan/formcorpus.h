#pragma once

// Blank voucher forms drawn by the renderer from random layouts, then scanned in imitation: turned,
// blurred, noised, JPEG-compressed, on a darker scanner lid or cut inside the paper. The true layout of
// each is known. The scan tests and the scan benchmark share it.

#include <QImage>
#include <QString>

#include <array>
#include <random>

namespace Ordwen {
class VoucherPage;
}

namespace ScanCorpus {

struct FormCase
{
    int detailMode = 0; // 0 to 3
    int lines = 6;
    std::array<double, 7> widthsMm {};
    double headerMm = 10;
    double entryMm = 8;
    double totalMm = 8;
    std::array<double, 4> marginsMm {}; // top, bottom, left, right
    double dpi = 300;
    double rotationDegrees = 0;
    double blurSigma = 0; // pixels
    double noiseSigma = 0; // grey levels
    int jpegQuality = 0; // 0: PNG
    bool paperEdge = true;
    bool perspective = false;
    unsigned seed = 0;
    /// A fault of the printed form: the line under entry row N (1 to lines - 1) left out; 0 for none.
    int missingRowLine = 0;

    QString describe() const;
};

/// A random case: every detail mode, 1 to 12 entry rows, widths 5 to 80 mm, at `dpi`.
FormCase randomCase(std::mt19937 &random, double dpi);

/// The layout of the case, written into `page` over the sample layout (whose captions, titles, fonts
/// and colours it keeps).
void applyCase(const FormCase &c, Ordwen::VoucherPage &page);

/// The scan of the case's blank form, with its resolution in the file.
QImage scanOf(const FormCase &c);

/// Writes the scan to `path` (PNG or JPEG after the case); false when it cannot.
bool writeScan(const FormCase &c, const QString &path);

/// A picture that is no voucher form: 0 a blank page, 1 a page of text, 2 a photograph-like picture
/// (smooth shapes and texture), 3 a single table of uneven lines.
QImage nonForm(int kind, double dpi, unsigned seed);

} // namespace ScanCorpus
