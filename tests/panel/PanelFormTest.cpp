// The form itself: every bound control exists with the right kind, nothing
// overlaps, and no caption or value is clipped at the base font.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <map>
#include <set>

#include "document/CameraController.h"
#include "document/CameraDocument.h"
#include "camera/RegisterTable.h"
#include "panel/ControlPanel.h"
#include "panel/PanelBinding.h"
#include "res/PanelFormLayout.h"
#include "support/RecordingHostUi.h"

namespace {

using sltx::ControlKind;
using sltx::ControlLayout;

// Maps every form control that has an ID to its layout row. A duplicate ID fails the test, and
// emplace keeps the first row.
std::map<int, const ControlLayout*> ById() {
    std::map<int, const ControlLayout*> rows;
    const sltx::DialogLayout& form = sltx::panelform::Layout();
    for (std::size_t i = 0; i < form.count; ++i) {
        const ControlLayout& c = form.controls[i];
        if (c.id != sltx::kNoId) {
            EXPECT_TRUE(rows.emplace(c.id, &c).second) << "id " << c.id << " twice";
        }
    }
    return rows;
}

TEST(PanelForm, BindingsMatchTheFormControls) {
    const auto rows = ById();
    const sltx::DialogLayout& form = sltx::panelform::Layout();
    EXPECT_EQ(form.id, 101);
    EXPECT_EQ(form.width, 476);
    EXPECT_EQ(form.height, 415);
    // An ID missing from the form maps to Icon, so it fails any check that expects another kind.
    auto kind = [&rows](int id) { return rows.count(id) ? rows.at(id)->kind : ControlKind::Icon; };

    // Ordinary radios for SHUTTER SPEED, ACCEL and the digit choice; toggle radios elsewhere.
    for (const sltx::panel::RadioGroup& g : sltx::panel::RadioGroups()) {
        // Among the bound groups only ACCEL uses ordinary radios; the shutter buttons and the
        // digit choice are checked separately below.
        const ControlKind expected =
            std::string(g.name) == "ACCEL" ? ControlKind::RadioButton : ControlKind::ToggleRadio;
        for (const auto& b : g.buttons) EXPECT_EQ(kind(b.buttonId), expected) << g.name << " " << b.buttonId;
    }
    for (const auto& b : sltx::panel::ShutterGroup().buttons)
        EXPECT_EQ(kind(b.buttonId), ControlKind::RadioButton) << b.buttonId;
    for (int id : {1163, 1164}) EXPECT_EQ(kind(id), ControlKind::RadioButton) << id;
    for (const sltx::panel::SliderBinding& s : sltx::panel::Sliders()) {
        EXPECT_EQ(kind(s.sliderId), s.vertical ? ControlKind::VScrollBar : ControlKind::HScrollBar) << s.sliderId;
        EXPECT_EQ(kind(s.labelId), ControlKind::ValueLabel) << s.labelId;
        // Sliders without a caption carry kNoCaption and skip the caption check.
        if (s.captionId != sltx::panel::kNoCaption) {
            EXPECT_EQ(kind(s.captionId), ControlKind::Label) << s.captionId;
        }
    }
    // Captions as the camera tool shows them, blanks kept.
    const std::map<int, std::string> captions = {
        {1070, "VD CONT"},          {1178, "12bit"},          {1014, "VARIABLE"},     {1006, "1/70"},
        {1144, "VNEDOR NAME : "},   {1146, "SERIAL NUMBER : "}, {1148, "****************"},
        {1151, "******"},           {1206, "Vtf_l1(64)"},     {1208, "V_precharge(101)"}, {1156, "SET"},
        {1142, "WRITE"},            {1163, "7 digits"},       {1023, "8AREA"},        {1202, "AREA8"},
        {1109, "POLARITY"},         {1111, "12pinOUT"},       {1127, "TEST PATTERN"}, {1152, "SET SERIAL NUMBER"},
    };
    // Captions are compared verbatim, so trailing blanks and spelling must match exactly.
    for (const auto& [id, text] : captions) {
        ASSERT_TRUE(rows.count(id)) << id;
        EXPECT_EQ(rows.at(id)->caption, text) << id;
    }
    EXPECT_EQ(kind(1141), ControlKind::SpinButton);
    EXPECT_EQ(kind(1140), ControlKind::Edit);
    // The two invisible buttons are hidden by a layout flag, not by the panel's own code.
    for (int id : {1070, 1178}) EXPECT_TRUE(rows.at(id)->flags & sltx::ctlflag::kInvisible) << id;
    for (int id : {1127, 1129, 1130, 1131, 1132}) EXPECT_TRUE(rows.at(id)->flags & sltx::ctlflag::kDisabled) << id;
    for (int id : {1056, 1047, 1025, 1030}) EXPECT_TRUE(rows.at(id)->flags & sltx::ctlflag::kAlignRight) << id;
    for (int id : {1029, 1027, 1064}) EXPECT_FALSE(rows.at(id)->flags & sltx::ctlflag::kAlignRight) << id;
}

// Every control, including group boxes and invisible ones, must lie inside the form. Only visible
// controls other than group boxes are checked against each other for overlap.
TEST(PanelForm, VisibleControlsDoNotOverlapAndStayOnTheForm) {
    const sltx::DialogLayout& form = sltx::panelform::Layout();
    std::vector<const ControlLayout*> placed;
    for (std::size_t i = 0; i < form.count; ++i) {
        const ControlLayout& c = form.controls[i];
        EXPECT_GE(c.x, 0);
        EXPECT_LE(c.x + c.width, form.width) << c.id;
        EXPECT_LE(c.y + c.height, form.height) << c.id;
        if (c.kind != ControlKind::GroupBox && !(c.flags & sltx::ctlflag::kInvisible)) placed.push_back(&c);
    }
    for (std::size_t i = 0; i < placed.size(); ++i) {
        for (std::size_t j = i + 1; j < placed.size(); ++j) {
            const ControlLayout& a = *placed[i];
            const ControlLayout& b = *placed[j];
            // Two rectangles are apart when one lies wholly left of, right of, above or below the
            // other. Shared edges count as apart because the comparison is <=.
            const bool apart = a.x + a.width <= b.x || b.x + b.width <= a.x || a.y + a.height <= b.y ||
                               b.y + b.height <= a.y;
            EXPECT_TRUE(apart) << a.id << " \"" << a.caption << "\" overlaps " << b.id << " \"" << b.caption << "\"";
        }
    }
}

// Builds the real panel on an unopened controller so widget sizes come from the panel's own
// initialization.
TEST(PanelForm, NoCaptionOrValueIsClipped) {
    sltx::test::RecordingHostUi ui;
    CameraController camera;
    CameraDocument doc(camera);
    ControlPanel view(&doc);
    view.InitializePanel();
    const sltx::DialogLayout& form = sltx::panelform::Layout();
    for (std::size_t i = 0; i < form.count; ++i) {
        const ControlLayout& c = form.controls[i];
        QWidget* w = view.Control(c.id);
        // Form rows the panel created no widget for, and invisible controls, are skipped.
        if (!w || (c.flags & sltx::ctlflag::kInvisible)) continue;
        const QFontMetrics fm(w->font());
        if (auto* radio = qobject_cast<QRadioButton*>(w)) {
            // Radio buttons are measured by sizeHint, which includes the indicator as well as the
            // text.
            EXPECT_LE(radio->sizeHint().width(), radio->width()) << c.id << " " << c.caption << " hint "
                                                                  << radio->sizeHint().width();
        } else if (auto* button = qobject_cast<QPushButton*>(w)) {
            // A push button needs 8 pixels of room beyond its text advance.
            EXPECT_LE(fm.horizontalAdvance(button->text()) + 8, button->width()) << c.id << " " << c.caption;
        } else if (auto* label = qobject_cast<QLabel*>(w); label && c.kind == ControlKind::Label) {
            // contentsRect excludes the label's frame, so the text must fit inside it.
            EXPECT_LE(fm.horizontalAdvance(label->text()), label->contentsRect().width()) << c.id << " " << c.caption;
        }
    }
    // The widest value of every slider as the label shows it, padding blanks
    // included, inside the label's frame.
    for (const sltx::panel::SliderBinding& s : sltx::panel::Sliders()) {
        auto* label = qobject_cast<QLabel*>(view.Control(s.labelId));
        ASSERT_TRUE(label);
        // Vertical sliders try 1088, 2037 and 2048, the widest line values of both models.
        // Horizontal sliders try their register maximum and 0.
        for (const int value : {s.vertical ? 1088 : GetMax(s.registerIndex, true), s.vertical ? 2037 : 0,
                                s.vertical ? 2048 : 0}) {
            const QString text = QString::fromStdString(sltx::panel::FormatValueLabel(s.sliderId, value));
            label->setText(text);
            EXPECT_LE(QFontMetrics(label->font()).horizontalAdvance(label->text()), label->contentsRect().width())
                << s.labelId << " \"" << text.toStdString() << "\" in " << label->contentsRect().width();
        }
    }
    // Button 1006's other caption.
    auto* shutter = qobject_cast<QRadioButton*>(view.Control(1006));
    // 1/38 is the caption that 2048-line models give this button, so it must fit as well as the
    // layout's 1/70.
    shutter->setText("1/38");
    EXPECT_LE(shutter->sizeHint().width(), shutter->width());
}

} // namespace
