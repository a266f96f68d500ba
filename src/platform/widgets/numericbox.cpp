/*
 * Keeps a number in step with the text of an edit box. The validator filters what is typed, each
 * text change is parsed again by takeText(), and numericValueChanged goes out only when the
 * resulting number differs. Losing the focus to another control of the window raises validate,
 * whose receiver can take the focus back. The decimal and integer boxes differ in whether a
 * separator is accepted and in how they read the value.
 */
#include "platform/widgets/numericbox.h"

#include "platform/widgets/float3d.h"
#include "platform/widgets/inttext3d.h"

#include <QApplication>
#include <QFocusEvent>
#include <QValidator>

#include <cmath>
#include <limits>

namespace Ordwen {

namespace {

/// Digits, an optional leading minus and, for fractions, one separator: the user's or '.'.
class NumberValidator final : public QValidator
{
public:
    NumberValidator(bool fraction, QObject *parent) : QValidator(parent), m_fraction(fraction) { }

    // Judges characters and their places only, so unfinished texts such as "-" or "-." are
    // Acceptable and parseNumericText() reads them as 0. "-1.5" passes where fractions are
    // allowed; "1-" and "1.2.3" do not.
    State validate(QString &input, int &) const override
    {
        const QChar separator = locale().decimalPoint().front();
        bool seenSeparator = false;
        for (qsizetype i = 0; i < input.size(); ++i) {
            const QChar c = input[i];
            if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
                continue;
            if (c == QLatin1Char('-') && i == 0)
                continue;
            if (m_fraction && !seenSeparator && (c == separator || c == QLatin1Char('.'))) {
                seenSeparator = true;
                continue;
            }
            return Invalid;
        }
        return Acceptable;
    }

private:
    bool m_fraction;
};

} // namespace

double parseNumericText(const QString &text, const QLocale &locale)
{
    QString t = text.trimmed();
    const QString separator = locale.decimalPoint();
    // Brings the user's separator to the one the C locale reads: with a decimal comma "1,5"
    // becomes "1.5".
    if (separator != QLatin1String("."))
        t.replace(separator, QLatin1String("."));
    if (t.isEmpty() || t == QLatin1String("-") || t == QLatin1String(".") || t == QLatin1String("-."))
        return 0;
    bool ok = false;
    const double v = QLocale::c().toDouble(t, &ok);
    if (ok && std::isfinite(v))
        return v;
    // Only digits reach here, so a failure means the digits overflow a double.
    return t.startsWith(QLatin1Char('-')) ? -std::numeric_limits<double>::max() : std::numeric_limits<double>::max();
}

NumericBox::NumericBox(bool fraction, QWidget *parent) : QLineEdit(parent), m_fraction(fraction)
{
    setValidator(new NumberValidator(fraction, this));
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    connect(this, &QLineEdit::textChanged, this, &NumericBox::takeText);
}

void NumericBox::takeText(const QString &text)
{
    const double v = parseNumericText(text, locale());
    // Going from "1" to "1.0", or emptying a box that shows 0, changes the text but not the
    // number, so no signal follows.
    if (v == m_value)
        return;
    m_value = v;
    Q_EMIT numericValueChanged(v);
}

void NumericBox::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    // Leaving the window (another window activated, a menu opening) is not leaving the box.
    const Qt::FocusReason reason = event->reason();
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason || m_inValidation)
        return;
    const QWidget *next = QApplication::focusWidget();
    if (next && next->window() != window())
        return;
    bool cancel = false;
    // A receiver may move the focus itself, for instance by showing a message. The flag keeps such
    // a nested focus loss from raising validate again, and stays set until setFocus() is done.
    m_inValidation = true;
    Q_EMIT validate(cancel);
    if (cancel)
        setFocus(Qt::OtherFocusReason);
    m_inValidation = false;
}

Float3D::Float3D(QWidget *parent) : NumericBox(true, parent) { }

IntText3D::IntText3D(QWidget *parent) : NumericBox(false, parent) { }

qint32 IntText3D::value() const
{
    const double v = numericValue();
    // Compared as doubles before the cast, since converting an out-of-range double to an integer
    // is undefined. Typing 3000000000 yields 2147483647 here, while numericValue() still gives
    // 3000000000.
    if (v >= double(std::numeric_limits<qint32>::max()))
        return std::numeric_limits<qint32>::max();
    if (v <= double(std::numeric_limits<qint32>::min()))
        return std::numeric_limits<qint32>::min();
    return qint32(v);
}

} // namespace Ordwen
