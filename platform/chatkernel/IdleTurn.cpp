#include "IdleTurn.h"

#include <glib.h>
#include <wx/app.h>
#include <wx/timer.h>

namespace chatkernel {

class IdleTurn::Timer : public wxTimer {
public:
    explicit Timer(IdleTurn& owner) : m_owner(owner) {}
    void Notify() override { m_owner.m_run(); }

private:
    IdleTurn& m_owner;
};

IdleTurn::IdleTurn(std::function<void()> run) : m_run(std::move(run)) {}

IdleTurn::~IdleTurn() {
    if (m_source) g_source_remove(m_source);
}

int IdleTurn::Dispatch(void* self) {
    auto* turn = static_cast<IdleTurn*>(self);
    turn->m_source = 0;  // the work may queue the next turn, or end this object
    turn->m_run();
    return G_SOURCE_REMOVE;
}

void IdleTurn::Queue() {
    if (IsQueued()) return;
    // Not a timer: GLib runs timers at its default priority, ahead of the
    // toolkit's redraws and of wx's idle processing, so a chain of slices
    // would hold both off for the whole burst. Not a queued call either: wx
    // runs queued calls one after another until none is left.
    if (dynamic_cast<wxApp*>(wxAppConsole::GetInstance())) {
        m_source = g_idle_add_full(G_PRIORITY_LOW, &IdleTurn::Dispatch, this, nullptr);
        return;
    }
    if (!m_timer) m_timer = std::make_unique<Timer>(*this);
    m_timer->StartOnce(1);
}

bool IdleTurn::IsQueued() const {
    return m_source != 0 || (m_timer && m_timer->IsRunning());
}

}  // namespace chatkernel
