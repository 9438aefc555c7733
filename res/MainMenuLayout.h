#pragma once
// Resource 128: the main window's menu bar and its accelerators.

#include <cstddef>

namespace sltx::menu {

// Command ids.
inline constexpr int kFileNew = 57600;
inline constexpr int kFileOpen = 57601;
inline constexpr int kFileSave = 57603;
inline constexpr int kFileSaveAs = 57604;
inline constexpr int kRecentFile1 = 57616;
inline constexpr int kRecentFileLast = 57631;   // the id range of recent files
inline constexpr int kRecentFileCount = 4;      // entries that exist
inline constexpr int kAppExit = 57665;
inline constexpr int kAppAbout = 57664;
inline constexpr int kSerialPort = 32772;
inline constexpr int kReadFromCamera = 32773;
inline constexpr int kReadFromCameraKey = 32774;
inline constexpr int kWriteToCamera = 32775;
inline constexpr int kWriteToCameraKey = 32776;
inline constexpr int kManualCommand = 32777;
inline constexpr int kDefectsCorrection = 32778;
inline constexpr int kCommandMenu = 32779;
inline constexpr int kCommandMenuKey = 32780;
inline constexpr int kEditCopy = 57634;
inline constexpr int kEditCut = 57635;
inline constexpr int kEditPaste = 57637;
inline constexpr int kEditUndo = 57643;
inline constexpr int kNextPane = 57680;
inline constexpr int kPrevPane = 57681;

inline constexpr int kStatusBarId = 59393;
inline constexpr int kComIndicatorId = 59142;

inline constexpr int kSeparator = 0;   // command id of a separator row

struct MenuItem {
    int menu;            // index of the menu on the bar
    const char* text;    // item text; "\t" separates the key text shown beside it
    int id;              // command id (its string holds the status-bar prompt), kSeparator
    bool grayed;         // shown disabled whatever the handlers say
};

struct MenuTitle {
    const char* text;
};

struct Accelerator {
    const char* keys;    // key sequence in portable text form ("Ctrl+R")
    int id;
};

const MenuTitle* Menus(std::size_t& count);
const MenuItem* Items(std::size_t& count);
const Accelerator* Accelerators(std::size_t& count);

// Items removed from the Interface menu outside the developer mode, then the
// item at kTrimSeparatorPosition of that menu (the separator left over).
inline constexpr int kInterfaceMenu = 1;
inline constexpr int kTrimmedIds[] = {kManualCommand, kSerialPort, kCommandMenu, kDefectsCorrection};
inline constexpr int kTrimSeparatorPosition = 2;

} // namespace sltx::menu
