// Records what the renderer draws for one voucher page, for the floor of the batch figures (see
// batchprimitives.h):
//
//   bench_batch census STORE SCHEME VOUCHER.json OUT
//
// loads SCHEME ("" for the default one) from the profile store as ordwen-host does in a CHS session,
// draws the voucher's first page on a recording device of 1,200 dpi (the resolution ordwen-host renders
// PDF at) and writes the primitives to OUT.

#include "batchprimitives.h"

#include "host/hostutility.h"
#include "hostenv/defaulthostutility.h"
#include "hostenv/hostenvironment.h"
#include "hostenv/userprofile.h"
#include "platform/classregistry.h"
#include "platform/widgets/application.h"
#include "render/voucherrenderer.h"
#include "settings/voucherpage.h"

#include <QFile>
#include <QGuiApplication>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>

#include <cstdio>

namespace {

using namespace Ordwen;
using OrdwenBench::PageRecord;
using OrdwenBench::Primitive;

// A paint engine that stores what it is told to draw. QPainter passes state changes to updateState
// and geometry to the draw calls; each draw call appends one Primitive holding the state of that
// moment. Geometry is kept in device coordinates, so a replay needs no transform of its own.
class Recorder : public QPaintEngine
{
public:
    // Claiming all features keeps QPainter from emulating any, so geometry arrives untransformed
    // and the draw calls have to map it themselves.
    Recorder() : QPaintEngine(AllFeatures) { }
    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    Type type() const override { return User; }
    void updateState(const QPaintEngineState &changed) override
    {
        // The flags name what changed since the last call; the members keep the earlier value of
        // everything else.
        if (changed.state() & DirtyTransform)
            m_transform = changed.transform();
        if (changed.state() & DirtyPen)
            m_pen = changed.pen();
        if (changed.state() & DirtyBrush)
            m_brush = changed.brush();
        if (changed.state() & DirtyFont)
            m_font = changed.font();
    }
    void drawRects(const QRectF *rects, int count) override
    {
        // mapRect returns an axis-aligned rectangle, which is exact for translation and scaling.
        for (int k = 0; k < count; ++k)
            add(Primitive::Rect).rect = m_transform.mapRect(rects[k]);
    }
    void drawRects(const QRect *rects, int count) override
    {
        for (int k = 0; k < count; ++k)
            add(Primitive::Rect).rect = m_transform.mapRect(QRectF(rects[k]));
    }
    void drawLines(const QLineF *lines, int count) override
    {
        for (int k = 0; k < count; ++k)
            add(Primitive::Line).line = m_transform.map(lines[k]);
    }
    void drawLines(const QLine *lines, int count) override
    {
        for (int k = 0; k < count; ++k)
            add(Primitive::Line).line = m_transform.map(QLineF(lines[k]));
    }
    void drawPath(const QPainterPath &path) override { add(Primitive::Path).path = m_transform.map(path); }
    void drawPolygon(const QPointF *points, int count, PolygonDrawMode) override
    {
        // Polygons are stored as closed paths, so Primitive needs no kind for them. The points go
        // in unmapped because drawPath applies the transform; mapping here too would apply it
        // twice.
        QPainterPath path;
        path.addPolygon(QPolygonF(QList<QPointF>(points, points + count)));
        path.closeSubpath();
        drawPath(path);
    }
    void drawTextItem(const QPointF &position, const QTextItem &item) override
    {
        // add has already copied the painter's font; the font of the item itself replaces it, as
        // that is the one this text was shaped with.
        Primitive &p = add(Primitive::Text);
        p.position = m_transform.map(position);
        p.text = item.text();
        p.font = item.font();
    }
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override { }

    // Kept in drawing order, which the replay must follow for later shapes to cover earlier ones.
    QList<Primitive> primitives;

private:
    // Appends a primitive with the current pen, brush and font and returns it for the caller to
    // fill in its geometry. The reference points into the list, so it holds only until the next
    // append.
    Primitive &add(Primitive::Kind kind)
    {
        Primitive p;
        p.kind = kind;
        p.pen = m_pen;
        p.brush = m_brush;
        p.font = m_font;
        primitives.append(p);
        return primitives.last();
    }
    QTransform m_transform;
    QPen m_pen;
    QBrush m_brush;
    QFont m_font;
};

// A paint device without pixels: it answers questions about size and resolution and hands out the
// recorder as its engine.
class RecordingDevice : public QPaintDevice
{
public:
    RecordingDevice(QSize pixels, int dpi) : m_pixels(pixels), m_dpi(dpi) { }
    ~RecordingDevice() override = default;
    QPaintEngine *paintEngine() const override { return &m_engine; }
    Recorder &recorder() { return m_engine; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return m_pixels.width();
        case PdmHeight:
            return m_pixels.height();
        case PdmWidthMM:
            // Pixels to millimetres through the inch: 9921 pixels at 1200 dpi give 209.99, rounded
            // to 210.
            return qRound(m_pixels.width() * 25.4 / m_dpi);
        case PdmHeightMM:
            return qRound(m_pixels.height() * 25.4 / m_dpi);
        case PdmNumColors:
            return INT_MAX;
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            // Logical and physical resolution agree, so a font size in points scales with the
            // device: 10 pt is 10 / 72 * 1200, about 167 pixels.
            return m_dpi;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(QPaintDevice::devicePixelRatioFScale());
        }
        return 0;
    }

private:
    QSize m_pixels;
    int m_dpi;
    // Mutable because paintEngine() is const but must return a pointer through which QPainter
    // changes the engine.
    mutable Recorder m_engine;
};

int failed(const QString &why)
{
    std::fprintf(stderr, "bench_batch: %s\n", qPrintable(why));
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    // Must come before the application object exists, since Qt picks its platform plugin then. A
    // value set by the caller wins.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    if (args.size() != 6 || args[1] != QLatin1String("census")) {
        std::fprintf(stderr, "usage: bench_batch census STORE SCHEME VOUCHER.json OUT\n");
        return 2;
    }
    ensureGuiApplication();
    ClassRegistry::setGlobalObject(HostUtility::globalName(), HostEnv::DefaultHostUtility::create());
    HostEnv::registerHostComponents();
    registerComponentClasses();
    HostEnv::setProfileStorePath(args[2]);
    HostEnv::setSessionProperties(QStringLiteral("Language=CHS;UserID=0;"));
    HostEnv::setCurrentUserId(0);

    QFile voucherFile(args[4]);
    if (!voucherFile.open(QIODevice::ReadOnly))
        return failed(voucherFile.errorString());
    const Render::VoucherParseResult voucher = Render::parseVoucher(voucherFile.readAll());
    if (!voucher)
        return failed(voucher.error.toString());

    PageRecord record;
    {
        ComPtr<VoucherPage> page = VoucherPage::create();
        if (!page->getSetting(args[3]))
            return failed(QStringLiteral("no scheme \"%1\" in %2").arg(args[3], args[2]));
        const Render::VoucherRenderer renderer(*page);
        record.pageHimetric = renderer.layout().pageSize();
        // The page size is in hundredths of a millimetre, 2540 to the inch: a width of 21000 at
        // 1200 dpi becomes 9921 pixels.
        const QSize pixels(qRound(record.pageHimetric.width() * record.dpi / 2540.0),
            qRound(record.pageHimetric.height() * record.dpi / 2540.0));
        RecordingDevice device(pixels, record.dpi);
        QPainter painter(&device);
        renderer.drawPage(painter, *voucher.voucher, 0, record.dpi);
        // Ends painting while the device and its engine still exist; the list is then copied out
        // because both go at the end of this block.
        painter.end();
        record.primitives = device.recorder().primitives;
    }
    // Done after the block, so the page and renderer are already released when the global object
    // goes.
    ClassRegistry::setGlobalObject(HostUtility::globalName(), nullptr);

    QFile out(args[5]);
    if (!out.open(QIODevice::WriteOnly))
        return failed(out.errorString());
    // No stream version is set here or in the reader, so both sides rely on the default of the Qt
    // they are built with.
    QDataStream stream(&out);
    stream << record;
    std::fprintf(stderr, "bench_batch: %lld primitives\n", qint64(record.primitives.size()));
    return 0;
}
