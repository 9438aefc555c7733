#pragma once
// Where the desktop's window-independent logic meets the user: message
// boxes, the status-bar text, the busy cursor and whether a main window
// exists yet. The desktop program installs a Qt implementation, tests one
// that records.

#include <string>

namespace sltx {

enum class MsgIcon { None, Stop, Warning, Question, Information };
enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MsgResult { Ok, Cancel, Yes, No };

class HostUi {
public:
    virtual ~HostUi() = default;
    // A modal message box. An empty caption means the application title.
    // hasOwner is false for boxes shown with no owner window.
    virtual MsgResult MessageBox(const std::string& text, const std::string& caption, MsgIcon icon,
                                 MsgButtons buttons, bool hasOwner = true) = 0;
    // Text into the main window's status-bar message pane, repainted at once.
    virtual void SetStatusText(const std::string& text) = 0;
    virtual bool HasMainWindow() const = 0;
};

// The installed host; a stderr host until something else is installed.
HostUi& GetHostUi();
// Installs a host (not owned); nullptr restores the stderr host.
void SetHostUi(HostUi* host);

// Writes message boxes to stderr, answers OK/Yes, and has no main window.
class StderrHostUi : public HostUi {
public:
    MsgResult MessageBox(const std::string& text, const std::string& caption, MsgIcon icon, MsgButtons buttons,
                         bool hasOwner = true) override;
    void SetStatusText(const std::string& text) override;
    bool HasMainWindow() const override { return false; }
};

} // namespace sltx
