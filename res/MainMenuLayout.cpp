/*
 * Holds the main menu bar, its items and its keyboard accelerators as constant tables. Each getter
 * returns the table's start and writes its length into count. Items name their menu by its index
 * on the bar.
 */
#include "res/MainMenuLayout.h"

#include <iterator>

namespace sltx::menu {
namespace {

// Positions 0, 1 and 2 are the menu values used in kItems.
constexpr MenuTitle kMenus[] = {{"&File"}, {"&Interface"}, {"&Help"}};

// Items are listed menu by menu in display order, and Recent File is always shown grayed.
// Separators share the id kSeparator, so ids here are not unique.
constexpr MenuItem kItems[] = {
    {0, "&Open...\tCtrl+O", kFileOpen, false},
    {0, "&Save\tCtrl+S", kFileSave, false},
    {0, "Save &As...", kFileSaveAs, false},
    {0, "", kSeparator, false},
    {0, "Recent File", kRecentFile1, true},
    {0, "", kSeparator, false},
    {0, "E&xit", kAppExit, false},
    {1, "Manual Command...", kManualCommand, false},
    {1, "&Read From Camera\tCtrl+R", kReadFromCamera, false},
    {1, "&Write To Camera\tCtrl+W", kWriteToCamera, false},
    {1, "", kSeparator, false},
    {1, "Seria&l Port...\tCtrl+L ", kSerialPort, false},
    {1, "Command Menu ", kCommandMenu, false},
    {1, "Defects Correction", kDefectsCorrection, false},
    {2, "&About SL-TX(R)700_900NCK...", kAppAbout, false},
};

// Read, Write and Command Menu keys carry their own ids, apart from the menu items' ids, while
// Ctrl+O and Ctrl+S reuse the item ids. Copy, Cut, Paste and Undo each have two key sequences.
constexpr Accelerator kAccelerators[] = {
    {"Ctrl+N", kFileNew},         {"Ctrl+O", kFileOpen},        {"Ctrl+S", kFileSave},
    {"Ctrl+R", kReadFromCameraKey}, {"Ctrl+W", kWriteToCameraKey}, {"Ctrl+P", kCommandMenuKey},
    {"Ctrl+C", kEditCopy},        {"Ctrl+Ins", kEditCopy},      {"Ctrl+X", kEditCut},
    {"Shift+Del", kEditCut},      {"Ctrl+V", kEditPaste},       {"Shift+Ins", kEditPaste},
    {"Ctrl+Z", kEditUndo},        {"Alt+Backspace", kEditUndo}, {"F6", kNextPane},
    {"Shift+F6", kPrevPane},
};

} // namespace

const MenuTitle* Menus(std::size_t& count) {
    count = std::size(kMenus);
    return kMenus;
}

const MenuItem* Items(std::size_t& count) {
    count = std::size(kItems);
    return kItems;
}

const Accelerator* Accelerators(std::size_t& count) {
    count = std::size(kAccelerators);
    return kAccelerators;
}

} // namespace sltx::menu
