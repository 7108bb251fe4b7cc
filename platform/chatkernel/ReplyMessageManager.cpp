/*
 * Keeps the reply texts and the choice in the settings, and in memory only whether replies are on
 * and who has had one. Texts and choice are read through the settings functions on each call, so
 * menu ids follow the stored list. OnPeerMessage takes an arriving message through its conditions,
 * sends the chosen text and then notes the peer.
 */
#include "ReplyMessageManager.h"

#include <memory>

#include <wx/intl.h>

#include "ChatConfig.h"
#include "ChatHelpers.h"
#include "DaxJabberJob.h"
#include "ImTypes.h"
#include "Presence.h"
#include "PresenceManager.h"

wxDEFINE_EVENT(cltEVT_AUTOFRM_SHOW, wxCommandEvent);

namespace {
const char* const kSection = "autoreply";

// Keys count from one: index 0 is stored as "Text1".
wxString TextKey(size_t index) { return wxString::Format("Text%zu", index + 1); }
}  // namespace

ReplyMessageManager* ReplyMessageManager::GetInstance() {
    static std::unique_ptr<ReplyMessageManager> instance(new ReplyMessageManager);
    return instance.get();
}

wxArrayString ReplyMessageManager::GetTexts() const {
    wxArrayString texts;
    // The default -1 tells "never stored" from a stored count of 0, by which the user keeps no
    // texts at all.
    const int count = GetConfig_Int(kSection, "Count", -1);
    if (count < 0) {
        texts.Add(_("I am away from my desk and will answer later."));
        texts.Add(_("I am in a meeting."));
        texts.Add(_("I am out for lunch."));
        return texts;
    }
    for (int i = 0; i < count && i < kMaxApplies; ++i) {
        const wxString text = GetConfig_(kSection, TextKey(i)).Left(kMaxTextLength);
        if (!text.empty()) texts.Add(text);
    }
    return texts;
}

void ReplyMessageManager::SetTexts(const wxArrayString& texts) {
    // Read before the texts are overwritten: the choice is found again by its wording, so it
    // follows a text that moved to another place.
    const wxString chosen = GetSelectedText();
    wxArrayString kept;
    for (wxString text : texts) {
        text.Trim(true).Trim(false);
        if (text.empty()) continue;
        kept.Add(text.Left(kMaxTextLength));
        if (kept.size() == static_cast<size_t>(kMaxApplies)) break;
    }
    // Every slot is written, so a shorter list leaves no old text behind: with two kept, Text3 to
    // Text10 become empty.
    for (size_t i = 0; i < static_cast<size_t>(kMaxApplies); ++i)
        SetConfig_(kSection, TextKey(i), i < kept.size() ? kept[i] : wxString());
    SetConfig_Int(kSection, "Count", static_cast<int>(kept.size()));
    const int index = kept.Index(chosen);
    SetConfig_Int(kSection, "Selected", index == wxNOT_FOUND ? 0 : index);
}

bool ReplyMessageManager::ExistsApply(int id) const {
    return id >= kFirstApplyId && static_cast<size_t>(id - kFirstApplyId) < GetTexts().size();
}

bool ReplyMessageManager::SelectApply(int id) {
    if (!ExistsApply(id)) return false;
    SetConfig_Int(kSection, "Selected", id - kFirstApplyId);
    return true;
}

int ReplyMessageManager::GetSelectedApply() const {
    const int index = GetConfig_Int(kSection, "Selected", 0);
    // A stored index of 4 with three texts would be id 1105, which does not exist, so 1101 is
    // returned. That id comes back even when there are no texts; GetSelectedText checks the range
    // for that case.
    return ExistsApply(kFirstApplyId + index) ? kFirstApplyId + index : kFirstApplyId;
}

wxString ReplyMessageManager::GetSelectedText() const {
    const wxArrayString texts = GetTexts();
    const size_t index = static_cast<size_t>(GetSelectedApply() - kFirstApplyId);
    return index < texts.size() ? texts[index] : wxString();
}

void ReplyMessageManager::SetAutoReply(bool on) {
    m_autoReply = on;
    m_answered.clear();
}

bool ReplyMessageManager::OnPeerMessage(const wxString& from, int messageType, bool offline) {
    if (!m_autoReply || offline) return false;
    if (messageType != MESSAGE_CHAT && messageType != MESSAGE_NORMAL) return false;
    const Presence* mine = PresenceManager::GetInstance()->GetMyPresence();
    if (!mine || mine->GetType() != PTYPE_AWAY) return false;
    // Bare and in lower case, so that a peer writing from several clients gets one reply.
    const wxString peer = GetJidWithoutResource(from).Lower();
    // Only users are answered: never servers, rooms' services or the user's own other clients.
    if (ParseName(peer).empty() || ParseServer(peer).empty()) return false;
    DaxJabberJob* job = DaxJabberJob::GetInstance();
    if (IsEqualJid(peer, job->GetMyJid())) return false;
    if (m_answered.count(peer)) return false;
    const wxString text = GetSelectedText();
    if (text.empty() || !job->SendJabberMessage(peer, text)) return false;
    // Noted only after a successful send; after a failed one the peer's next message tries again.
    m_answered.insert(peer);
    return true;
}

void SetAutoReply(bool on) { ReplyMessageManager::GetInstance()->SetAutoReply(on); }
bool GetAutoReply() { return ReplyMessageManager::GetInstance()->GetAutoReply(); }
