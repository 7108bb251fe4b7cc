#include "ArrivalAnnouncer.h"

#include <wx/intl.h>

#include "AnnouncedText.h"
#include "DaxTaskBarManager.h"
#include "ToasterBox.h"

ArrivalAnnouncer::ArrivalAnnouncer() : m_timer(this) {
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Flush(); });
}

ArrivalAnnouncer::~ArrivalAnnouncer() {
    m_timer.Stop();
}

void ArrivalAnnouncer::Note(const wxString& key, int kind, const wxString& who, const wxString& text) {
    const auto now = std::chrono::steady_clock::now();
    if (m_messages == 0 || now - m_lastLine > kBurstGap) {
        m_messages = 0;
        m_people.clear();
        m_notified = false;
        m_burstStart = now;
    }
    m_lastLine = now;
    ++m_messages;
    m_people.insert(key);
    m_lastKey = key;
    m_lastKind = kind;
    m_lastWho = who;
    m_lastText = AnnouncedText(text);
    // The tray keeps one entry per conversation; the burst's notice says it all.
    DaxTaskBarManager::GetInstance()->StartFlashTask(who, key, kind, wxEmptyString, false);
    // The first line shows at once; the rest of the burst joins it at the next gathering.
    if (m_messages == 1) ShowToaster();
    if (!m_timer.IsRunning()) m_timer.StartOnce(static_cast<int>(kGather.count()));
}

ArrivalAnnouncer::Wording ArrivalAnnouncer::Word(size_t messages, size_t people, const wxString& who,
                                                 const wxString& text) {
    if (messages <= 1) return {who, text};
    if (people <= 1)
        return {who, wxString::Format(wxPLURAL("%zu new message", "%zu new messages", messages), messages)};
    return {_("New messages"),
            wxString::Format(_("%zu new messages from %zu people"), messages, people)};
}

void ArrivalAnnouncer::ShowToaster() {
    const Wording wording = Word(m_messages, m_people.size(), m_lastWho, m_lastText);
    const bool one = m_people.size() <= 1;
    ToasterBox* toaster = m_toaster.get();
    const bool fresh = !toaster;
    // A toaster of one conversation goes when that conversation is opened.
    if (fresh) toaster = new ToasterBox(nullptr, one ? m_lastKey : wxString());
    m_toaster = toaster;
    // Many conversations: a click opens the oldest waiting one, as the tray does.
    toaster->SetFlashTask(one ? dax_flash_task{m_lastKind, m_lastWho, m_lastKey}
                              : dax_flash_task{m_lastKind, wxEmptyString, wxEmptyString});
    if (one)
        toaster->InitShowContent(wording.title, wording.body);
    else
        toaster->SetTipText(wording.body);
    if (fresh) toaster->StartTip();
}

void ArrivalAnnouncer::Flush() {
    if (m_messages == 0) return;
    ShowToaster();
    if (m_notified) return;
    const auto now = std::chrono::steady_clock::now();
    if (now - m_lastLine < kGather && now - m_burstStart < kNoticeHold) {
        m_timer.StartOnce(static_cast<int>(kGather.count()));  // still coming: the notice counts them too
        return;
    }
    m_notified = true;
    const Wording wording = Word(m_messages, m_people.size(), m_lastWho, m_lastText);
    DaxTaskBarManager::GetInstance()->NotifyWithoutTray(wording.title, wording.body);
}
