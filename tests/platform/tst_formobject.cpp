/*
 * Drives widgets through the late-bound interface that wrapWidget puts around them, and checks
 * each write against the real Qt widget and each read against what the widget holds. AutoObject
 * makes the calls by member name, StdFont carries fonts across in both directions, and widgetOf
 * leads from a wrapper back to its widget. A wrapper does not keep its widget alive, so the last
 * test deletes the widget first and expects errors from the wrapper that remains.
 */
#include "platform/widgets/formobject.h"

#include "platform/dispatchcall.h"
#include "platform/errorobject.h"
#include "platform/stdfont.h"

#include <QGroupBox>
#include <QLabel>
#include <QWidget>

#include <gtest/gtest.h>

using namespace Ordwen;

namespace {

TEST(FormObject, ReadsAndWritesTheWidget)
{
    QWidget form;
    form.setObjectName(QStringLiteral("frmVchPgSetup"));
    form.setWindowTitle(QStringLiteral("凭证页面设置"));
    auto *label = new QLabel(QStringLiteral("凭证："), &form);
    auto *frame = new QGroupBox(QStringLiteral("标题"), &form);

    const AutoObject f(wrapWidget(&form));
    EXPECT_EQ(f.get(QStringLiteral("Name")).toString(), QStringLiteral("frmVchPgSetup"));
    EXPECT_EQ(f.get(QStringLiteral("Caption")).toString(), QStringLiteral("凭证页面设置"));
    f.put(QStringLiteral("Caption"), QStringLiteral("Voucher Page Setup"));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Voucher Page Setup"));

    // Inside a form the caption is the control's own text.
    AutoObject(wrapWidget(label)).put(QStringLiteral("Caption"), QStringLiteral("Voucher:"));
    AutoObject(wrapWidget(frame)).put(QStringLiteral("Caption"), QStringLiteral("Titles"));
    EXPECT_EQ(label->text(), QStringLiteral("Voucher:"));
    EXPECT_EQ(frame->title(), QStringLiteral("Titles"));
    EXPECT_EQ(AutoObject(wrapWidget(frame)).get(QStringLiteral("Caption")).toString(), QStringLiteral("Titles"));

    ComPtr<StdFont> font = StdFont::create();
    font->setName(QStringLiteral("WenQuanYi Micro Hei"));
    font->setSize(Currency::fromDouble(10.5));
    font->setBold(true);
    // The font goes in by reference, as an object. The form's own QFont must then show family,
    // size and weight, so the properties are carried over one by one into Qt's type.
    f.putRef(QStringLiteral("Font"), Variant(font->asDispatch()));
    EXPECT_EQ(form.font().family(), QStringLiteral("WenQuanYi Micro Hei"));
    EXPECT_DOUBLE_EQ(form.font().pointSizeF(), 10.5);
    EXPECT_TRUE(form.font().bold());

    const QFont back = qFontOf(f.get(QStringLiteral("Font")).toObject().get());
    EXPECT_EQ(back.family(), QStringLiteral("WenQuanYi Micro Hei"));
    EXPECT_DOUBLE_EQ(back.pointSizeF(), 10.5);
    EXPECT_TRUE(back.bold());
    // A plain put of the same valid font object must throw: Font is assigned by reference, through
    // putRef, and not by value.
    EXPECT_THROW(f.put(QStringLiteral("Font"), Variant(font->asDispatch())), AutomationError);
}

TEST(FormObject, GivesTheWidgetBackOnlyForItsOwnWrappers)
{
    QWidget form;
    EXPECT_EQ(widgetOf(wrapWidget(&form).get()), &form);
    // An error object is a valid dispatch object but wraps no widget, so the answer is null and
    // not a wrong cast.
    EXPECT_EQ(widgetOf(ErrorObject::create({})->asDispatch().get()), nullptr);
    EXPECT_EQ(widgetOf(nullptr), nullptr);
    EXPECT_FALSE(wrapWidget(nullptr));
}

TEST(FormObject, DestroyedWidgetFailsInsteadOfCrashing)
{
    auto *form = new QWidget;
    const AutoObject f(wrapWidget(form));
    // The wrapper f outlives the widget from here on. It must notice the deletion by itself, since
    // nothing tells it.
    delete form;
    EXPECT_EQ(widgetOf(f.get()), nullptr);
    for (const char *member : {"Name", "Caption", "Font"}) {
        try {
            f.get(QString::fromLatin1(member));
            // Reached when the read returns normally, which would otherwise let the loop pass
            // without having checked an error number.
            ADD_FAILURE() << member << " of a destroyed form must fail";
        } catch (const AutomationError &e) {
            EXPECT_EQ(e.number(), StdError::ObjectRequired) << member;
        }
    }
    EXPECT_THROW(f.putRef(QStringLiteral("Font"), Variant(StdFont::create()->asDispatch())), AutomationError);
}

} // namespace
