// A host that is not a Qt program: the component makes its own application object on first need.

#include "settings/measuringsurface.h"
#include "settings/voucherpage.h"

#include <QApplication>
#include <QThread>

#include <gtest/gtest.h>

using namespace Ordwen;

TEST(NoApplication, FirstConversionCreatesTheApplicationOnTheCallingThread)
{
    ASSERT_EQ(QCoreApplication::instance(), nullptr);
    const ComPtr<VoucherPage> p = VoucherPage::create();
    p->setScaleMode(ScaleModes::Twips);
    p->setLength(Length::TopMargin, 1440.0f);
    EXPECT_EQ(p->storedLength(Length::TopMargin), 2540.0f);
    ASSERT_NE(qobject_cast<QApplication *>(QCoreApplication::instance()), nullptr);
    EXPECT_EQ(QCoreApplication::instance()->thread(), QThread::currentThread());
    p->setScaleMode(ScaleModes::Pixels);
    EXPECT_GT(p->length(Length::TopMargin), 0.0f);
}
