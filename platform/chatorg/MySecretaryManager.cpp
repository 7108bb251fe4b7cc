// The own secretary settings, kept by the server.
#include "MySecretaryManager.h"

#include <atomic>

#include "CoreLog.h"
#include "DaxJabberJob.h"
#include "IQProviderManager.h"
#include "OrgUtil.h"
#include "wxXml2.h"

namespace {
const char kNs[] = "jabber:iq:talvix:secretary";
}  // namespace

MySecretaryManager::MySecretaryManager() {
    // Replies in this namespace reach IQSecretaryProvider only after this registration, so
    // GetInstance must have run once before the first answer is due.
    IQProviderManager::GetInstance()->RegisterProvider(kNs, "IQSecretaryProvider");
}

MySecretaryManager* MySecretaryManager::GetInstance() {
    static MySecretaryManager instance;
    return &instance;
}

bool MySecretaryManager::IsSecretaryJid(const wxString& jid) {
    if (jid.empty() || jid.length() > 256 || jid.Contains("/")) return false;
    const int at = jid.Find('@');
    // Something must stand on both sides of the first '@': "@host" has it at 0 and is refused, and
    // so is "a@", where position 1 plus 1 equals the length 2.
    if (at <= 0 || static_cast<size_t>(at) + 1 >= jid.length()) return false;
    for (const wxUniChar c : jid)
        if (c < 0x21 || c == 0x7f || c == '<' || c == '>' || c == '"' || c == '\'' || c == '&') return false;
    return true;
}

bool MySecretaryManager::SendGetSecretary() {
    return !OrgUtil::SendIqGet(kNs).empty();
}

bool MySecretaryManager::TurnOnMySecretary(const wxArrayString& secretaries, const wxString& chosen) {
    return SendSet(kOn, secretaries, chosen);
}

bool MySecretaryManager::TurnOffMySecretary(const wxArrayString& secretaries) {
    return SendSet(kOff, secretaries, wxString());
}

bool MySecretaryManager::SendSet(int state, const wxArrayString& secretaries, const wxString& chosen) {
    // All checks come before the id is drawn and the text is built, so a refused setting sends
    // nothing and leaves no id waiting.
    if (secretaries.size() > kMaxSecretaries) return false;
    for (const wxString& jid : secretaries)
        if (!IsSecretaryJid(jid)) return false;
    if (!chosen.empty() && secretaries.Index(chosen) == wxNOT_FOUND) return false;
    static std::atomic<unsigned> counter{0};
    DaxJabberJob* job = DaxJabberJob::GetInstance();
    const wxString id = wxString::Format("sec%u", ++counter);
    wxString xml = "<iq type=\"set\" id=\"" + id + "\" to=\"" + wxXml2Escape(job->GetServername()) +
                   "\"><query xmlns=\"" + kNs + "\" state=\"" + wxString::Format("%d", state) + "\"";
    if (!chosen.empty()) xml += " chosen=\"" + wxXml2Escape(chosen) + "\"";
    xml += ">";
    for (const wxString& jid : secretaries) xml += "<secretary jid=\"" + wxXml2Escape(jid) + "\"/>";
    xml += "</query></iq>";
    if (!job->StringSend(xml)) return false;
    // Remembered only once the stanza is sent; the provider can then tell the answer to a change
    // from the answer to a plain request by TakeChangeId.
    m_changeIds.insert(id);
    return true;
}

bool MySecretaryManager::TakeReply(const wxXml2Node& query) {
    long state = 0;
    const wxString stateText = query.GetPropVal("state");
    // A missing state counts as 0, kNone. Text that is no number becomes -1, which matches none of
    // the states and is refused below.
    if (!stateText.empty() && !stateText.ToLong(&state)) state = -1;
    if (state != kNone && state != kOn && state != kOff) {
        chatkernel::LogWarning("secretary reply refused: unknown state");
        return false;
    }
    wxArrayString secretaries;
    for (wxXml2Node node = query.GetFirstChildElement(); node; node = node.GetNextElement()) {
        if (node.GetName() != "secretary") continue;
        const wxString jid = node.GetPropVal("jid");
        // The bound is tested before the duplicate check, so once 100 different JIDs are read, a
        // further entry refuses the reply even if it repeats one of them.
        if (!IsSecretaryJid(jid) || secretaries.size() >= kMaxSecretaries) {
            chatkernel::LogWarning("secretary reply refused: a secretary breaks the rules");
            return false;
        }
        if (secretaries.Index(jid) == wxNOT_FOUND) secretaries.Add(jid);
    }
    const wxString chosen = query.GetPropVal("chosen");
    if (!chosen.empty() && secretaries.Index(chosen) == wxNOT_FOUND) {
        chatkernel::LogWarning("secretary reply refused: the chosen secretary is not listed");
        return false;
    }
    // The members change only here, after the last check, so a refused reply leaves the earlier
    // settings whole.
    m_state = static_cast<int>(state);
    m_secretaries = secretaries;
    m_chosen = chosen;
    return true;
}

bool MySecretaryManager::TakeChangeId(const wxString& id) {
    // Erasing makes the answer true once per id: a second reply with the same id counts as no
    // change of this session.
    return m_changeIds.erase(id) > 0;
}

void MySecretaryManager::Clear() {
    m_state = kNone;
    m_secretaries.clear();
    m_chosen.clear();
    m_changeIds.clear();
}
