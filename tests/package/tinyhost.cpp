// A tiny host: publishes its session, creates a VoucherPage by ProgID as any host would, gives it a
// layout through automation, and renders a voucher with it. Prints the page's width and the image's.

#include "hostenv/hostenvironment.h"
#include "platform/classregistry.h"
#include "platform/dispatchcall.h"
#include "platform/widgets/application.h"
#include "render/sample.h"
#include "render/voucherrenderer.h"
#include "settings/voucherpage.h"

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: tinyhost OUT.png\n");
        return 2;
    }
    Ordwen::ensureGuiApplication();
    Ordwen::HostEnv::registerHostComponents();
    Ordwen::registerComponentClasses();
    Ordwen::HostEnv::setSessionProperties(QStringLiteral("Language=CHS;"));

    const Ordwen::AutoObject page(Ordwen::ClassRegistry::createObject(QStringLiteral("Ordwen.VoucherPage")));
    Ordwen::VoucherPage *object = Ordwen::VoucherPage::fromDispatch(page.ptr().get());
    if (!object)
        return 1;
    Ordwen::Render::applySampleLayout(*object);
    page.put(QStringLiteral("ScaleMode"), Ordwen::Variant(qint32(7)));
    page.put(QStringLiteral("ColWidth"), {Ordwen::Variant(qint32(1))}, Ordwen::Variant(5.0f));
    const Ordwen::Render::VoucherRenderer renderer(*object);
    const QImage image = renderer.renderImage(Ordwen::Render::sampleVoucher(), 0, 100);
    if (!image.save(QString::fromLocal8Bit(argv[1])))
        return 1;
    std::printf("NoteWidth %.2f cm, image %d x %d\n", double(page.get(QStringLiteral("NoteWidth")).toSingle()),
        image.width(), image.height());
    return 0;
}
