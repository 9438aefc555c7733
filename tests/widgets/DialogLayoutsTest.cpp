// Every dialog and the control panel's form as the user sees them: title and
// size of each dialog, and the rectangle of each control whose position the
// camera tool's layout fixes, in dialog units, checked on the built widgets.

#include <QApplication>
#include <QDialog>
#include <QIcon>
#include <QPixmap>
#include <QGroupBox>
#include <QLabel>
#include <gtest/gtest.h>

#include <vector>

#include "res/AboutLayout.h"
#include "res/ChannelSetupLayout.h"
#include "res/DefectsLayout.h"
#include "res/ManualCommandLayout.h"
#include "res/PanelFormLayout.h"
#include "res/RegisterEditorLayout.h"
#include "widgets/DialogBuilder.h"

namespace {

using sltx::DialogLayout;
using sltx::ui::DuToPixels;

// A control found by its id, or (for one without an id) by its caption; an
// empty caption and no id means the icon.
struct Placed {
    int id;
    const char* caption;
    int x, y, width, height;
};

struct Expected {
    const char* what;
    const DialogLayout& layout;
    int resourceId;
    const char* title;
    int width, height;
    std::vector<Placed> controls;
};

QWidget* Find(QDialog& dialog, const Placed& p) {
    if (p.id != sltx::kNoId) return sltx::ui::FindControl<QWidget>(&dialog, p.id);
    for (QGroupBox* box : dialog.findChildren<QGroupBox*>())
        if (box->title() == QString::fromUtf8(p.caption)) return box;
    for (QLabel* label : dialog.findChildren<QLabel*>()) {
        if (*p.caption == '\0' ? !label->pixmap().isNull() : label->text() == QString::fromUtf8(p.caption))
            return label;
    }
    return nullptr;
}

const std::vector<Expected>& Dialogs() {
    constexpr int kNone = sltx::kNoId;
    static const std::vector<Expected> dialogs = {
        {"About", sltx::about::Layout(), 100, "About SL-TX(R)700_900NCK", 223, 55,
         {{kNone, "", 8, 16, 20, 20},
          {kNone, "SL-TX(R)700_900NCK Remote\n For Windows XP/2000/NT/Me/98  Ver. 0.8.6.0", 32, 7, 150, 17},
          {1, "OK", 184, 7, 32, 14}}},
        // The setup dialog keeps its controls where they were and has grown below
        // them by the box that shows and maps the COM port's device.
        {"Select Communication System", sltx::commsetup::Layout(), 132, "Select Communication System", 318, 160,
         {{1119, "COM 1", 15, 27, 37, 11},   {1120, "COM 2", 15, 42, 37, 11},   {1121, "COM 3", 15, 57, 37, 11},
          {1122, "COM 4", 15, 72, 37, 11},   {1123, "COM 5", 15, 87, 37, 11},   {1124, "COM 6", 56, 27, 37, 11},
          {1125, "COM 7", 56, 42, 37, 11},   {1126, "COM 8", 56, 57, 37, 11},   {1127, "COM 9", 56, 72, 37, 11},
          {1128, "COM10", 56, 87, 37, 11},   {1106, "Euresys", 170, 27, 61, 11}, {1107, "Matrox", 240, 27, 61, 11},
          {1108, "Other Factory", 170, 43, 61, 11}, {1109, "", 170, 57, 88, 12}, {2110, "Browse", 272, 57, 29, 12},
          {1132, " 9600", 109, 29, 34, 10},  {1133, "115200", 109, 42, 40, 10}, {1111, "OPEN", 192, 88, 39, 17},
          {1112, "CANCEL", 241, 88, 39, 17}, {1131, "Select Board Maker", 166, 17, 140, 59},
          {1113, ".so", 259, 60, 10, 8},     {1118, "RS-232C Setting", 7, 7, 150, 99},
          {1130, "Baud Rate", 103, 17, 50, 41}}},
        {"Manual Command", sltx::kManualCommandLayout, 135, "Manual Command", 212, 111, {}},
        {"Command Menu", sltx::kRegisterEditorLayout, 138, "Command Menu", 286, 326, {}},
        {"Defects Correction", sltx::kDefectsLayout, 130, "DEFECTS CORRECTION MENU", 164, 251, {}},
        {"control panel form", sltx::panelform::Layout(), 101, "", 476, 415,
         {{kNone, "TRIGGER", 7, 7, 102, 159},       {kNone, "MODE", 13, 17, 46, 73},
          {1110, "SOURCE", 61, 17, 46, 44},         {1109, "POLARITY", 61, 63, 45, 44},
          {1108, "SHUTTER SPEED", 112, 7, 99, 159}, {1124, "ACCEL", 216, 7, 41, 159},
          {kNone, "CAMERA LINK", 262, 7, 144, 75},  {kNone, "DATA BIT", 267, 19, 39, 46},
          {kNone, "CONFIG", 313, 19, 41, 58},       {kNone, "CLK", 359, 19, 41, 46},
          {1128, "FACTORY", 412, 22, 46, 35},       {1111, "12pinOUT", 411, 70, 47, 63},
          {1212, "FLIP", 262, 86, 71, 47},          {1127, "TEST PATTERN", 335, 86, 71, 47},
          {1114, "PARTIAL SCAN", 7, 175, 461, 136}, {1152, "SET SERIAL NUMBER", 204, 351, 112, 55},
          {1143, "CAMERA INFORMATION", 320, 351, 146, 56}}},
    };
    return dialogs;
}

TEST(DialogLayouts, TitlesSizesAndControlRectangles) {
    // The About box shows the program's icon; any icon will do here.
    QPixmap icon(32, 32);
    icon.fill(Qt::darkBlue);
    QApplication::setWindowIcon(QIcon(icon));
    for (const Expected& e : Dialogs()) {
        SCOPED_TRACE(e.what);
        EXPECT_EQ(e.layout.id, e.resourceId);
        EXPECT_EQ(e.layout.width, e.width);
        EXPECT_EQ(e.layout.height, e.height);
        QDialog dialog;
        sltx::ui::BuildDialog(&dialog, e.layout);
        EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8(e.title));
        EXPECT_EQ(dialog.size(), DuToPixels(0, 0, e.width, e.height).size());
        for (const Placed& p : e.controls) {
            QWidget* w = Find(dialog, p);
            ASSERT_NE(w, nullptr) << p.id << " \"" << p.caption << "\"";
            EXPECT_EQ(w->geometry(), DuToPixels(p.x, p.y, p.width, p.height)) << p.id << " \"" << p.caption << "\"";
        }
    }
}

// The eight partial-scan areas: 52 x 101 each, side by side between x 11 and
// 412, on one line at y 205 or 206.
TEST(DialogLayouts, PartialScanAreasSitSideBySide) {
    QDialog form;
    sltx::ui::BuildDialog(&form, sltx::panelform::Layout());
    int previousRight = 0;
    for (int area = 1; area <= 8; ++area) {
        const QString caption = QStringLiteral("AREA%1").arg(area);
        QGroupBox* box = sltx::ui::FindControl<QGroupBox>(&form, 1194 + area);
        ASSERT_NE(box, nullptr) << area;
        EXPECT_EQ(box->title(), caption);
        const QRect du = DuToPixels(0, 0, 52, 101);
        EXPECT_EQ(box->size(), du.size()) << area;
        EXPECT_TRUE(box->y() == DuToPixels(0, 205, 1, 1).y() || box->y() == DuToPixels(0, 206, 1, 1).y()) << area;
        EXPECT_GE(box->x(), area == 1 ? DuToPixels(11, 0, 1, 1).x() : previousRight) << area;
        previousRight = box->x() + box->width();
    }
    EXPECT_LE(previousRight, DuToPixels(412, 0, 52, 1).right() + 1);
}

} // namespace
