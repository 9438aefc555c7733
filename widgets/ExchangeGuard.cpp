#include "widgets/ExchangeGuard.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QMetaObject>

#include "widgets/BusyScope.h"

namespace sltx::ui {
namespace {

struct QueuedWork {
    QPointer<QObject> context;
    std::function<void()> work;
};

// Work waiting for the channel; exchanges run on the user-interface thread only.
std::vector<QueuedWork>& Queue() {
    static std::vector<QueuedWork> queue;
    return queue;
}

bool IsDrag(QEvent::Type type) {
    return type == QEvent::DragEnter || type == QEvent::DragMove || type == QEvent::Drop;
}

} // namespace

ExchangeGuard::ExchangeGuard() = default;

ExchangeGuard::~ExchangeGuard() = default;

bool ExchangeGuard::IsHeldInput(const QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::ContextMenu:
    case QEvent::Shortcut:
        return true;
    default:
        return false;
    }
}

void ExchangeGuard::RunTurn() {
    QCoreApplication* app = QCoreApplication::instance();
    if (m_inTurn || !app) return;
    m_inTurn = true;
    // Input that the window system queues stays queued; what reaches the
    // objects by other ways is caught by the filter, which is in place for
    // the turn only.
    app->installEventFilter(this);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    app->removeEventFilter(this);
    m_inTurn = false;
}

bool ExchangeGuard::eventFilter(QObject* watched, QEvent* event) {
    if (!m_inTurn) return false;
    const QEvent::Type type = event->type();
    if (type == QEvent::Timer) {
        // A widget's timers repeat until it stops them: the next tick after
        // the exchange does the work. Timer objects (QTimer) are not affected.
        return watched->isWidgetType();
    }
    if (IsDrag(type)) {
        // The dragged data need not outlive the drag: refused, not kept.
        event->ignore();
        return true;
    }
    // A close request from the window manager reaches the window first.
    const bool windowClose = type == QEvent::Close && watched->isWindowType();
    if (!windowClose && !IsHeldInput(event)) return false;
    m_held.push_back({QPointer<QObject>(watched), std::unique_ptr<QEvent>(event->clone())});
    event->ignore();
    return true;
}

void ExchangeGuard::ExchangeEnded() {
    std::vector<HeldEvent> held;
    held.swap(m_held);
    for (HeldEvent& h : held) {
        if (h.receiver) QCoreApplication::postEvent(h.receiver.data(), h.event.release());
    }
    std::vector<QueuedWork> queued;
    queued.swap(Queue());
    for (QueuedWork& q : queued) {
        if (q.context) QMetaObject::invokeMethod(q.context.data(), std::move(q.work), Qt::QueuedConnection);
    }
}

void ExchangeGuard::AfterExchange(QObject* context, std::function<void()> work) {
    if (!context || !work) return;
    if (!sltx::BusyScope::Active()) {
        work();
        return;
    }
    Queue().push_back({QPointer<QObject>(context), std::move(work)});
}

} // namespace sltx::ui
