// A Qt host whose application object ends while a page (here a static one) is still alive: the hidden
// measuring surface must go with the application, not crash the exit afterwards.

#include "settings/measuringsurface.h"
#include "settings/voucherpage.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    using namespace Ordwen;
    static ComPtr<VoucherPage> page; // destroyed after the application object
    {
        QApplication app(argc, argv);
        page = VoucherPage::create();
        page->setScaleMode(ScaleModes::Twips);
        page->setLength(Length::TopMargin, 1440.0f);
        if (!measuringSurfaceLoaded()) {
            std::fputs("the surface did not load\n", stderr);
            return 1;
        }
    }
    if (measuringSurfaceLoaded()) {
        std::fputs("the surface outlived the application\n", stderr);
        return 1;
    }
    return page->storedLength(Length::TopMargin) == 2540.0f ? 0 : 1;
}
