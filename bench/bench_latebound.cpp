// Late-bound calls on an "Ordwen.VoucherPage", as a host makes them through IDispatch (by dispatch id,
// and by name: GetIDsOfNames, then Invoke), side by side with Qt's meta-object access to a QObject that
// has the same members (by property or method index, and by name), in the same run.
//
// The members: a text get (txtCaption), a length put and get through a unit conversion (TopMargin in
// centimetres: the component converts to and from its stored HIMETRIC value, and so does the QObject),
// and an indexed colour get (Color(5); on the QObject an invokable method, Qt's form of a member with an
// index).

#include "platform/dispatchtable.h"
#include "platform/widgets/application.h"
#include "settings/voucherpage.h"

#include <QMetaMethod>
#include <QMetaProperty>
#include <QObject>
#include <QStandardPaths>

#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <cstdlib>

namespace {

using namespace Ordwen;

[[noreturn]] void die(const char *why)
{
    std::fprintf(stderr, "bench_latebound: %s\n", why);
    std::exit(1);
}

} // namespace

/// The Qt counterpart of the members measured. Its properties do the same work as the component's
/// members, by calling the same code on a VoucherPage of its own, so that the figures differ only in
/// how a call reaches that code.
class QtPage final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString txtCaption READ txtCaption WRITE setTxtCaption)
    Q_PROPERTY(float TopMargin READ topMargin WRITE setTopMargin)
    Q_PROPERTY(qint32 ScaleMode READ scaleMode WRITE setScaleMode)

public:
    QString txtCaption() const { return m_page->caption(Caption::txtCaption); }
    void setTxtCaption(const QString &v) { m_page->setCaption(Caption::txtCaption, v); }
    qint32 scaleMode() const { return m_page->scaleMode(); }
    void setScaleMode(qint32 v) { m_page->setScaleMode(v); }
    float topMargin() const { return m_page->length(Length::TopMargin); }
    void setTopMargin(float v) { m_page->setLength(Length::TopMargin, v); }
    Q_INVOKABLE qint32 Color(qint32 index) const { return m_page->color(index); }
    void setColor(qint32 index, qint32 v) { m_page->setColor(index, v); }

private:
    ComPtr<VoucherPage> m_page = VoucherPage::create();
};

namespace {

constexpr qint32 ColorIndex = 5;
constexpr float MarginCm = 1.5f;

// One page for every benchmark, set up as a host leaves it: a caption, lengths in centimetres, colours.
// The QObject is set up the same way.
// The host holds its reference; calls go through the raw interface pointer, as a host's calls do.
IDispatch *page()
{
    static const ComPtr<IDispatch> p = [] {
        ComPtr<VoucherPage> v = VoucherPage::create();
        v->setCaption(Caption::txtCaption, QStringLiteral("记账凭证"));
        v->setScaleMode(ScaleModes::Centimeters);
        v->setLength(Length::TopMargin, MarginCm);
        v->setColor(ColorIndex, 0x336699);
        return v->asDispatch();
    }();
    return p.get();
}

QtPage &qtPage()
{
    static QtPage *p = [] {
        auto *q = new QtPage;
        q->setTxtCaption(QStringLiteral("记账凭证"));
        q->setScaleMode(ScaleModes::Centimeters);
        q->setTopMargin(MarginCm);
        q->setColor(ColorIndex, 0x336699);
        return q;
    }();
    return *p;
}

DispId idOf(const char16_t *name)
{
    DispId id = 0;
    if (Status::failed(page()->GetIDsOfNames(QString::fromUtf16(name), &id)))
        die("a member of VoucherPage has no dispatch id");
    return id;
}

constexpr quint16 GetFlags = InvokeFlag::PropertyGet;
constexpr quint16 PutFlags = InvokeFlag::PropertyPut;

void invokeOrDie(DispId id, quint16 flags, QList<Variant> &args, Variant *result)
{
    if (Status::failed(page()->Invoke(id, flags, args, result)))
        die("Invoke failed");
}

// --- VoucherPage by dispatch id -----------------------------------------------------------------

void ById_TextGet(benchmark::State &state)
{
    const DispId id = idOf(u"txtCaption");
    QList<Variant> args;
    Variant r;
    for (auto _ : state) {
        invokeOrDie(id, GetFlags, args, &r);
        benchmark::DoNotOptimize(r);
    }
}

void ById_LengthPut(benchmark::State &state)
{
    const DispId id = idOf(u"TopMargin");
    QList<Variant> args {Variant(MarginCm)};
    for (auto _ : state)
        invokeOrDie(id, PutFlags, args, nullptr);
}

void ById_LengthGet(benchmark::State &state)
{
    const DispId id = idOf(u"TopMargin");
    QList<Variant> args;
    Variant r;
    for (auto _ : state) {
        invokeOrDie(id, GetFlags, args, &r);
        benchmark::DoNotOptimize(r);
    }
}

void ById_ColorGet(benchmark::State &state)
{
    const DispId id = idOf(u"Color");
    QList<Variant> args {Variant(ColorIndex)};
    Variant r;
    for (auto _ : state) {
        invokeOrDie(id, GetFlags, args, &r);
        benchmark::DoNotOptimize(r);
    }
}

// --- VoucherPage by name: GetIDsOfNames, then Invoke ---------------------------------------------

void ByName_TextGet(benchmark::State &state)
{
    const QString name = QStringLiteral("txtCaption");
    QList<Variant> args;
    Variant r;
    for (auto _ : state) {
        DispId id = 0;
        page()->GetIDsOfNames(name, &id);
        invokeOrDie(id, GetFlags, args, &r);
        benchmark::DoNotOptimize(r);
    }
}

void ByName_LengthPut(benchmark::State &state)
{
    const QString name = QStringLiteral("TopMargin");
    QList<Variant> args {Variant(MarginCm)};
    for (auto _ : state) {
        DispId id = 0;
        page()->GetIDsOfNames(name, &id);
        invokeOrDie(id, PutFlags, args, nullptr);
    }
}

void ByName_LengthGet(benchmark::State &state)
{
    const QString name = QStringLiteral("TopMargin");
    QList<Variant> args;
    Variant r;
    for (auto _ : state) {
        DispId id = 0;
        page()->GetIDsOfNames(name, &id);
        invokeOrDie(id, GetFlags, args, &r);
        benchmark::DoNotOptimize(r);
    }
}

void ByName_ColorGet(benchmark::State &state)
{
    const QString name = QStringLiteral("Color");
    QList<Variant> args {Variant(ColorIndex)};
    Variant r;
    for (auto _ : state) {
        DispId id = 0;
        page()->GetIDsOfNames(name, &id);
        invokeOrDie(id, GetFlags, args, &r);
        benchmark::DoNotOptimize(r);
    }
}

// --- Qt by index --------------------------------------------------------------------------------

QMetaProperty qtProperty(const char *name)
{
    const QMetaObject *mo = qtPage().metaObject();
    const int i = mo->indexOfProperty(name);
    if (i < 0)
        die("the QObject lacks a property");
    return mo->property(i);
}

void QtIndex_TextGet(benchmark::State &state)
{
    const QMetaProperty p = qtProperty("txtCaption");
    QtPage &q = qtPage();
    for (auto _ : state) {
        QVariant v = p.read(&q);
        benchmark::DoNotOptimize(v);
    }
}

void QtIndex_LengthPut(benchmark::State &state)
{
    const QMetaProperty p = qtProperty("TopMargin");
    QtPage &q = qtPage();
    for (auto _ : state) {
        const bool ok = p.write(&q, QVariant(MarginCm));
        benchmark::DoNotOptimize(ok);
    }
}

void QtIndex_LengthGet(benchmark::State &state)
{
    const QMetaProperty p = qtProperty("TopMargin");
    QtPage &q = qtPage();
    for (auto _ : state) {
        QVariant v = p.read(&q);
        benchmark::DoNotOptimize(v);
    }
}

void QtIndex_ColorGet(benchmark::State &state)
{
    QtPage &q = qtPage();
    const QMetaObject *mo = q.metaObject();
    const int i = mo->indexOfMethod("Color(qint32)");
    if (i < 0)
        die("the QObject lacks Color(qint32)");
    const QMetaMethod m = mo->method(i);
    for (auto _ : state) {
        qint32 r = 0;
        m.invoke(&q, Qt::DirectConnection, Q_RETURN_ARG(qint32, r), Q_ARG(qint32, ColorIndex));
        benchmark::DoNotOptimize(r);
    }
}

// --- Qt by name ---------------------------------------------------------------------------------

void QtName_TextGet(benchmark::State &state)
{
    QtPage &q = qtPage();
    for (auto _ : state) {
        QVariant v = q.property("txtCaption");
        benchmark::DoNotOptimize(v);
    }
}

void QtName_LengthPut(benchmark::State &state)
{
    QtPage &q = qtPage();
    for (auto _ : state) {
        const bool ok = q.setProperty("TopMargin", QVariant(MarginCm));
        benchmark::DoNotOptimize(ok);
    }
}

void QtName_LengthGet(benchmark::State &state)
{
    QtPage &q = qtPage();
    for (auto _ : state) {
        QVariant v = q.property("TopMargin");
        benchmark::DoNotOptimize(v);
    }
}

void QtName_ColorGet(benchmark::State &state)
{
    QtPage &q = qtPage();
    for (auto _ : state) {
        qint32 r = 0;
        QMetaObject::invokeMethod(
            &q, "Color", Qt::DirectConnection, Q_RETURN_ARG(qint32, r), Q_ARG(qint32, ColorIndex));
        benchmark::DoNotOptimize(r);
    }
}

// The values both sides give must agree, or the figures would compare different work.
void checkAgreement()
{
    QList<Variant> none;
    QList<Variant> index {Variant(ColorIndex)};
    Variant text, length, colour;
    invokeOrDie(idOf(u"txtCaption"), GetFlags, none, &text);
    invokeOrDie(idOf(u"TopMargin"), GetFlags, none, &length);
    invokeOrDie(idOf(u"Color"), GetFlags, index, &colour);
    QtPage &q = qtPage();
    qint32 qtColour = 0;
    QMetaObject::invokeMethod(
        &q, "Color", Qt::DirectConnection, Q_RETURN_ARG(qint32, qtColour), Q_ARG(qint32, ColorIndex));
    if (text.toString() != q.property("txtCaption").toString())
        die("the captions differ");
    if (length.toSingle() != q.property("TopMargin").toFloat())
        die("the margins differ");
    if (colour.toInt32() != qtColour)
        die("the colours differ");
}

} // namespace

int main(int argc, char **argv)
{
    QStandardPaths::setTestModeEnabled(true);
    if (!ensureGuiApplication())
        die("no GUI application");
    checkAgreement();

    struct Row
    {
        const char *name;
        void (*fn)(benchmark::State &);
    };
    const Row rows[] = {
        {"ById.TextGet", &ById_TextGet},
        {"ById.LengthPut", &ById_LengthPut},
        {"ById.LengthGet", &ById_LengthGet},
        {"ById.ColorGet", &ById_ColorGet},
        {"QtIndex.TextGet", &QtIndex_TextGet},
        {"QtIndex.LengthPut", &QtIndex_LengthPut},
        {"QtIndex.LengthGet", &QtIndex_LengthGet},
        {"QtIndex.ColorGet", &QtIndex_ColorGet},
        {"ByName.TextGet", &ByName_TextGet},
        {"ByName.LengthPut", &ByName_LengthPut},
        {"ByName.LengthGet", &ByName_LengthGet},
        {"ByName.ColorGet", &ByName_ColorGet},
        {"QtName.TextGet", &QtName_TextGet},
        {"QtName.LengthPut", &QtName_LengthPut},
        {"QtName.LengthGet", &QtName_LengthGet},
        {"QtName.ColorGet", &QtName_ColorGet},
    };
    for (const Row &r : rows)
        benchmark::RegisterBenchmark(r.name, r.fn)->Unit(benchmark::kNanosecond);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

#include "bench_latebound.moc"
