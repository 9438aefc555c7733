// Widgets built from a layout table: geometry, ids, radio sets, default button,
// group boxes and flags, checked through the real widgets.
#include <QButtonGroup>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include "widgets/DialogBuilder.h"
#include "widgets/SpinButton.h"

using namespace sltx;
using sltx::ui::FindControl;

namespace {

// A small form in the shape of a setup dialog: toggle radios, an edit and a
// button between two radio sets, the group boxes listed last.
constexpr ControlLayout kControls[] = {
    {101, ControlKind::ToggleRadio, "A", 15, 27, 37, 11, ctlflag::kGroupStart},
    {102, ControlKind::ToggleRadio, "B", 15, 42, 37, 11, ctlflag::kNone},
    {103, ControlKind::ToggleRadio, "C", 56, 27, 37, 11, ctlflag::kNone},
    {104, ControlKind::Edit, "", 100, 27, 60, 12, ctlflag::kBorder | ctlflag::kAutoHScroll},
    {105, ControlKind::PushButton, "Push", 100, 45, 30, 12, ctlflag::kDisabled},
    {106, ControlKind::RadioButton, "x", 170, 27, 34, 10, ctlflag::kGroupStart},
    {107, ControlKind::RadioButton, "y", 170, 42, 34, 10, ctlflag::kNone},
    {108, ControlKind::DefPushButton, "OK", 192, 88, 39, 17, ctlflag::kNone},
    {109, ControlKind::PushButton, "Other", 241, 88, 39, 17, ctlflag::kNone},
    {110, ControlKind::ValueLabel, "12", 100, 60, 30, 10, ctlflag::kAlignRight},
    {111, ControlKind::Label, "hidden", 100, 72, 30, 8, ctlflag::kInvisible | ctlflag::kAlignCenter},
    {112, ControlKind::SpinButton, "", 135, 60, 10, 14, ctlflag::kNone},
    {120, ControlKind::GroupBox, "Choices", 10, 17, 89, 85, ctlflag::kNone},
    {kNoId, ControlKind::GroupBox, "Unnamed", 165, 17, 50, 41, ctlflag::kNone},
};
// Dialog 900 is 318 x 111 dialog units, which DialogTitleSizeAndIds expects as 477 x 180 pixels:
// 318 × 1.5 = 477 and 111 × 1.625 = 180.375, rounded to 180.
constexpr DialogLayout kLayout{900, "Test Dialog", 318, 111, kControls, std::size(kControls)};

// Each test gets a freshly built dialog. built holds raw pointers to widgets and groups that
// dialog owns; it is declared after dialog, so it is destroyed first.
class DialogBuilderTest : public ::testing::Test {
protected:
    // The tests click, focus, type into and hit-test the widgets, so the dialog is shown and the
    // test waits until the window is exposed before any of that.
    void SetUp() override {
        built = ui::BuildDialog(&dialog, kLayout);
        dialog.show();
        // An ASSERT failing in SetUp stops the test before its body runs.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    }
    QDialog dialog;
    ui::BuiltControls built;
};

// Pure arithmetic, no dialog needed: x is scaled by 1.5 and y by 1.625, with each edge rounded
// half away from zero.
TEST(DialogUnits, ConvertEdgesToPixels) {
    // Left 15 → 22.5 → 23 and top 27 → 43.875 → 44. The right edge 52 → 78 gives width 55, and the
    // bottom edge 38 → 61.75 → 62 gives height 18.
    EXPECT_EQ(ui::DuToPixels(15, 27, 37, 11), QRect(23, 44, 55, 18));
    // The whole dialog: 318 → 477 and 111 → 180.375 → 180.
    EXPECT_EQ(ui::DuToPixels(0, 0, 318, 111), QRect(0, 0, 477, 180));
    // Touching rectangles stay touching after rounding.
    EXPECT_EQ(ui::DuToPixels(15, 27, 37, 11).right() + 1, ui::DuToPixels(52, 27, 10, 11).left());
}

// The dialog's title, its fixed pixel size, lookup by id and the default button, checked on the
// built dialog.
TEST_F(DialogBuilderTest, DialogTitleSizeAndIds) {
    EXPECT_EQ(dialog.windowTitle(), "Test Dialog");
    EXPECT_EQ(dialog.size(), QSize(477, 180));
    // One widget per row, group boxes included, so 14 here.
    ASSERT_EQ(built.widgets.size(), std::size(kControls));
    // Row 101 is a ToggleRadio, which is built as a checkable QPushButton, so it is found under
    // that type.
    auto* a = FindControl<QPushButton>(&dialog, 101);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->geometry(), QRect(23, 44, 55, 18));
    EXPECT_NE(FindControl<QLineEdit>(&dialog, 104), nullptr);
    // findChild only returns a child of the requested type, so asking for the wrong type gives
    // nullptr.
    EXPECT_EQ(FindControl<QLineEdit>(&dialog, 101), nullptr);  // wrong type
    EXPECT_EQ(FindControl<QWidget>(&dialog, 999), nullptr);
    // The last row is the group box with kNoId, so it has no objectName.
    EXPECT_TRUE(built.widgets.back()->objectName().isEmpty());
    EXPECT_EQ(built.defaultButton, FindControl<QPushButton>(&dialog, 108));
}

// Row 101 opens the first set and 102 and 103 join it. The edit 104 and the button 105 have no
// kGroupStart, so they leave that set open without joining it. Row 106 opens the second set, which
// 107 joins.
TEST_F(DialogBuilderTest, RadioSetsAreSeparateExclusiveGroups) {
    ASSERT_EQ(built.radioGroups.size(), 2u);
    auto* a = FindControl<QPushButton>(&dialog, 101);
    auto* c = FindControl<QPushButton>(&dialog, 103);
    auto* x = FindControl<QRadioButton>(&dialog, 106);
    auto* y = FindControl<QRadioButton>(&dialog, 107);
    EXPECT_TRUE(a->isCheckable());
    EXPECT_EQ(a->group(), built.radioGroups[0]);
    EXPECT_EQ(x->group(), built.radioGroups[1]);
    // The group's button id is the control id, so idClicked reports 103 for c.
    EXPECT_EQ(built.radioGroups[0]->id(c), 103);
    EXPECT_EQ(built.radioGroups[0]->buttons().size(), 3);

    // Only the first set's idClicked is watched, so the click on x must not show up here.
    QSignalSpy clicked(built.radioGroups[0], &QButtonGroup::idClicked);
    QTest::mouseClick(a, Qt::LeftButton);
    QTest::mouseClick(x, Qt::LeftButton);
    // Clicking c unchecks a because the first group is exclusive.
    QTest::mouseClick(c, Qt::LeftButton);
    EXPECT_FALSE(a->isChecked());
    EXPECT_TRUE(c->isChecked());
    EXPECT_TRUE(x->isChecked());  // the other set is untouched
    QTest::mouseClick(y, Qt::LeftButton);
    EXPECT_FALSE(x->isChecked());
    // Two clicks landed on the first set: a (101), then c (103).
    ASSERT_EQ(clicked.count(), 2);
    EXPECT_EQ(clicked.at(1).at(0).toInt(), 103);
}

// Box 120 spans (10,17)-(99,102) in dialog units and so covers row 101 at (15,27), yet it is the
// control's sibling and not its parent.
TEST_F(DialogBuilderTest, GroupBoxesAreSiblingsBehindTheirControls) {
    auto* box = FindControl<QGroupBox>(&dialog, 120);
    auto* a = FindControl<QPushButton>(&dialog, 101);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(a->parentWidget(), &dialog);
    // The box was lowered behind its controls, so a hit test at a's centre finds a and not the
    // box.
    EXPECT_EQ(dialog.childAt(a->geometry().center()), a);  // the box does not take the click
    // Because the box is not a's parent, disabling it does not disable a.
    box->setEnabled(false);
    EXPECT_TRUE(a->isEnabled());
}

// The edit sits in a QDialog, where Return goes to the default button. This test checks that it
// reaches only row 108.
TEST_F(DialogBuilderTest, EnterInAFieldClicksOnlyTheDefaultButton) {
    auto* ok = FindControl<QPushButton>(&dialog, 108);
    auto* other = FindControl<QPushButton>(&dialog, 109);
    EXPECT_TRUE(ok->isDefault());
    EXPECT_FALSE(other->autoDefault());
    // Toggle radios are built through the same push-button path, so autoDefault is off for them
    // too.
    EXPECT_FALSE(FindControl<QPushButton>(&dialog, 101)->autoDefault());
    QSignalSpy okClicked(ok, &QPushButton::clicked);
    QSignalSpy otherClicked(other, &QPushButton::clicked);
    other->setFocus();  // focus once on a plain button must not make it the Enter target
    auto* edit = FindControl<QLineEdit>(&dialog, 104);
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(okClicked.count(), 1);
    EXPECT_EQ(otherClicked.count(), 0);
}

// kDisabled, kInvisible, the alignment flags and the ValueLabel's sunken frame, read back from the
// widgets.
TEST_F(DialogBuilderTest, FlagsApply) {
    EXPECT_FALSE(FindControl<QPushButton>(&dialog, 105)->isEnabled());
    auto* hidden = FindControl<QLabel>(&dialog, 111);
    // The row stays hidden even though the dialog was shown, because it was hidden before the
    // first show.
    EXPECT_FALSE(hidden->isVisible());
    EXPECT_TRUE(hidden->alignment() & Qt::AlignHCenter);
    auto* value = FindControl<QLabel>(&dialog, 110);
    // A ValueLabel always gets the sunken panel, with no frame flag needed.
    EXPECT_EQ(value->frameShadow(), QFrame::Sunken);
    EXPECT_TRUE(value->alignment() & Qt::AlignRight);
    EXPECT_EQ(value->text(), "12");
}

// SpinButton emits one Stepped per unit step with its sign, so stepBy(-2) gives two signals of -1.
TEST_F(DialogBuilderTest, SpinButtonReportsOneSignedStepPerStep) {
    auto* spin = FindControl<ui::SpinButton>(&dialog, 112);
    ASSERT_NE(spin, nullptr);
    QSignalSpy stepped(spin, &ui::SpinButton::Stepped);
    spin->stepUp();
    spin->stepBy(-2);
    // That is 1 from stepUp plus 2 from stepBy(-2).
    ASSERT_EQ(stepped.count(), 3);
    EXPECT_EQ(stepped.at(0).at(0).toInt(), 1);
    EXPECT_EQ(stepped.at(2).at(0).toInt(), -1);
}

} // namespace
