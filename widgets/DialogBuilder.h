#pragma once
// Builds Qt widgets from a constant layout table (res/DialogLayout.h).
//
// What the builder does for every row of the table:
//  - geometry: the rectangle in dialog units becomes pixels (DuToPixels);
//  - objectName: the numeric id ("1119"), so FindControl<T>(parent, 1119) finds it;
//    rows with kNoId get no name;
//  - kind -> widget:
//      GroupBox      QGroupBox, a sibling of its controls (never their parent), kept
//                    behind every other control so it never takes their clicks
//      PushButton    QPushButton, autoDefault off (Enter must not click it)
//      DefPushButton QPushButton, the default button (autoDefault and default on)
//      RadioButton   QRadioButton
//      ToggleRadio   checkable QPushButton (a radio drawn as a push button)
//      CheckBox      QCheckBox
//      Label         QLabel, plain text, top-aligned; word-wrapped with ctlflag::kMultiLine
//      ValueLabel    QLabel, plain text, sunken panel, vertically centred
//      Edit          QLineEdit (QPlainTextEdit with ctlflag::kMultiLine)
//      HScrollBar    QScrollBar, horizontal;  VScrollBar  QScrollBar, vertical
//      SpinButton    sltx::ui::SpinButton (up/down arrows, signal Stepped(+1/-1))
//      ListBox       QListWidget;  ComboBox  QComboBox
//      Icon          QLabel showing the application icon, scaled to the rectangle
//  - radio sets: every RadioButton/ToggleRadio joins the current exclusive QButtonGroup,
//    whose button id is the control id. A radio flagged ctlflag::kGroupStart begins a new
//    group; any other control flagged kGroupStart closes the current one, so the next
//    radio begins a new group as well. Rows between two radios of one set that are not
//    radios (an edit, a button) belong to no group;
//  - flags: kDisabled -> disabled, kInvisible -> hidden, kAlignRight / kAlignCenter ->
//    horizontal alignment of labels and edits, kSunken -> sunken frame, kBorder -> box
//    frame on labels, kReadOnly / kUpperCase / kNumber -> edit behaviour, kVScroll -> a
//    vertical scroll bar on a multi-line edit.
//
// Control ids repeat across dialogs: always look a control up inside its own dialog.

#include <QDialog>
#include <QString>
#include <QWidget>
#include <vector>

#include "res/DialogLayout.h"

class QButtonGroup;
class QPushButton;

namespace sltx::ui {

// Pixels of a length or a rectangle in dialog units (x: 1.5 px, y: 1.625 px per unit).
int DuToPixelsX(int du);
int DuToPixelsY(int du);
QRect DuToPixels(int x, int y, int width, int height);

// Widgets made from one table.
struct BuiltControls {
    std::vector<QWidget*> widgets;            // one per table row, in table order
    std::vector<QButtonGroup*> radioGroups;   // one per radio set, in table order
    QPushButton* defaultButton = nullptr;     // the DefPushButton row, if any
};

// Gives a widget the 8-point base font the dialog units are measured in.
void ApplyBaseFont(QWidget* widget);

// Creates the widgets of the rows as children of parent. The button groups are owned
// by parent as well.
BuiltControls BuildControls(QWidget* parent, const ControlLayout* controls, std::size_t count);

// Sets the dialog's title, base font and fixed size from the layout and builds its
// controls.
BuiltControls BuildDialog(QDialog* dialog, const DialogLayout& layout);

// The control with this id inside parent (searched recursively), or nullptr.
template <class T>
T* FindControl(const QWidget* parent, int id) {
    return parent ? parent->findChild<T*>(QString::number(id)) : nullptr;
}

} // namespace sltx::ui
