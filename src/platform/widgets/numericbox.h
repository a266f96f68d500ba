#pragma once

#include "platform/automation_global.h"

#include <QLineEdit>
#include <QLocale>

namespace Ordwen {

/// A single-line box for a number: digits, a leading minus sign and, where the box takes fractions,
/// one decimal separator (the user's, or '.'). The value is read from the text; an emptied box, or one
/// holding only a sign or a separator, yields 0.
///
/// `valueChanged` is raised whenever the value changes, by typing or by setText. `validate` is raised
/// when the focus is about to leave the box for another control of the same window; a receiver that
/// sets `cancel` keeps the focus in the box.
class ORDWEN_PLATFORM_EXPORT NumericBox : public QLineEdit
{
    Q_OBJECT
public:
    /// The value as the box's text shows it.
    double numericValue() const { return m_value; }
    bool acceptsFraction() const { return m_fraction; }

Q_SIGNALS:
    void numericValueChanged(double value);
    void validate(bool &cancel);

protected:
    NumericBox(bool fraction, QWidget *parent);
    void focusOutEvent(QFocusEvent *event) override;

private:
    void takeText(const QString &text);

    bool m_fraction;
    bool m_inValidation = false;
    double m_value = 0;
};

/// Parses what a numeric box shows: 0 for an empty text or a lone sign or separator.
ORDWEN_PLATFORM_EXPORT double parseNumericText(const QString &text, const QLocale &locale);

} // namespace Ordwen
