/*
 * Shows pop-up notices about contacts' presence changes and keeps a burst of changes from flooding
 * the screen. Announce updates a person's open notice, holds a change back during the quiet time,
 * or passes it to Show, which hands over to Fold when too many notices are open. m_noticed
 * remembers what each person was last announced with and when; m_waiting holds the changes held
 * back. The timer runs OnTick while either has entries, and Stop closes the notices and ends
 * announcing.
 */
#include "PresenceNotices.h"

#include <algorithm>

#include <wx/app.h>
#include <wx/intl.h>
#include <wx/window.h>

#include "DaxTaskBarManager.h"
#include "ToasterBox.h"

namespace {
/// How often the waiting changes are looked at.
constexpr int kTickMs = 500;
}  // namespace

PresenceNotices::PresenceNotices() : m_timer(this) {
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { OnTick(); });
}

PresenceNotices::~PresenceNotices() {
    m_timer.Stop();
}

wxString PresenceNotices::StateText(PTYPE type) {
    switch (type) {
        case PTYPE_AVAILABLE: return _("Online");
        case PTYPE_AWAY: return _("Away");
        default: return _("Offline");
    }
}

bool PresenceNotices::IsOpen(const wxWeakRef<ToasterBox>& window) {
    // A closed notice waits for the next idle time to be deleted: it is gone already.
    return window && !window->IsBeingDeleted() && !wxPendingDelete.Member(window.get());
}

ToasterBox* PresenceNotices::NoticeOf(const wxString& bareJid) const {
    const auto it = m_noticed.find(bareJid);
    return it != m_noticed.end() && IsOpen(it->second.window) ? it->second.window.get() : nullptr;
}

ToasterBox* PresenceNotices::FoldedNotice() const {
    return IsOpen(m_folded) ? m_folded.get() : nullptr;
}

size_t PresenceNotices::OpenPersonNotices() {
    // Closed notices are removed before counting, so they neither use up a place nor pile up in
    // the list.
    m_open.erase(std::remove_if(m_open.begin(), m_open.end(), [](const wxWeakRef<ToasterBox>& w) { return !IsOpen(w); }),
                 m_open.end());
    return m_open.size();
}

void PresenceNotices::Announce(const wxString& bareJid, PTYPE type) {
    if (m_stopped || bareJid.empty()) return;
    const auto noticed = m_noticed.find(bareJid);
    if (noticed != m_noticed.end()) {
        Noticed& n = noticed->second;
        if (IsOpen(n.window)) {
            // Its notice still shows: it shows the latest state (written once per turn).
            n.type = type;
            // The open notice takes over the latest state; a change left waiting could be
            // announced later although it is older.
            m_waiting.erase(bareJid);
            m_textsDue.insert(bareJid);
            RefreshTextsLater();
            return;
        }
        // The quiet time counts from when the person was last shown or folded in. Updating an open
        // notice does not prolong it.
        if (std::chrono::steady_clock::now() - n.at < kQuietTime) {
            // A newer change overwrites the one waiting, so only the last state of a quiet time is
            // kept.
            m_waiting[bareJid] = type;
            if (!m_timer.IsRunning()) m_timer.Start(kTickMs);
            return;
        }
    }
    Show(bareJid, type);
}

void PresenceNotices::Show(const wxString& bareJid, PTYPE type) {
    m_waiting.erase(bareJid);
    // One place is kept for the collective notice. If kMaxOpen were 4, a third personal notice
    // would still open (2 + 1 is below 4), but the next person would be folded in (3 + 1 reaches
    // 4).
    if (OpenPersonNotices() + 1 >= kMaxOpen) {
        Fold(bareJid, type);
        return;
    }
    auto* toaster = new ToasterBox(wxTheApp ? wxTheApp->GetTopWindow() : nullptr);  // frees itself
    toaster->SetFlashTask(dax_flash_task{TASK_FLASH_OTHER, wxEmptyString, wxEmptyString});
    toaster->InitShowContent(bareJid, StateText(type));
    toaster->StartTip();
    m_noticed[bareJid] = Noticed{toaster, std::chrono::steady_clock::now(), type};
    m_open.emplace_back(toaster);
    // The timer is needed even with nothing waiting: OnTick is what later removes this person's
    // entry.
    if (!m_timer.IsRunning()) m_timer.Start(kTickMs);
}

void PresenceNotices::Fold(const wxString& bareJid, PTYPE type) {
    // Counted once, the person is quiet as if noticed: what follows waits.
    m_noticed[bareJid] = Noticed{nullptr, std::chrono::steady_clock::now(), type};
    if (!m_timer.IsRunning()) m_timer.Start(kTickMs);
    if (!FoldedNotice()) {
        // The set belongs to one collective notice. A new notice starts counting afresh, with this
        // person as the first.
        m_foldedPeople.clear();
        auto* toaster = new ToasterBox(wxTheApp ? wxTheApp->GetTopWindow() : nullptr);  // frees itself
        toaster->SetFlashTask(dax_flash_task{TASK_FLASH_OTHER, wxEmptyString, wxEmptyString});
        m_folded = toaster;
        m_foldedPeople.insert(bareJid);
        toaster->SetTipText(wxString::Format(_("%zu more contacts changed their presence"), m_foldedPeople.size()));
        toaster->StartTip();
        return;
    }
    // A person already counted does not change the number, so the text needs no rewrite: changes
    // from a, b and a again give 2.
    if (!m_foldedPeople.insert(bareJid).second) return;
    RefreshTextsLater();
}

void PresenceNotices::RefreshTextsLater() {
    // Laying a notice's text out costs far more than a presence: a burst
    // rewrites each notice once, on the next turn.
    if (m_refreshQueued) return;
    m_refreshQueued = true;
    CallAfter([this] {
        // Cleared before the work, so that a change arriving meanwhile can queue another turn.
        m_refreshQueued = false;
        if (m_stopped) return;
        std::set<wxString> due;
        // Swapping empties the shared set at once; a JID added during the loop stays for the next
        // turn.
        due.swap(m_textsDue);
        for (const wxString& jid : due) {
            const auto n = m_noticed.find(jid);
            // The notice may have closed since the change was queued. The state is read only now,
            // so several changes in one turn show as the last one.
            if (n != m_noticed.end() && IsOpen(n->second.window))
                n->second.window->InitShowContent(jid, StateText(n->second.type));
        }
        if (FoldedNotice())
            m_folded->SetTipText(wxString::Format(_("%zu more contacts changed their presence"), m_foldedPeople.size()));
    });
}

void PresenceNotices::OnTick() {
    const auto now = std::chrono::steady_clock::now();
    // Those whose quiet time is over show their latest state, if it is news.
    std::map<wxString, PTYPE> due;
    // Due changes are gathered here and shown after both loops, because Show itself alters
    // m_waiting and m_noticed while these loops walk through them.
    for (auto it = m_waiting.begin(); it != m_waiting.end();) {
        const auto noticed = m_noticed.find(it->first);
        if (noticed != m_noticed.end() && now - noticed->second.at < kQuietTime) {
            ++it;
            continue;
        }
        // Someone announced as online who went away and came back within the quiet time ends up
        // waiting as online, the type already shown, and gets no second notice.
        if (noticed == m_noticed.end() || noticed->second.type != it->second) due.insert(*it);
        it = m_waiting.erase(it);
    }
    for (auto it = m_noticed.begin(); it != m_noticed.end();) {
        // An entry is kept as long as its notice is open or its quiet time runs, since Announce
        // relies on it for both tests.
        if (!IsOpen(it->second.window) && now - it->second.at >= kQuietTime && !m_waiting.count(it->first))
            it = m_noticed.erase(it);
        else
            ++it;
    }
    for (const auto& d : due) {
        // Show or Fold writes a new entry with the current time, so the quiet time starts over.
        m_noticed.erase(d.first);
        Show(d.first, d.second);
    }
    if (!FoldedNotice()) m_foldedPeople.clear();
    // Announce, Show and Fold start the timer again when there is something to watch.
    if (m_noticed.empty() && m_waiting.empty()) m_timer.Stop();
}

void PresenceNotices::Stop() {
    // Set first: Announce then ignores further changes, and a text refresh already queued returns
    // without touching a notice.
    m_stopped = true;
    m_timer.Stop();
    // The windows are destroyed before the maps are cleared, because the entries are what leads to
    // them.
    for (auto& n : m_noticed)
        if (IsOpen(n.second.window)) n.second.window->Destroy();
    if (FoldedNotice()) m_folded->Destroy();
    m_noticed.clear();
    m_textsDue.clear();
    m_open.clear();
    m_waiting.clear();
    m_foldedPeople.clear();
}
