#include "OwnServerFacts.h"

#include <chrono>

#include "ChatConfig.h"
#include "DaxJabberJob.h"
#include "IncomingMessage.h"
#include "XmppNamespaces.h"
#include "wxXml2.h"

namespace chatkernel {

namespace {

const char* const kTime = "urn:xmpp:time";
/// Where the last answer about a domain's ids is kept, per domain.
const char* const kRememberedSection = "ServerStampsIds";

struct Facts {
    wxString domain;
    wxString featuresId, timeId;
    std::optional<bool> stampsIds;  // this session's answer
    std::chrono::steady_clock::time_point timeAsked;  // when the time request left
    /// The server's clock as read, and when on the monotonic clock: the
    /// desktop's clock may be stepped at any time (a time service, a resume
    /// from sleep) and would carry an offset to it along.
    std::optional<wxDateTime> serverTime;
    std::chrono::steady_clock::time_point serverTimeAt;
};

Facts& State() {
    static Facts facts;
    return facts;
}

wxString NewId(const char* what) {
    static unsigned counter = 0;
    return wxString::Format("own-%s-%u", what, ++counter);
}

/// This session's answer, kept for the next sign-in to the same domain.
void RememberStampsIds(bool stamps) {
    Facts& facts = State();
    facts.stampsIds = stamps;
    const wxString remembered = stamps ? "1" : "0";
    if (GetConfig_(kRememberedSection, facts.domain, "0") != remembered)
        SetConfig_(kRememberedSection, facts.domain, remembered);
}

}  // namespace

void AskOwnServerFacts(const wxString& ownBareJid, const wxString& domain, std::optional<bool> stampsIds) {
    Facts& facts = State();
    facts = Facts{};
    facts.domain = domain.Lower();
    if (ownBareJid.empty() || domain.empty()) return;
    DaxJabberJob* job = DaxJabberJob::GetInstance();
    if (stampsIds) {
        RememberStampsIds(*stampsIds);
    } else {
        facts.featuresId = NewId("features");
        job->StringSend("<iq type=\"get\" id=\"" + facts.featuresId + "\" to=\"" + wxXml2Escape(ownBareJid) +
                        "\"><query xmlns=\"" + xmppns::kDiscoInfo + "\"/></iq>");
    }
    facts.timeId = NewId("time");
    facts.timeAsked = std::chrono::steady_clock::now();
    job->StringSend("<iq type=\"get\" id=\"" + facts.timeId + "\" to=\"" + wxXml2Escape(domain) + "\"><time xmlns=\"" +
                    kTime + "\"/></iq>");
}

bool OwnServerStampsIds() {
    const Facts& facts = State();
    if (facts.stampsIds) return *facts.stampsIds;
    // Until this session's answer comes (what the server hands over at the
    // sign-in comes before it), the last one about the same server.
    return !facts.domain.empty() && GetConfig_(kRememberedSection, facts.domain, "0") == "1";
}

std::optional<wxDateTime> ServerNow() {
    const Facts& facts = State();
    if (!facts.serverTime) return std::nullopt;
    const auto since = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - facts.serverTimeAt);
    return *facts.serverTime + wxTimeSpan::Milliseconds(since.count());
}

bool TakeOwnServerFactsReply(const wxString& id, const wxString& type, const wxXml2Node& query) {
    Facts& facts = State();
    if (id.empty()) return false;
    if (id == facts.featuresId) {
        facts.featuresId.clear();
        bool stamps = false;
        if (type == "result" && query)
            for (wxXml2Node f = query.GetFirstChildElement(); f; f = f.GetNextElement())
                if (f.GetName() == "feature" && (f.GetPropVal("var") == xmppns::kArchive || f.GetPropVal("var") == xmppns::kStanzaId))
                    stamps = true;
        RememberStampsIds(stamps);
        return true;
    }
    if (id == facts.timeId) {
        facts.timeId.clear();
        if (type != "result" || !query) return true;
        for (wxXml2Node c = query.GetFirstChildElement(); c; c = c.GetNextElement()) {
            if (c.GetName() != "utc") continue;
            const wxDateTime server = ParseDelayStamp(c.GetNodeContent().Strip(wxString::both));
            if (!server.IsValid()) break;
            // The server read its clock about half way between asking and the answer.
            const auto now = std::chrono::steady_clock::now();
            facts.serverTime = server;
            facts.serverTimeAt = facts.timeAsked + (now - facts.timeAsked) / 2;
            break;
        }
        return true;
    }
    return false;
}

}  // namespace chatkernel
