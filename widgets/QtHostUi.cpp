/*
 * Maps the host interface onto Qt: each message box becomes a modal QMessageBox whose pressed
 * button is mapped back, and status text goes through a sink the main window supplies.
 * Constructing an instance installs it as the global host and destroying one restores the stderr
 * host, so a second instance replaces the first.
 */
#include "widgets/QtHostUi.h"

#include <QApplication>
#include <QMessageBox>

#include "res/StringIds.h"
#include "res/StringTable.h"

namespace {

QMessageBox::Icon ToQt(sltx::MsgIcon icon) {
    switch (icon) {
    case sltx::MsgIcon::Stop: return QMessageBox::Critical;
    case sltx::MsgIcon::Warning: return QMessageBox::Warning;
    case sltx::MsgIcon::Question: return QMessageBox::Question;
    case sltx::MsgIcon::Information: return QMessageBox::Information;
    case sltx::MsgIcon::None: break;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons ToQt(sltx::MsgButtons buttons) {
    switch (buttons) {
    case sltx::MsgButtons::OkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
    case sltx::MsgButtons::YesNo: return QMessageBox::Yes | QMessageBox::No;
    case sltx::MsgButtons::YesNoCancel: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case sltx::MsgButtons::Ok: break;
    }
    return QMessageBox::Ok;
}

// Any value other than Yes, No or Ok becomes Cancel.
sltx::MsgResult FromQt(int button) {
    switch (button) {
    case QMessageBox::Yes: return sltx::MsgResult::Yes;
    case QMessageBox::No: return sltx::MsgResult::No;
    case QMessageBox::Ok: return sltx::MsgResult::Ok;
    default: return sltx::MsgResult::Cancel;
    }
}

} // namespace

QtHostUi::QtHostUi() { sltx::SetHostUi(this); }

QtHostUi::~QtHostUi() { sltx::SetHostUi(nullptr); }

sltx::MsgResult QtHostUi::MessageBox(const std::string& text, const std::string& caption, sltx::MsgIcon icon,
                                     sltx::MsgButtons buttons, bool hasOwner) {
    const QString title = QString::fromStdString(caption.empty() ? std::string(sltx::LoadString(sltx::str::kAppTitle))
                                                                 : caption);
    // The QPointer reads null once the main window is destroyed, so the box then opens without an
    // owner.
    QWidget* owner = hasOwner ? m_mainWindow.data() : nullptr;
    QMessageBox box(ToQt(icon), title, QString::fromStdString(text), ToQt(buttons), owner);
    // Plain text keeps markup-like characters in the message from being rendered as rich text.
    box.setTextFormat(Qt::PlainText);
    return FromQt(box.exec());
}

void QtHostUi::SetStatusText(const std::string& text) {
    if (m_mainWindow && m_showStatus) m_showStatus(QString::fromStdString(text));
}

void QtHostUi::SetMainWindow(QWidget* window, StatusSink showStatus) {
    m_mainWindow = window;
    // Clearing the window also drops the sink, so no callback into a closed window survives.
    m_showStatus = window ? std::move(showStatus) : StatusSink{};
}

bool QtHostUi::HasMainWindow() const { return !m_mainWindow.isNull(); }

