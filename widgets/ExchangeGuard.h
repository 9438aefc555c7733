#pragma once
// Keeps the program alive while a camera exchange waits, without letting
// anything start a second exchange inside it.
//
// In the host's turns (QtHostUi::WhileWaiting) Qt's event loop runs without
// user input: windows repaint, the window manager gets its answers, status
// text, busy cursor and timers go on. What would act on the camera is held
// until the exchange (or run of exchanges) has ended: user input and window
// close requests are kept and delivered afterwards, in their order; timer
// events of widgets (auto-repeat of held buttons, the panel's timer) are
// dropped, since those timers fire again after the exchange. Work that must
// wait for the channel is queued with AfterExchange.

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <vector>

class QEvent;

namespace sltx::ui {

class ExchangeGuard : public QObject {
public:
    ExchangeGuard();
    ~ExchangeGuard() override;

    // One turn of the event loop without user input, with the hold in place.
    // Does nothing when called inside a turn.
    void RunTurn();
    bool InTurn() const { return m_inTurn; }

    // The channel has become free: held events go back into the event queue
    // in their order and the queued work is posted.
    void ExchangeEnded();

    // Runs work in context's thread once no exchange is under way: at once
    // when the channel is free, else from the event loop after the current
    // run of exchanges. Dropped when context is deleted first.
    static void AfterExchange(QObject* context, std::function<void()> work);

    // Whether an event of this type is held (or dropped) during a turn.
    static bool IsHeldInput(const QEvent* event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct HeldEvent {
        QPointer<QObject> receiver;
        std::unique_ptr<QEvent> event;
    };
    bool m_inTurn = false;
    std::vector<HeldEvent> m_held;
};

} // namespace sltx::ui
