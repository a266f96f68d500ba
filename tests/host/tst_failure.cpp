// The failure helpers: what a step-by-step routine drops is still visible in the log when asked for.

#include "host/failure.h"

#include <QLoggingCategory>
#include <QStringList>

#include <gtest/gtest.h>

using namespace Ordwen;

namespace {

// Qt takes a plain function as message handler, which cannot capture anything, so the messages are
// kept in a global.
QStringList g_messages;

void collect(QtMsgType, const QMessageLogContext &context, const QString &message)
{
    // Other categories are left out, so unrelated output cannot disturb the count.
    if (QLatin1String(context.category) == QLatin1String("ordwen.ignored"))
        g_messages.append(message);
}

TEST(IgnoredFailures, AreLoggedOnlyWhenTheCategoryIsOn)
{
    // Kept so that the handler can be put back at the end; later tests then print as usual.
    const QtMessageHandler previous = qInstallMessageHandler(collect);
    const struct
    {
        const char *rules;
        bool logged;
    } cases[] = {{"", false}, {"ordwen.ignored.debug=true", true}, {"ordwen.ignored.debug=false", false}};
    for (const auto &c : cases) {
        g_messages.clear();
        // With empty rules the category keeps its default, and the first case expects that to be
        // silent.
        QLoggingCategory::setFilterRules(QString::fromLatin1(c.rules));
        bool nextStepRan = false;
        ignoringFailure(
            [] { raiseError(StdError::InvalidCall, QStringLiteral("the step failed"), QStringLiteral("T")); });
        // Runs only if the failure before it was swallowed.
        ignoringFailure([&] { nextStepRan = true; });
        EXPECT_TRUE(nextStepRan) << c.rules;
        // The check is fatal because the text of the first message is read next.
        ASSERT_EQ(g_messages.size(), c.logged ? 1 : 0) << c.rules;
        if (c.logged) {
            // The message carries the error number, 5 for InvalidCall, and the description.
            EXPECT_TRUE(g_messages[0].contains(QStringLiteral("5"))
                && g_messages[0].contains(QStringLiteral("the step failed")))
                << g_messages[0].toStdString();
        }
    }
    QLoggingCategory::setFilterRules(QString());
    qInstallMessageHandler(previous);
}

} // namespace
