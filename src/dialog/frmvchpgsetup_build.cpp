// Building the page-setup form's controls in code, each under its designed name ("txtTitle(3)",
// "btnColor(11)"), in the designed reading order, and connecting them to their handlers.

#include "dialog/fieldbindings.h"
#include "dialog/frmvchpgsetup_p.h"
#include "platform/widgets/commondialog.h"
#include "platform/widgets/float3d.h"
#include "platform/widgets/inttext3d.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStringListModel>
#include <QTabWidget>

#include <initializer_list>

namespace Ordwen {

// Changes only the Window role in a copy of the palette. The auto-fill flag is needed as well,
// because without it a plain label lets its parent's background show through.
void frmVchPgSetupPrivate::setBackground(QWidget *w, const QColor &color)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Window, color);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

// Registers a control under its designed name and hands it back with its own type for further
// set-up. The order of the calls becomes m_controlOrder, which controlNames() reports as the
// reading order, so moving a call changes that order. Names must be unique, since controls are
// looked up by them. The widget has no parent yet; it gets one when its layout or tab widget takes
// it in.
template<class W> W *frmVchPgSetupPrivate::add(W *widget, const char *name)
{
    const QString n = QString::fromLatin1(name);
    widget->setObjectName(n);
    m_controls.insert(n, widget);
    m_controlOrder.append(n);
    return widget;
}

/// A grid of labels and boxes with the designed row pitch.
QGridLayout *frmVchPgSetupPrivate::fieldGrid(QWidget *frame)
{
    // Passing the frame to the constructor installs the grid as the frame's layout, so the frame
    // owns it.
    auto *grid = new QGridLayout(frame);
    grid->setContentsMargins(tw(120), tw(150), tw(120), tw(90));
    grid->setHorizontalSpacing(tw(90));
    grid->setVerticalSpacing(tw(15));
    return grid;
}

// Must run before connectFields, which looks the controls up by name and uses the button groups
// and the tab widget made here. createControls() keeps that order and runs both only once. The
// parts are built from top to bottom because this also sets the reading order.
void frmVchPgSetupPrivate::buildForm()
{
    auto *root = new QVBoxLayout(q);
    // Ties the dialog's size to the layout's size hint, so the user cannot resize it and any
    // change of the content's size changes the window.
    root->setSizeConstraint(QLayout::SetFixedSize);
    root->setContentsMargins(tw(30), 0, tw(90), tw(90));
    root->setSpacing(tw(120));
    root->addWidget(buildSchemeBand());

    // The tabs, with OK and Cancel beside them.
    auto *body = new QHBoxLayout;
    body->setSpacing(tw(135));
    body->addWidget(buildTabs());
    body->addLayout(buildClosingButtons());
    root->addLayout(body);

    m_cmd = new CommonDialog(q);
    m_cmd->setObjectName(QStringLiteral("CMD"));
    // add() is bypassed because the map takes a null for this name. Code that walks m_controlOrder
    // must therefore expect a name without a widget.
    m_controls.insert(m_cmd->objectName(), nullptr); // no visible part
    m_controlOrder.append(m_cmd->objectName());
}

QGroupBox *frmVchPgSetupPrivate::buildSchemeBand()
{
    auto *frame9 = add(new QGroupBox, "Frame9");
    auto *band = new QHBoxLayout(frame9);
    band->setContentsMargins(tw(150), tw(240), tw(360), tw(240));
    band->setSpacing(tw(120));
    auto *label = add(new QLabel, "Label2(10)");
    m_lstSetting = add(new QComboBox, "lstSetting");
    m_lstSetting->setEditable(false);
    // A plain list of names: a store may hold thousands of schemes, and one reset fills them all.
    m_lstSetting->setModel(new QStringListModel(m_lstSetting));
    m_lstSetting->setMinimumWidth(tw(2775));
    // The width comes from the minimum contents length and not from the items, so long lists need
    // no measuring and the band keeps its width when the schemes change.
    m_lstSetting->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_lstSetting->setMinimumContentsLength(SchemeNameLength / 2);
    label->setBuddy(m_lstSetting);
    auto *saveAs = add(new QPushButton, "btnSaveAs");
    m_btnDelete = add(new QPushButton, "btnDelete");
    // The list is still empty here, so there is nothing to delete yet.
    m_btnDelete->setEnabled(false);
    for (QPushButton *b : {saveAs, m_btnDelete})
        b->setMinimumWidth(tw(1155));
    band->addWidget(label);
    band->addWidget(m_lstSetting);
    band->addSpacing(tw(570));
    band->addWidget(saveAs);
    band->addSpacing(tw(165));
    band->addWidget(m_btnDelete);
    band->addStretch();

    // `activated` reports a choice made by the user, even of the entry already shown, but not a
    // change made in code. Refilling the list therefore does not run lstSettingClick().
    QObject::connect(m_lstSetting, &QComboBox::activated, q, [this] { lstSettingClick(); });
    QObject::connect(saveAs, &QPushButton::clicked, q, [this] { btnSaveAsClick(); });
    QObject::connect(m_btnDelete, &QPushButton::clicked, q, [this] { btnDeleteClick(); });
    return frame9;
}

QTabWidget *frmVchPgSetupPrivate::buildTabs()
{
    // m_tab also tells createControls() that the controls exist.
    m_tab = add(new QTabWidget, "Tab1");
    m_tab->setUsesScrollButtons(false);
    // sizePolicy() returns a copy, so the changed policy has to be set again. Without it the
    // fixed-size layout would shrink the dialog as soon as load() hides the tabs.
    QSizePolicy keep = m_tab->sizePolicy();
    keep.setRetainSizeWhenHidden(true); // hidden while the form loads, without a change of size
    m_tab->setSizePolicy(keep);
    // The order of these calls gives the tab indices, and activate() opens index 0, the voucher
    // tab. The titles stay empty because load() applies the captions in the session language once
    // the controls exist.
    m_tab->addTab(buildVoucherTab(), QString());
    m_tab->addTab(buildEntryTab(), QString());
    m_tab->addTab(buildSizeTab(), QString());
    m_tab->addTab(buildOptionsTab(), QString());
    m_tab->addTab(buildFontTab(), QString());
    m_tab->addTab(buildColorTab(), QString());
    return m_tab;
}

// The layout is returned without a parent; buildForm() adds it to the body, and the buttons then
// become children of the form.
QLayout *frmVchPgSetupPrivate::buildClosingButtons()
{
    auto *buttons = new QVBoxLayout;
    buttons->setSpacing(tw(210));
    buttons->addSpacing(tw(240));
    auto *ok = add(new QPushButton, "btnOK");
    auto *cancel = add(new QPushButton, "btnCancel");
    // Return clicks OK unless another push button has the focus.
    ok->setDefault(true);
    for (QPushButton *b : {ok, cancel}) {
        b->setMinimumWidth(tw(900));
        buttons->addWidget(b);
    }
    buttons->addStretch();

    QObject::connect(ok, &QPushButton::clicked, q, [this] { btnOKClick(); });
    QObject::connect(cancel, &QPushButton::clicked, q, [this] { btnCancelClick(); });
    return buttons;
}

QWidget *frmVchPgSetupPrivate::buildVoucherTab()
{
    auto *page = new QWidget;
    auto *outer = new QVBoxLayout(page);
    outer->setContentsMargins(tw(120), tw(120), tw(120), tw(120));
    auto *frame = add(new QGroupBox, "Frame1");
    auto *grid = fieldGrid(frame);
    struct Row
    {
        const char *label;
        const char *box;
    };
    // The label numbers follow no order, so these pairs are the only link between a label and its
    // box. The position in the array is the grid row.
    static const Row left[] = {{"Label1(10)", "txtCaption"}, {"Label1(12)", "txtReference"},
        {"Label1(19)", "txtTransDate"}, {"Label1(22)", "txtSettleType"}, {"Label1(25)", "txtSettNo"},
        {"Label1(16)", "txtChecker"}, {"Label1(17)", "txtPoster"}, {"Label1(23)", "txtCashier"},
        {"Label1(26)", "txtCurrency"}, {"Label1(28)", "txtApprove"}};
    static const Row right[] = {{"Label1(27)", "txtPeriod"}, {"Label1(11)", "txtVchDate"},
        {"Label1(13)", "txtVchGroup"}, {"Label1(14)", "txtVchNum"}, {"Label1(15)", "txtAtt"},
        {"Label1(21)", "txtSerialNum"}, {"Label1(18)", "txtPreparer"}, {"Label1(24)", "txtHandle"},
        {"Label1(29)", "TxtTransNo"}, {"Label1(30)", "txtFootNote"}};
    // The parameter binds only to an array of exactly ten rows, so adding a row to one side does
    // not compile until the lambda is changed too.
    auto place = [&](const Row(&rows)[10], int column, int labelWidth, int boxWidth) {
        for (int i = 0; i < 10; ++i) {
            auto *l = add(new QLabel, rows[i].label);
            auto *b = add(new QLineEdit, rows[i].box);
            l->setBuddy(b);
            // The designed label width includes the gap of 90 that fieldGrid() puts between
            // columns, so the gap is taken off again. A new spacing there needs the same change
            // here.
            l->setMinimumWidth(tw(labelWidth) - tw(90));
            b->setFixedSize(tw(boxWidth), tw(300));
            grid->addWidget(l, i, column);
            grid->addWidget(b, i, column + 1);
        }
    };
    // Each call fills a whole side, so the reading order runs down the left side before the right
    // one. The left side takes columns 0 and 1, the right side 3 and 4, and the empty column 2
    // keeps them apart.
    place(left, 0, 1680, 1380);
    grid->setColumnMinimumWidth(2, tw(120));
    place(right, 3, 1920, 1440);
    outer->addWidget(frame);
    outer->addStretch();
    return page;
}

QWidget *frmVchPgSetupPrivate::buildEntryTab()
{
    auto *page = new QWidget;
    auto *outer = new QVBoxLayout(page);
    outer->setContentsMargins(tw(120), tw(420), tw(120), tw(120));
    auto *frame = add(new QGroupBox, "Frame4");
    auto *grid = fieldGrid(frame);
    struct Cell
    {
        const char *label;
        const char *box;
        int row;
        bool right;
    };
    // In the order of the title indices, each in its designed row and column.
    static const Cell cells[] = {{"Label1(5)", "txtTitle(1)", 0, false}, {"Label1(4)", "txtTitle(2)", 0, true},
        {"Label1(3)", "txtTitle(3)", 1, false}, {"Label1(2)", "txtTitle(4)", 1, true},
        {"Label1(1)", "txtTitle(5)", 3, true}, {"Label1(9)", "txtTitle(6)", 4, false},
        {"Label1(0)", "txtTitle(7)", 4, true}, {"Label1(8)", "txtTitle(8)", 2, false},
        {"Label1(7)", "txtTitle(9)", 2, true}, {"Label1(6)", "txtTitle(10)", 3, false},
        {"Label1(20)", "txtTotal", 5, false}};
    // The reading order follows the title index, not the place on the screen: txtTitle(5) is
    // registered before txtTitle(8) although it stands one row lower.
    for (const Cell &c : cells) {
        auto *l = add(new QLabel, c.label);
        auto *b = add(new QLineEdit, c.box);
        l->setBuddy(b);
        l->setMinimumWidth(tw(1530));
        b->setFixedSize(tw(c.right ? 1380 : 1560), tw(300));
        // The box goes one column to the right of its label: txtTitle(5), in row 3 on the right,
        // has its label in column 3 and its box in column 4.
        const int column = c.right ? 3 : 0;
        grid->addWidget(l, c.row, column);
        grid->addWidget(b, c.row, column + 1);
    }
    grid->setColumnMinimumWidth(2, tw(120));
    outer->addWidget(frame);
    outer->addStretch();
    return page;
}

QWidget *frmVchPgSetupPrivate::buildSizeTab()
{
    auto *page = new QWidget;
    auto *columns = new QHBoxLayout(page);
    columns->setContentsMargins(tw(120), tw(120), tw(120), tw(120));
    columns->setSpacing(tw(150));
    struct Row
    {
        const char *label;
        const char *box;
    };
    // Builds one frame with a row per label and box. The caller puts the returned frame into a
    // column, which gives it its parent.
    auto frameOf = [&](const char *name, std::initializer_list<Row> rows, int labelWidth) {
        auto *frame = add(new QGroupBox, name);
        auto *grid = fieldGrid(frame);
        // Makes up for the lower boxes of this tab: 285 plus 30 gives the same row pitch of 315 as
        // 300 plus 15 on the text tabs.
        grid->setVerticalSpacing(tw(30));
        int r = 0;
        for (const Row &row : rows) {
            auto *l = add(new QLabel, row.label);
            // connectFields() casts these boxes to NumericBox; one that fails the cast would stay
            // unconnected without any error.
            auto *b = add(new Float3D, row.box);
            l->setBuddy(b);
            l->setMinimumWidth(tw(labelWidth));
            b->setFixedSize(tw(900), tw(285));
            grid->addWidget(l, r, 0);
            grid->addWidget(b, r, 1);
            ++r;
        }
        return frame;
    };
    auto *left = new QVBoxLayout;
    left->addWidget(frameOf("Frame3",
        {{"Label2(7)", "txtHeaderHeight"}, {"Label2(8)", "txtEntryHeight"}, {"Label2(9)", "txtTotalHeight"}}, 1380));
    left->addWidget(frameOf("Frame5",
        {{"Label3(0)", "txtTopMargin"}, {"Label3(1)", "txtBottomMargin"}, {"Label3(2)", "txtLeftMargin"},
            {"Label3(3)", "txtRightMargin"}},
        1380));
    left->addStretch();
    auto *right = new QVBoxLayout;
    // The label indices start at 0 and the width indices at 1, so Label2(0) belongs to
    // txtColWidth(1).
    right->addWidget(frameOf("Frame2",
        {{"Label2(0)", "txtColWidth(1)"}, {"Label2(1)", "txtColWidth(2)"}, {"Label2(2)", "txtColWidth(3)"},
            {"Label2(3)", "txtColWidth(4)"}, {"Label2(4)", "txtColWidth(5)"}, {"Label2(5)", "txtColWidth(6)"},
            {"Label2(6)", "txtColWidth(7)"}},
        2250));
    auto *frame6 = add(new QGroupBox, "Frame6");
    auto *units = new QHBoxLayout(frame6);
    units->setContentsMargins(tw(120), tw(90), tw(120), tw(90));
    m_optUnit = new QButtonGroup(q);
    for (int i = 0; i < 3; ++i) {
        auto *option = add(new QRadioButton, i == 0 ? "OptUnit(0)" : i == 1 ? "OptUnit(1)" : "OptUnit(2)");
        // The id equals the number in the control's name; without an explicit id the group would
        // hand out negative ones.
        m_optUnit->addButton(option, i);
        units->addWidget(option);
    }
    // One unit has to be chosen from the start, because FillControls() takes the page's unit from
    // these buttons. The signals are connected later, so this does not run unitToggled().
    m_optUnit->button(2)->setChecked(true);
    right->addWidget(frame6);
    right->addStretch();
    columns->addLayout(left);
    columns->addLayout(right);
    return page;
}

QWidget *frmVchPgSetupPrivate::buildOptionsTab()
{
    auto *page = new QWidget;
    auto *outer = new QVBoxLayout(page);
    outer->setContentsMargins(tw(90), tw(270), tw(120), tw(120));
    outer->setSpacing(tw(285));
    auto *groups = new QHBoxLayout;
    groups->setSpacing(tw(90));
    struct Group
    {
        const char *frame;
        const char *options[3];
        int width;
    };
    static const Group defs[] = {{"Frame10", {"OptRmb(0)", "OptRmb(1)", "OptRmb(2)"}, 2865},
        {"Frame7", {"OptCyMode(0)", "OptCyMode(1)", "OptCyMode(2)"}, 1920},
        {"Frame8", {"OptQty(0)", "OptQty(1)", "OptQty(2)"}, 1860}};
    // The members' order of the option groups: PrintCy, PrintQty, ViewRmb.
    static const int groupOfFrame[]
        = {int(OptionGroup::ViewRmb), int(OptionGroup::PrintCy), int(OptionGroup::PrintQty)};
    // Frames stand in screen order, while m_optGroups is indexed by OptionGroup. Frame10 with the
    // OptRmb buttons comes first but is stored in slot 2, ViewRmb. defs and groupOfFrame run in
    // parallel and must be changed together.
    for (int g = 0; g < 3; ++g) {
        auto *frame = add(new QGroupBox, defs[g].frame);
        frame->setMinimumSize(tw(defs[g].width), tw(1605));
        auto *column = new QVBoxLayout(frame);
        column->setContentsMargins(tw(180), tw(120), tw(120), tw(120));
        auto *group = new QButtonGroup(q);
        for (int i = 0; i < 3; ++i) {
            auto *option = add(new QRadioButton, defs[g].options[i]);
            // The button id is the option value that goes to the page, 0 to 2 from top to bottom.
            // No button is checked here; the fill does that.
            group->addButton(option, i);
            column->addWidget(option);
        }
        column->addStretch();
        m_optGroups[groupOfFrame[g]] = group;
        groups->addWidget(frame);
    }
    outer->addLayout(groups);
    auto *lines = new QHBoxLayout;
    auto *label = add(new QLabel, "Label4");
    label->setWordWrap(true);
    label->setMinimumWidth(tw(2880));
    // The binding table refuses 0 and below for this box, so connectFields() also gives it a
    // validation handler.
    auto *box = add(new IntText3D, "txtLinesPerNote");
    box->setFixedSize(tw(885), tw(285));
    label->setBuddy(box);
    lines->addWidget(label);
    lines->addWidget(box);
    lines->addStretch();
    outer->addLayout(lines);
    outer->addStretch();
    return page;
}

QWidget *frmVchPgSetupPrivate::buildFontTab()
{
    auto *page = new QWidget;
    auto *grid = new QGridLayout(page);
    grid->setContentsMargins(tw(240), tw(300), tw(240), tw(120));
    grid->setHorizontalSpacing(tw(435));
    grid->setVerticalSpacing(tw(210));
    static const char *const buttons[] = {"btnFont(0)", "btnFont(1)", "btnFont(2)", "btnFont(3)"};
    static const char *const previews[] = {"lblFont(0)", "lblFont(1)", "lblFont(2)", "lblFont(3)"};
    // One index ties together the button, its preview, the slot in m_lblFont and the argument of
    // btnFontClick(), so the rows cannot be reordered on their own.
    for (int i = 0; i < 4; ++i) {
        auto *button = add(new QPushButton, buttons[i]);
        button->setMinimumSize(tw(2925), tw(300));
        auto *preview = add(new QLabel, previews[i]);
        preview->setFrameStyle(QFrame::Box | QFrame::Plain);
        preview->setAlignment(Qt::AlignCenter);
        // Shows the text as it is, even if it contains characters that would otherwise be read as
        // markup.
        preview->setTextFormat(Qt::PlainText);
        preview->setMinimumSize(tw(2400), tw(345));
        setBackground(preview, Qt::white);
        m_lblFont[i] = preview;
        grid->addWidget(button, i, 0);
        grid->addWidget(preview, i, 1);
        QObject::connect(button, &QPushButton::clicked, q, [this, i] { btnFontClick(i); });
    }
    // Row 4 and column 2 are empty and take up the spare room, which keeps the four rows together
    // at the top left.
    grid->setRowStretch(4, 1);
    grid->setColumnStretch(2, 1);
    return page;
}

QWidget *frmVchPgSetupPrivate::buildColorTab()
{
    auto *page = new QWidget;
    auto *grid = new QGridLayout(page);
    grid->setContentsMargins(tw(60), tw(180), tw(120), tw(120));
    grid->setHorizontalSpacing(tw(60));
    grid->setVerticalSpacing(tw(150));
    static const char *const buttons[] = {"btnColor(0)", "btnColor(1)", "btnColor(2)", "btnColor(3)", "btnColor(4)",
        "btnColor(5)", "btnColor(6)", "btnColor(7)", "btnColor(8)", "btnColor(9)", "btnColor(10)", "btnColor(11)"};
    static const char *const swatches[] = {"lblclr(0)", "lblclr(1)", "lblclr(2)", "lblclr(3)", "lblclr(4)", "lblclr(5)",
        "lblclr(6)", "lblclr(7)", "lblclr(8)", "lblclr(9)", "lblclr(10)", "lblclr(11)"};
    // Fills two pairs per row, across and then down. Index 7 gives row 3 and column 3, with its
    // swatch in column 4. The same index picks the slot in m_lblclr and the argument of
    // btnColorClick().
    for (int i = 0; i < 12; ++i) {
        auto *button = add(new QPushButton, buttons[i]);
        button->setMinimumSize(tw(i % 2 ? 2350 : 2450), tw(300));
        auto *swatch = add(new QLabel, swatches[i]);
        swatch->setFrameStyle(QFrame::Box | QFrame::Plain);
        swatch->setFixedSize(tw(435), tw(315));
        // A neutral start colour, the one edit boxes have as their background.
        setBackground(swatch, q->palette().color(QPalette::Base));
        m_lblclr[i] = swatch;
        const int row = i / 2;
        const int column = i % 2 ? 3 : 0;
        grid->addWidget(button, row, column);
        grid->addWidget(swatch, row, column + 1);
        // `i` is captured by value, as the loop variable is gone when the button is clicked.
        QObject::connect(button, &QPushButton::clicked, q, [this, i] { btnColorClick(i); });
    }
    grid->setColumnMinimumWidth(2, tw(300));
    // The twelve pairs use rows 0 to 5; the empty row 6 takes the spare height.
    grid->setRowStretch(6, 1);
    return page;
}

// Connects the controls by walking the binding table, so a new text or number box needs only a
// table entry and a control of that name. The handlers keep references to the table's elements,
// which outlive the form because the table is static.
void frmVchPgSetupPrivate::connectFields()
{
    for (const FieldBinding &b : fieldBindings()) {
        switch (b.kind) {
        case FieldKind::Caption:
        case FieldKind::Title:
            // A missing control or one of another type gives null and is skipped. textChanged also
            // fires when the form sets the text itself, so a fill reaches writeField() too;
            // m_isFilling marks that time.
            if (auto *box = qobject_cast<QLineEdit *>(control(QString::fromLatin1(b.control))))
                QObject::connect(box, &QLineEdit::textChanged, q, [this, &b, box] { writeField(b, box); });
            break;
        case FieldKind::Length:
        case FieldKind::ColumnWidth:
        case FieldKind::LinesPerNote:
            if (auto *box = qobject_cast<NumericBox *>(control(QString::fromLatin1(b.control)))) {
                QObject::connect(box, &NumericBox::numericValueChanged, q, [this, &b, box] { writeField(b, box); });
                // Only the three heights and the entries per voucher have a rule. `cancel` is a
                // reference, so the handler's answer goes straight back to the box that emitted
                // the signal.
                if (b.refusal != Refusal::None)
                    QObject::connect(box, &NumericBox::validate, q,
                        [this, &b, box](bool &cancel) { validateField(b, box, cancel); });
            }
            break;
        case FieldKind::Option: {
            // `member` is the OptionGroup value, the same index under which buildOptionsTab()
            // stored the group.
            QButtonGroup *group = m_optGroups[b.member];
            const int g = b.member;
            // Choosing another option emits this twice, once for the button that goes off and once
            // for the one that comes on, so the handler needs `checked` to tell them apart.
            QObject::connect(group, &QButtonGroup::idToggled, q,
                [this, g](int index, bool checked) { optionToggled(g, index, checked); });
            break;
        }
        }
    }
    // The id is dropped here, so unitToggled() has to read the chosen unit from the group itself.
    QObject::connect(m_optUnit, &QButtonGroup::idToggled, q, [this](int, bool checked) { unitToggled(checked); });
    // Connected after the tabs were added, so the change of index caused by adding the first tab
    // does not run tabChanged().
    QObject::connect(m_tab, &QTabWidget::currentChanged, q, [this] { tabChanged(); });
}

} // namespace Ordwen
