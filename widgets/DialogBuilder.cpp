/*
 * Turns a constant layout table into Qt widgets on one parent. For each row, MakeWidget picks a
 * widget by kind, using helpers for labels, edits, push buttons and the icon. BuildControls then
 * names the widget after its id, places it by converting dialog-unit edges to pixels and applies
 * the disable and hide flags. One piece of state runs through the rows: the current QButtonGroup,
 * which collects consecutive radios into exclusive sets. Group boxes are gathered and lowered once
 * every row exists. BuildDialog sets the title, base font and fixed size, then hands the rows to
 * BuildControls.
 */
#include "widgets/DialogBuilder.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <cmath>

#include "widgets/SpinButton.h"

namespace sltx::ui {
namespace {

// The base font the dialog units are measured in: an 8-point face of about 6 pixels
// average character width at 96 dots per inch (DejaVu Sans, wider than the
// original face, needs 10 pixels for that).
constexpr int kBaseFontPixels = 10;

// True when any bit of flag is set in the row, which for a one-bit ctlflag means that flag is
// present.
bool Has(const ControlLayout& c, uint32_t flag) { return (c.flags & flag) != 0; }

// Both radio kinds go into button groups in BuildControls.
bool IsRadio(ControlKind kind) { return kind == ControlKind::RadioButton || kind == ControlKind::ToggleRadio; }

// kAlignRight wins when both alignment flags are set; with neither, the text is left-aligned.
Qt::Alignment HorizontalAlignment(const ControlLayout& c) {
    if (Has(c, ctlflag::kAlignRight)) return Qt::AlignRight;
    if (Has(c, ctlflag::kAlignCenter)) return Qt::AlignHCenter;
    return Qt::AlignLeft;
}

// A null caption becomes empty text. Plain-text format keeps a caption with '<' or '&' from being
// read as rich text.
QLabel* MakeLabel(QWidget* parent, const ControlLayout& c, bool valueLabel) {
    auto* label = new QLabel(QString::fromUtf8(c.caption ? c.caption : ""), parent);
    label->setTextFormat(Qt::PlainText);
    if (valueLabel) {
        label->setAlignment(HorizontalAlignment(c) | Qt::AlignVCenter);
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    } else {
        // Ordinary labels are top-aligned; value labels are centred vertically in their sunken
        // panel.
        label->setAlignment(HorizontalAlignment(c) | Qt::AlignTop);
        // Captions carry their own line breaks; wrapping only where the table asks for it.
        label->setWordWrap(Has(c, ctlflag::kMultiLine));
        // kSunken takes precedence over kBorder; with neither flag, the label has no frame.
        if (Has(c, ctlflag::kSunken)) label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        else if (Has(c, ctlflag::kBorder)) label->setFrameStyle(QFrame::Box | QFrame::Plain);
    }
    return label;
}

// With kMultiLine the row becomes a QPlainTextEdit, and only kReadOnly and kVScroll apply to it.
// Alignment, kNumber and kUpperCase act on the single-line QLineEdit only.
QWidget* MakeEdit(QWidget* parent, const ControlLayout& c) {
    const QString text = QString::fromUtf8(c.caption ? c.caption : "");
    if (Has(c, ctlflag::kMultiLine)) {
        auto* edit = new QPlainTextEdit(text, parent);
        edit->setReadOnly(Has(c, ctlflag::kReadOnly));
        edit->setVerticalScrollBarPolicy(Has(c, ctlflag::kVScroll) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
        return edit;
    }
    auto* edit = new QLineEdit(text, parent);
    edit->setAlignment(HorizontalAlignment(c) | Qt::AlignVCenter);
    edit->setReadOnly(Has(c, ctlflag::kReadOnly));
    if (Has(c, ctlflag::kNumber)) {
        // The validator needs the whole text to match, so only digits, or an empty field, are
        // accepted. The edit owns the validator.
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
    }
    if (Has(c, ctlflag::kUpperCase)) {
        // textEdited fires only on user edits and not on setText, so rewriting the text here does
        // not call the lambda again.
        QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& typed) {
            const QString upper = typed.toUpper();
            if (upper != typed) {
                // setText moves the cursor to the end. Upper-casing keeps the length, so the saved
                // position is put back: typing "b" at position 1 of "AC" leaves "ABC" with the
                // cursor at 2.
                const int cursor = edit->cursorPosition();
                edit->setText(upper);
                edit->setCursorPosition(cursor);
            }
        });
    }
    return edit;
}

// isDefault drives both properties, so only DefPushButton rows answer Enter; every other button
// has autoDefault off.
QPushButton* MakePushButton(QWidget* parent, const ControlLayout& c, bool isDefault) {
    auto* button = new QPushButton(QString::fromUtf8(c.caption ? c.caption : ""), parent);
    // Inside a QDialog every push button is autoDefault unless told otherwise, and Enter
    // in a field would then click whichever button last had focus.
    button->setAutoDefault(isDefault);
    button->setDefault(isDefault);
    return button;
}

// The icon is scaled to the row's pixel rectangle: the About box's 20 x 20 units at (8,16) asks
// for a 30 x 33 pixmap.
QWidget* MakeIcon(QWidget* parent, const ControlLayout& c) {
    auto* label = new QLabel(parent);
    const QRect r = DuToPixels(c.x, c.y, c.width, c.height);
    label->setPixmap(QApplication::windowIcon().pixmap(r.size()));
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

// A kind not listed in the switch falls through to an empty QWidget, so every row still yields a
// widget.
QWidget* MakeWidget(QWidget* parent, const ControlLayout& c) {
    const QString caption = QString::fromUtf8(c.caption ? c.caption : "");
    switch (c.kind) {
    case ControlKind::GroupBox: return new QGroupBox(caption, parent);
    case ControlKind::PushButton: return MakePushButton(parent, c, false);
    case ControlKind::DefPushButton: return MakePushButton(parent, c, true);
    case ControlKind::RadioButton: {
        auto* radio = new QRadioButton(caption, parent);
        // All controls are siblings under one parent, so Qt's auto-exclusivity would tie every
        // radio in the dialog together. With it off, the set is exactly what BuildControls puts in
        // the QButtonGroup.
        radio->setAutoExclusive(false);  // the button group keeps the set exclusive
        return radio;
    }
    case ControlKind::ToggleRadio: {
        // Built as a plain push button (autoDefault off), then made checkable so the button group
        // can hold it checked.
        auto* button = MakePushButton(parent, c, false);
        button->setCheckable(true);
        return button;
    }
    case ControlKind::CheckBox: return new QCheckBox(caption, parent);
    case ControlKind::Label: return MakeLabel(parent, c, false);
    case ControlKind::ValueLabel: return MakeLabel(parent, c, true);
    case ControlKind::Edit: return MakeEdit(parent, c);
    case ControlKind::HScrollBar: return new QScrollBar(Qt::Horizontal, parent);
    case ControlKind::VScrollBar: return new QScrollBar(Qt::Vertical, parent);
    case ControlKind::SpinButton: return new SpinButton(parent);
    case ControlKind::ListBox: return new QListWidget(parent);
    case ControlKind::ComboBox: return new QComboBox(parent);
    case ControlKind::Icon: return MakeIcon(parent, c);
    }
    return new QWidget(parent);
}

} // namespace

// std::lround rounds half away from zero: 15 units → 22.5 → 23 pixels.
int DuToPixelsX(int du) { return static_cast<int>(std::lround(du * kDuToPixelX)); }

// 27 units → 43.875 → 44 pixels.
int DuToPixelsY(int du) { return static_cast<int>(std::lround(du * kDuToPixelY)); }

QRect DuToPixels(int x, int y, int width, int height) {
    // Convert the edges, not the sizes, so that touching rectangles stay touching.
    const int left = DuToPixelsX(x);
    const int top = DuToPixelsY(y);
    // Row (15,27,37,11) has left 23 and right edge 52 → 78, so its width is 55. A row starting at
    // x 52 begins at 78, right after it. Scaling the width alone (55.5 → 56) would make the two
    // overlap.
    return QRect(left, top, DuToPixelsX(x + width) - left, DuToPixelsY(y + height) - top);
}

// Only the pixel size changes; the widget's font family and other attributes stay. Child widgets
// inherit the font unless they set their own.
void ApplyBaseFont(QWidget* widget) {
    QFont font = widget->font();
    font.setPixelSize(kBaseFontPixels);
    widget->setFont(font);
}

// current is the open radio set. Null means the next radio opens a new group even without
// kGroupStart.
BuiltControls BuildControls(QWidget* parent, const ControlLayout* controls, std::size_t count) {
    BuiltControls built;
    built.widgets.reserve(count);
    QButtonGroup* current = nullptr;
    std::vector<QWidget*> groupBoxes;

    for (std::size_t i = 0; i < count; ++i) {
        const ControlLayout& c = controls[i];
        QWidget* widget = MakeWidget(parent, c);
        // The decimal id is what FindControl searches for; rows with kNoId stay unnamed.
        if (c.id != kNoId) widget->setObjectName(QString::number(c.id));
        widget->setGeometry(DuToPixels(c.x, c.y, c.width, c.height));
        // Widgets hidden or disabled here before the parent is shown stay that way when it is
        // shown.
        if (Has(c, ctlflag::kDisabled)) widget->setEnabled(false);
        if (Has(c, ctlflag::kInvisible)) widget->setVisible(false);
        if (c.kind == ControlKind::GroupBox) groupBoxes.push_back(widget);
        // Only MakePushButton builds DefPushButton rows, so the cast matches. A later
        // DefPushButton row replaces an earlier one.
        if (c.kind == ControlKind::DefPushButton) built.defaultButton = static_cast<QPushButton*>(widget);

        if (IsRadio(c.kind)) {
            // Example: row 101 (kGroupStart) opens a group, 102 and 103 join it, the edit 104
            // leaves it open, and 106 (kGroupStart) opens the second.
            if (current == nullptr || Has(c, ctlflag::kGroupStart)) {
                current = new QButtonGroup(parent);
                current->setExclusive(true);
                built.radioGroups.push_back(current);
            }
            // The group's button id is the control id, so idClicked reports table ids.
            current->addButton(static_cast<QAbstractButton*>(widget), c.id);
        } else if (Has(c, ctlflag::kGroupStart)) {
            // A non-radio row flagged kGroupStart closes the set, so the next radio starts a new
            // group.
            current = nullptr;
        }
        built.widgets.push_back(widget);
    }

    // Group boxes are drawn behind the controls they frame, whatever their table order.
    for (QWidget* box : groupBoxes) box->lower();
    // Each lower() sends a box to the bottom, so a box listed later ends up beneath one listed
    // earlier.
    return built;
}

// A null caption gives an empty title. The size is the fixed pixel size of width and height
// measured from the origin: 318 x 111 units → 477 x 180.
BuiltControls BuildDialog(QDialog* dialog, const DialogLayout& layout) {
    dialog->setWindowTitle(QString::fromUtf8(layout.caption ? layout.caption : ""));
    ApplyBaseFont(dialog);
    dialog->setFixedSize(DuToPixelsX(layout.width), DuToPixelsY(layout.height));
    return BuildControls(dialog, layout.controls, layout.count);
}

} // namespace sltx::ui
