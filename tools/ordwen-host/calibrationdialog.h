#pragma once

#include "calibration.h"

#include <QDialog>

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;

namespace OrdwenHost {

/// The print options' calibration of a printer: its offsets and vertical scale, shown and edited, kept
/// for this user and workstation on Save.
class CalibrationDialog : public QDialog
{
    Q_OBJECT

public:
    /// Opens on `printer` (empty: the default printer); the printers the print service knows are offered,
    /// another name may be typed.
    explicit CalibrationDialog(const QString &printer, QWidget *parent = nullptr);

    QString printer() const;
    Calibration calibration() const;
    QComboBox *printerBox() const { return m_printer; }
    QDoubleSpinBox *dxBox() const { return m_dx; }
    QDoubleSpinBox *dyBox() const { return m_dy; }
    QDoubleSpinBox *scaleBox() const { return m_scale; }
    QPushButton *saveButton() const { return m_save; }
    /// Why the calibration cannot be read or kept, empty when it can.
    QLabel *problemLabel() const { return m_problem; }

    /// Keeps the values for the printer; false (the reason shown) when they cannot be kept.
    bool save();

private:
    void load();

    QComboBox *m_printer = nullptr;
    QDoubleSpinBox *m_dx = nullptr;
    QDoubleSpinBox *m_dy = nullptr;
    QDoubleSpinBox *m_scale = nullptr;
    QLabel *m_problem = nullptr;
    QPushButton *m_save = nullptr;
};

} // namespace OrdwenHost
