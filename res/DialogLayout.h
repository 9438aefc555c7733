#pragma once
// Dialog and form layouts as constant tables: the Qt layer builds widgets
// from them. Rectangles are in dialog units; every widget's objectName is its
// numeric id so that tests find controls by id.

#include <cstddef>
#include <cstdint>

namespace sltx {

enum class ControlKind {
    GroupBox,
    PushButton,
    DefPushButton,   // the dialog's default button
    RadioButton,
    ToggleRadio,     // radio drawn as a push button that stays pressed while chosen
    CheckBox,
    Label,           // fixed caption text
    ValueLabel,      // sunken static text the program fills
    Edit,
    HScrollBar,
    VScrollBar,
    SpinButton,      // up-down control
    ListBox,
    ComboBox,
    Icon,
};

namespace ctlflag {
inline constexpr uint32_t kNone = 0;
inline constexpr uint32_t kGroupStart = 0x0001;   // first control of a radio group
inline constexpr uint32_t kDisabled = 0x0002;
inline constexpr uint32_t kInvisible = 0x0004;
inline constexpr uint32_t kAlignRight = 0x0008;
inline constexpr uint32_t kAlignCenter = 0x0010;
inline constexpr uint32_t kSunken = 0x0020;
inline constexpr uint32_t kBorder = 0x0040;
inline constexpr uint32_t kAutoHScroll = 0x0080;
inline constexpr uint32_t kReadOnly = 0x0100;
inline constexpr uint32_t kMultiLine = 0x0200;
inline constexpr uint32_t kVScroll = 0x0400;
inline constexpr uint32_t kUpperCase = 0x0800;
inline constexpr uint32_t kNumber = 0x1000;
} // namespace ctlflag

inline constexpr int kNoId = -1;  // a control without an identifier

struct ControlLayout {
    int id;             // resource id, kNoId for none
    ControlKind kind;
    const char* caption;
    int x, y, width, height;
    uint32_t flags;
};

struct DialogLayout {
    int id;
    const char* caption;
    int width, height;
    const ControlLayout* controls;
    std::size_t count;
};

// Dialog units to pixels for the 8-point base font.
inline constexpr double kDuToPixelX = 1.5;
inline constexpr double kDuToPixelY = 1.625;

} // namespace sltx
