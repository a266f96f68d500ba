#pragma once

#include "platform/unknown.h"
#include "settings/measuringsurface.h"
#include "settings/ordwen_global.h"

#include <QDialog>
#include <QFont>

namespace Ordwen {

/// The voucher page-setup form. One hidden instance also serves as the measuring surface of every
/// VoucherPage: it converts lengths with the screen's metrics and measures text; its scale mode is
/// twips, as a form's is.
class ORDWEN_EXPORT frmVchPgSetup : public QDialog, public MeasuringSurface
{
    Q_OBJECT
public:
    explicit frmVchPgSetup(QWidget *parent = nullptr);
    ~frmVchPgSetup() override;

    /// The form's load step: key preview, captions in the session language, the session's user id.
    /// Each step that fails is skipped.
    void load();

    // MeasuringSurface
    qint32 scaleMode() const override;
    double scaleX(double value, qint32 fromMode, qint32 toMode) const override;
    void setFont(IDispatch *font) override;
    double textHeight(const QString &text) const override;

    /// The screen's logical pixels per inch, horizontally and vertically.
    static double pixelsPerInchX();
    static double pixelsPerInchY();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ApplyCaptions();

    bool m_isFirstActivate = false;
    QFont m_surfaceFont;
};

} // namespace Ordwen
