/*
 * Shows and edits the calibration of one printer at a time. A change of the printer's name runs
 * load(), which fills the boxes from the file and decides whether Save is enabled; Save runs
 * save(), and the dialog closes only when that succeeds. All reading, checking and writing is left
 * to loadCalibration() and saveCalibration(), whose error texts appear in the problem label.
 */
#include "calibrationdialog.h"

#include "hosttexts.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QPrinterInfo>
#include <QPushButton>
#include <QVBoxLayout>

namespace OrdwenHost {

CalibrationDialog::CalibrationDialog(const QString &printer, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(hostText(QT_TRANSLATE_NOOP("oru", "打印机校准")));
    m_printer = new QComboBox(this);
    m_printer->setObjectName(QStringLiteral("calibrationPrinter"));
    m_printer->setEditable(true);
    m_printer->addItems(QPrinterInfo::availablePrinterNames());
    const QString start = printer.isEmpty() ? QPrinterInfo::defaultPrinterName() : printer;
    // Set before currentTextChanged is connected, because load() uses boxes, a label and a button
    // that do not exist yet; the constructor calls it itself at the end.
    m_printer->setCurrentText(start);

    auto spin = [this](const char *name, double least, double most, int decimals, double step, const QString &unit) {
        auto *box = new QDoubleSpinBox(this);
        box->setObjectName(QLatin1String(name));
        box->setRange(least, most);
        box->setDecimals(decimals);
        box->setSingleStep(step);
        box->setSuffix(unit);
        return box;
    };
    const QString mm = QStringLiteral(" mm");
    // Ranges and decimals match what Calibration::problem() accepts and what the file keeps, so a
    // value shown here is kept as shown.
    m_dx = spin("calibrationDx", -Calibration::MaxOffset, Calibration::MaxOffset, 2, 0.1, mm);
    m_dy = spin("calibrationDy", -Calibration::MaxOffset, Calibration::MaxOffset, 2, 0.1, mm);
    // One step of 0.001 moves the foot of a 297 mm page by about 0.3 mm.
    m_scale = spin("calibrationScaleY", Calibration::MinScale, Calibration::MaxScale, 4, 0.001, QString());

    auto *form = new QFormLayout;
    form->addRow(hostText(QT_TRANSLATE_NOOP("oru", "打印机：")), m_printer);
    form->addRow(hostText(QT_TRANSLATE_NOOP("oru", "水平偏移（向右）：")), m_dx);
    form->addRow(hostText(QT_TRANSLATE_NOOP("oru", "垂直偏移（向下）：")), m_dy);
    form->addRow(hostText(QT_TRANSLATE_NOOP("oru", "垂直比例（走纸）：")), m_scale);

    m_problem = new QLabel(this);
    m_problem->setObjectName(QStringLiteral("calibrationProblem"));
    m_problem->setWordWrap(true);
    // The texts contain paths and typed names, which are to be shown as they are and not read as
    // markup.
    m_problem->setTextFormat(Qt::PlainText);
    m_problem->setStyleSheet(QStringLiteral("color: #a04000"));
    m_problem->hide();

    auto *buttons = new QDialogButtonBox(this);
    m_save = buttons->addButton(hostText(QT_TRANSLATE_NOOP("oru", "保存")), QDialogButtonBox::AcceptRole);
    m_save->setObjectName(QStringLiteral("calibrationSave"));
    buttons->addButton(hostText(QT_TRANSLATE_NOOP("oru", "取消")), QDialogButtonBox::RejectRole);
    // Connected to the click and not to the box's accepted(), so that a failed save keeps the
    // dialog open with its values and the reason.
    connect(m_save, &QPushButton::clicked, this, [this] {
        if (save())
            accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Fires on each typed character too, so the values follow the name as it is typed, and edits
    // not yet saved are replaced.
    connect(m_printer, &QComboBox::currentTextChanged, this, &CalibrationDialog::load);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(new QLabel(
        hostText(QT_TRANSLATE_NOOP("oru", "只用于这台计算机上的这台打印机，保存在 %1")).arg(calibrationPath()), this));
    layout->addWidget(m_problem);
    layout->addWidget(buttons);
    load();
}

QString CalibrationDialog::printer() const
{
    return m_printer->currentText().trimmed();
}

Calibration CalibrationDialog::calibration() const
{
    return {m_dx->value(), m_dy->value(), m_scale->value()};
}

void CalibrationDialog::load()
{
    Calibration current;
    // With an empty name no file is read and the boxes show the identity. They do so after an
    // error as well, since loadCalibration() resets `current` before reading.
    const std::optional<QString> error = printer().isEmpty() ? std::nullopt : loadCalibration(printer(), current);
    m_dx->setValue(current.dx);
    m_dy->setValue(current.dy);
    m_scale->setValue(current.scaleY);
    m_problem->setText(error.value_or(QString()));
    m_problem->setVisible(error.has_value());
    // A file that is refused is not written over either.
    m_save->setEnabled(!error && !printer().isEmpty());
}

bool CalibrationDialog::save()
{
    // The file is read and checked again here, so trouble that arose since load() is still caught,
    // as is an empty name when save() is called without the button. After a failure Save stays
    // enabled for another try.
    if (const std::optional<QString> error = saveCalibration(printer(), calibration())) {
        m_problem->setText(*error);
        m_problem->show();
        return false;
    }
    m_problem->hide();
    return true;
}

} // namespace OrdwenHost
