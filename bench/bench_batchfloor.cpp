// The floor of the batch figures: a Qt program that reads a JSON Lines file of vouchers with Qt's own JSON
// reader and, for each voucher, draws on a new page of one QPdfWriter (1,200 dpi, as ordwen-host renders)
// the primitives the renderer draws for the sample voucher's page, recorded by `bench_batch census`:
// the same rectangles, lines and texts with the same fonts, with none of the renderer's own work.
//
//   bench_batchfloor CENSUS VOUCHERS.jsonl OUT.pdf

#include "batchprimitives.h"

#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <cstdio>

using OrdwenBench::PageRecord;
using OrdwenBench::Primitive;

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: bench_batchfloor CENSUS VOUCHERS.jsonl OUT.pdf\n");
        return 2;
    }
    QFile census(QString::fromLocal8Bit(argv[1]));
    QFile vouchers(QString::fromLocal8Bit(argv[2]));
    if (!census.open(QIODevice::ReadOnly) || !vouchers.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "bench_batchfloor: cannot read the census or the vouchers\n");
        return 1;
    }
    PageRecord record;
    QDataStream stream(&census);
    stream >> record;

    QPdfWriter pdf(QString::fromLocal8Bit(argv[3]));
    pdf.setResolution(record.dpi);
    pdf.setPageLayout(
        QPageLayout(QPageSize(record.pageHimetric / 100.0, QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
            QPageLayout::Portrait, QMarginsF()));
    QPainter painter(&pdf);
    qint64 count = 0;
    while (!vouchers.atEnd()) {
        const QByteArray line = vouchers.readLine();
        if (line.trimmed().isEmpty())
            continue;
        const QJsonDocument voucher = QJsonDocument::fromJson(line);
        if (!voucher.isObject() || voucher.object().value(QLatin1String("number")).toString().isEmpty()) {
            std::fprintf(stderr, "bench_batchfloor: line %lld is not a voucher\n", count + 1);
            return 1;
        }
        if (count++ > 0)
            pdf.newPage();
        for (const Primitive &p : record.primitives) {
            painter.setPen(p.pen);
            painter.setBrush(p.brush);
            switch (p.kind) {
            case Primitive::Rect:
                painter.drawRect(p.rect);
                break;
            case Primitive::Line:
                painter.drawLine(p.line);
                break;
            case Primitive::Text:
                painter.setFont(p.font);
                painter.drawText(p.position, p.text);
                break;
            case Primitive::Path:
                painter.drawPath(p.path);
                break;
            }
        }
    }
    return painter.end() ? 0 : 1;
}
