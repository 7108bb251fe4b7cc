// The organisation service of the IM core.
#include "OrgUtil.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <wx/app.h>
#include <wx/window.h>
#include <wx/datetime.h>
#include <wx/filename.h>
#include <wx/fileconf.h>
#include <wx/file.h>
#include <wx/wfstream.h>

#include "AutomationEventTypes.h"
#include "ChatHelpers.h"
#include "CoreLog.h"
#include "DaxDataCollect.h"
#include "DaxJabberEventCenter.h"
#include "DaxJabberJob.h"
#include "JabberEventTypes.h"
#include "OrgEventTypes.h"
#include "OrgSettings.h"
#include "Packet_Iq.h"
#include "ReceiverList.h"
#include "TopFrameEventTypes.h"
#include "wxXml2.h"

namespace {

const char* const kNsServers = "jabber:iq:talvix:servers";
const char* const kNsUserInfo = "jabber:iq:talvix:userinfo";
const char* const kNsDeparts = "jabber:iq:talvix:departments";
const char* const kNsOnline = "jabber:iq:talvix:online";
const char* const kNsCheckUsers = "urn:talvix:checkusers";

// Empty while there is no user folder; the readers then return their default and the writer does
// nothing.
wxString UpdateTimeFile() {
    const wxString folder = DaxJabberJob::GetInstance()->GetUserLocal();
    return folder.empty() ? wxString() : wxFileName(folder, "orgupdatetime.ini").GetFullPath();
}

}  // namespace

OrgUtil* OrgUtil::GetInstance() {
    static std::unique_ptr<OrgUtil> instance(new OrgUtil());
    return instance.get();
}

OrgUtil::OrgUtil() {
    DaxJabberEventCenter* centre = DaxJabberEventCenter::GetInstance();
    // Both steps are needed: Register makes the event centre deliver these types to this object,
    // and Bind leads each delivered event to its method.
    centre->Register(this, jabEVT_JABBER_IQ, "OrgUtil", "jabEVT_JABBER_IQ");
    centre->Register(this, jabEVT_JABBER_CONNECTION_LOST, "OrgUtil", "jabEVT_JABBER_CONNECTION_LOST");
    Bind(jabEVT_JABBER_IQ, &OrgUtil::OnIq, this);
    Bind(jabEVT_JABBER_CONNECTION_LOST, &OrgUtil::OnLost, this);
}

OrgUtil::~OrgUtil() { DaxJabberEventCenter::GetInstance()->UnRegister(this, -1); }

// Builds the stanza as text. The target, the namespace and the attribute values are escaped here,
// but the element, the attribute names and `inner` go in as given, so a caller must escape what it
// puts into `inner`. Returns the new id, such as "org1" for the first request, or an empty string
// when it was not sent.
wxString OrgUtil::SendIqGet(const wxString& ns, const std::vector<std::pair<wxString, wxString>>& attrs,
                            const wxString& element, const wxString& to, const wxString& inner) {
    static std::atomic<unsigned> counter{0};
    DaxJabberJob* job = DaxJabberJob::GetInstance();
    const wxString target = to.empty() ? job->GetServername() : to;
    const wxString id = wxString::Format("org%u", ++counter);
    wxString xml = "<iq type=\"get\" id=\"" + id + "\" to=\"" + wxXml2Escape(target) + "\"><" + element +
                   " xmlns=\"" + wxXml2Escape(ns) + "\"";
    for (const auto& a : attrs) xml += " " + a.first + "=\"" + wxXml2Escape(a.second) + "\"";
    xml += inner.empty() ? wxString("/></iq>") : ">" + inner + "</" + element + "></iq>";
    return job->StringSend(xml) ? id : wxString();
}

DaxPeopleStore* OrgUtil::PeopleStore() { return DaxPeopleStore::ForFolder(DaxJabberJob::GetInstance()->GetUserLocal()); }

// An empty name stands for the signed-in server, and case is dropped, so "" and that server's name
// in capitals lead to the same stored entry.
wxString OrgUtil::StoreKey(const wxString& server) {
    return server.empty() ? DaxJabberJob::GetInstance()->GetServername().Lower() : server.Lower();
}

// An empty id means the request was not sent: no reply can come, so nothing is kept waiting for
// one.
void OrgUtil::Track(const wxString& id, Pending pending) {
    if (!id.empty()) m_pending[id] = std::move(pending);
}

void OrgUtil::GetServers(const wxString& mode, const wxString& displayName, const wxString& key) {
    if (mode == "servercheck") {
        // The key and the display name travel with the request because OnServers needs them to
        // find the branch in the reply and to name it.
        Track(SendIqGet(kNsServers, {{"check", key}}), Pending{Kind::ServerCheck, key, wxString(), displayName});
    } else {
        Track(SendIqGet(kNsServers), Pending{Kind::Servers, wxString(), wxString(), wxString()});
    }
}

void OrgUtil::GetUserInfo(const wxString& bareJid, bool own) {
    std::vector<std::pair<wxString, wxString>> attrs;
    if (!own) attrs.emplace_back("jid", bareJid);
    Track(SendIqGet(kNsUserInfo, attrs), Pending{Kind::UserInfo, wxString(), bareJid, wxString()});
}

void OrgUtil::GetUserInfo(const wxArrayString& jids) {
    wxString users;
    for (const wxString& jid : jids)
        if (!jid.empty()) users << "<user jid=\"" << wxXml2Escape(jid) << "\"/>";
    // A list that is empty or holds only empty JIDs ends here, which also makes reading jids[0]
    // below valid.
    if (users.empty()) return;
    Track(SendIqGet(kNsUserInfo, {}, "query", wxEmptyString, users), Pending{Kind::UserInfo, wxString(), jids[0], wxString()});
}

void OrgUtil::GetDepart(const wxString& depart, const wxString& updateTime, const wxString& server,
                        const wxString&) {
    // "0" stands for no known time and is left out of the request, as an empty one is.
    const wxString since = updateTime != "0" ? updateTime : wxString();
    if (depart != "0" && !depart.empty()) {
        // Once the organisation has reached its bound, a further department is not requested; the
        // caller still gets an answer, a chunk marked as failed and cut.
        if (m_taken[server].full) {
            EndAtOrgBound(server, depart);
            return;
        }
        // No page before the first.
        RequestDepartPage(Pending{Kind::Departs, server, depart, wxString(), since, 0, -1, 0}, 0);
        return;
    }
    m_taken[server] = OrgTaken();  // the organisation is asked for anew: its bound counts from here
    m_taken[server].mostUsers = GetMaxOrgUsers();
    // The root request brings the departments without their users; those are then asked for
    // department by department, page by page.
    std::vector<std::pair<wxString, wxString>> attrs{{"users", "none"}};
    if (!since.empty()) attrs.emplace_back("since", since);
    if (!server.empty()) attrs.emplace_back("server", server);
    Track(SendIqGet(kNsDeparts, attrs), Pending{Kind::Departs, server, "0", wxString()});
}

// Asks for the page starting at `first` with the same department, time and server as before. The
// copy keeps the users counted so far, and the reply is later judged by DepartPageSize of the same
// position, so both places must use the same `first`.
bool OrgUtil::RequestDepartPage(const Pending& before, long first) {
    std::vector<std::pair<wxString, wxString>> attrs{{"depart", before.depart}};
    if (first > 0) attrs.emplace_back("first", wxString::Format("%ld", first));
    attrs.emplace_back("max", wxString::Format("%d", DepartPageSize(first)));
    if (!before.since.empty()) attrs.emplace_back("since", before.since);
    if (!before.server.empty()) attrs.emplace_back("server", before.server);
    const wxString id = SendIqGet(kNsDeparts, attrs);
    Pending page = before;
    page.first = first;
    // GetDepart starts the count at -1, so the first request becomes page 0 and the next one page
    // 1.
    ++page.page;
    Track(id, std::move(page));
    return !id.empty();
}

void OrgUtil::GetTotalOnlineUserNum(const wxString& server) {
    std::vector<std::pair<wxString, wxString>> attrs;
    const wxString own = DaxJabberJob::GetInstance()->GetServername();
    // A branch replaced by another server is asked under its substitute's name. The server
    // attribute is left out when that is the signed-in server, while the pending entry keeps the
    // name the caller gave.
    const wxString asked = GetSubstitute(server);
    if (!asked.empty() && asked.CmpNoCase(own) != 0) attrs.emplace_back("server", asked);
    Track(SendIqGet(kNsOnline, attrs), Pending{Kind::Online, server, wxString(), wxString()});
}

void OrgUtil::CheckUsers(const wxString& actionId, const wxString& receivers, const wxString& action) {
    wxString items;
    for (const ReceiverEntry& entry : ParseReceiverList(receivers))
        items << "<item name=\"" << wxXml2Escape(entry.name) << "\" type=\"" << wxXml2Escape(entry.type) << "\"/>";
    // The pending entry has no fields of its own for a check: the action id goes into `depart` and
    // the action into `display`, and OnCheckUsers reads them back from there.
    Track(SendIqGet(kNsCheckUsers, {{"action", action}, {"actionid", actionId}}, "check", wxEmptyString, items),
          Pending{Kind::CheckUsers, wxString(), actionId, action});
}

// Sends one of two forms of the event. Int 0 comes with three strings: the action, its id and the
// confirmed receivers. Int 1 comes with the action id alone, for a server that does not know the
// check. After another error, or a result without a check element, no event is sent.
void OrgUtil::OnCheckUsers(const Pending& p, const wxXml2Node* check, const wxString& errorCondition) {
    JabberEvent out(jabEVT_JABBER_CHECK_USERS, 0);
    if (!check) {
        // A server without the check: the caller's own list goes ahead.
        if (errorCondition != "feature-not-implemented") return;
        out.SetInt(1);
        out.SetString(p.depart);
    } else {
        std::vector<ReceiverEntry> confirmed;
        for (wxXml2Node n = check->GetFirstChildElement(); n; n = n.GetNextElement())
            if (n.GetName() == "item" && !n.GetPropVal("name").empty())
                confirmed.push_back({n.GetPropVal("name"), n.GetPropVal("type")});
        wxArrayString texts;
        texts.Add(p.display);
        texts.Add(p.depart);
        texts.Add(JoinReceiverList(confirmed));
        out.SetInt(0);
        out.SetStringArrData(texts);
    }
    DaxJabberEventCenter::GetInstance()->SendEvent(out, 0);
}

// Reads the file anew on each call, so a value just written is seen at once; with no folder, file
// or entry the caller gets `missing`.
wxString OrgUtil::ReadServerTime(const wxString& group, const wxString& server, const wxString& missing) const {
    const wxString path = UpdateTimeFile();
    if (path.empty() || !wxFileName::FileExists(path)) return missing;
    wxFileInputStream in(path);
    if (!in.IsOk()) return missing;
    wxFileConfig ini(in);
    return ini.Read("/" + group + "/" + StoreKey(server), missing);
}

// Loads the whole file, changes one entry and writes everything to a temporary file that then
// takes the old one's place. The other groups survive, and a write that fails part way leaves the
// old file as it was.
void OrgUtil::WriteServerTime(const wxString& group, const wxString& server, const wxString& time) {
    const wxString path = UpdateTimeFile();
    if (path.empty()) return;
    std::unique_ptr<wxFileConfig> ini;
    if (wxFileName::FileExists(path)) {
        wxFileInputStream in(path);
        ini = in.IsOk() ? std::make_unique<wxFileConfig>(in) : std::make_unique<wxFileConfig>();
    } else {
        ini = std::make_unique<wxFileConfig>();
    }
    ini->Write("/" + group + "/" + StoreKey(server), time);
    const wxString tmp = path + ".tmp";
    {
        // The user's alone, as every file of his folder; a leftover of an
        // earlier run is truncated but would keep its own mode.
        const int fd = ::open(tmp.fn_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0 || ::fchmod(fd, 0600) != 0) {
            if (fd >= 0) ::close(fd);
            return;
        }
        // The wxFile takes over the descriptor and closes it at the end of this block, so the file
        // is complete and closed before it is renamed.
        wxFile file(fd);
        wxFileOutputStream out(file);
        if (!out.IsOk() || !ini->Save(out)) return;
    }
    wxRenameFile(tmp, path, true);
}

wxString OrgUtil::GetOrgUpdatetime(const wxString& server) const { return ReadServerTime("servers", server); }

void OrgUtil::SetOrgUpdatetime(const wxString& server, const wxString& time) { WriteServerTime("servers", server, time); }

wxString OrgUtil::GetOrgDownloadTime(const wxString& server) const { return ReadServerTime("download", server); }

void OrgUtil::SetOrgDownloadTime(const wxString& server, const wxString& time) {
    WriteServerTime("download", server, time);
}

std::set<wxString> OrgUtil::GetIncompleteDeparts(const wxString& server) const {
    std::set<wxString> departs;
    // One id per line; the '\0' switches escaping off, so a backslash in an id stays as it is.
    // SetIncompleteDeparts joins with the same pair, and the two must be changed together.
    for (const wxString& id : wxSplit(ReadServerTime("incomplete", server, wxString()), '\n', '\0'))
        if (!id.empty()) departs.insert(id);
    return departs;
}

void OrgUtil::SetIncompleteDeparts(const wxString& server, const std::set<wxString>& departs) {
    wxArrayString ids;
    for (const wxString& id : departs) ids.Add(id);
    const wxString text = wxJoin(ids, '\n', '\0');
    // The set is sorted, so equal sets give equal text, and an unchanged list costs a read but no
    // rewrite of the file.
    if (text != ReadServerTime("incomplete", server, wxString())) WriteServerTime("incomplete", server, text);
}

void OrgUtil::SetGroupServerIsload(const wxString& server, bool loaded) { m_groupLoaded[server.Lower()] = loaded; }

bool OrgUtil::GetGroupServerIsload() const {
    // With no server selected for the groups the signed-in one is meant; a server without an entry
    // counts as not loaded.
    const wxString key = (m_groupSelServer.empty() ? DaxJabberJob::GetInstance()->GetServername() : m_groupSelServer);
    auto it = m_groupLoaded.find(key.Lower());
    return it != m_groupLoaded.end() && it->second;
}

// Searches the names backwards, from display name to key. After OnServers has put a backup in a
// branch's place, the key found is the backup's.
bool OrgUtil::GetBranchBackupServer(const wxString& displayName, wxString& server) const {
    for (const auto& entry : m_keyToName)
        if (entry.second == displayName) {
            server = entry.first;
            return true;
        }
    server.clear();
    return false;
}

void OrgUtil::SubstituteServerName(const wxString& oldServer, const wxString& newServer) {
    if (!oldServer.empty()) m_substitutes[oldServer.Lower()] = newServer;
}

wxString OrgUtil::GetSubstitute(const wxString& server) const {
    // Follows one step only: with a replaced by b and b by c, asking for a gives b.
    auto it = m_substitutes.find(server.Lower());
    return it == m_substitutes.end() ? server : it->second;
}

void OrgUtil::SetClusterServer(const wxString& ip, const wxString& port) {
    m_clusterIp = ip;
    m_clusterPort = port;
}

void OrgUtil::GetLoadClusterServer(wxString& ip, wxString& port) const {
    ip = m_clusterIp;
    port = m_clusterPort;
}

void OrgUtil::EndAtOrgBound(const wxString& server, const wxString& depart) {
    // After the caller's turn, as a reply would come.
    CallAfter([this, server, depart] {
        OrgChunk chunk;
        chunk.server = server;
        chunk.depart = depart;
        chunk.failed = chunk.cut = true;
        JabberEvent out(jabEVT_JABBER_ORG_COME, 0, nullptr, &chunk);
        out.SetString(server);
        DaxJabberEventCenter::GetInstance()->SendEvent(out, 0);
    });
}

// Forgets what was learned from the server in this session; the cluster address set by
// SetClusterServer stays.
void OrgUtil::Reset() {
    m_taken.clear();
    m_pending.clear();
    m_servers.clear();
    m_keyToName.clear();
    m_backupOf.clear();
    m_substitutes.clear();
    m_groupLoaded.clear();
    m_orgSelServer.clear();
    m_groupSelServer.clear();
}

void OrgUtil::OnLost(JabberEvent& event) {
    // Replies to these requests can no longer come over the lost connection. With the entries
    // gone, a stanza carrying an old id is ignored, and the server list stays usable.
    m_pending.clear();
    m_taken.clear();
    event.Skip();
}

void OrgUtil::OnIq(JabberEvent& event) {
    // Skipped first so that other handlers get the stanza on every path, including the early
    // returns.
    event.Skip();
    auto* iq = dynamic_cast<Packet_Iq*>(event.GetDaxXml());
    if (!iq) return;
    auto it = m_pending.find(iq->GetRootId());
    if (it == m_pending.end()) return;
    // Copied before the erase, which destroys the entry; OnDeparts may also add the next page's
    // request to the map while this one is being handled. Erasing first lets each request be
    // answered once.
    const Pending p = it->second;
    m_pending.erase(it);
    const bool error = iq->GetRootType() == "error";
    const wxXml2Node query = iq->GetNode().GetFirstChildElement();
    // Comes before the general error branch because for a check an error may itself be an answer:
    // "feature-not-implemented" lets the caller's own list go ahead.
    if (p.kind == Kind::CheckUsers) {
        const bool answered = !error && query && query.GetName() == "check";
        OnCheckUsers(p, answered ? &query : nullptr, error ? iq->GetErrorCondition() : wxString());
        return;
    }
    if (error) {
        chatkernel::LogWarning("organisation request " + iq->GetRootId() + " refused: " + iq->GetErrorCondition());
        // A refused department is still announced, as a failed chunk, so whoever waits for it
        // learns that it ended.
        if (p.kind == Kind::Departs) OnDeparts(p, nullptr);
        return;
    }
    switch (p.kind) {
        case Kind::Servers:
        case Kind::ServerCheck:
            if (query) OnServers(p, query);
            return;
        case Kind::UserInfo:
            if (query) OnUserInfo(*iq, query);
            return;
        case Kind::Departs:
            OnDeparts(p, query ? &query : nullptr);
            return;
        // Answered above; the case keeps the switch complete over the kinds.
        case Kind::CheckUsers:
            return;
        case Kind::Online: {
            wxString count = query ? query.GetPropVal("count") : wxString();
            long n = 0;
            // An empty text is no number either, so a reply without a query or a count ends here
            // with a warning and no event.
            if (!count.ToLong(&n) || n < 0) {
                chatkernel::LogWarning("online count '" + count + "' is not a number");
                return;
            }
            JabberEvent out(jabEVT_JABBER_TOTAL_ONLINE_USER_COME, 0);
            out.SetString(wxString::Format("%ld", n));
            DaxJabberEventCenter::GetInstance()->SendEvent(out, 0);
            return;
        }
    }
}

void OrgUtil::OnUserInfo(const Packet_Iq& iq, const wxXml2Node& query) {
    auto users = std::make_unique<DaxDataCollect>();
    for (wxXml2Node n = query.GetFirstChildElement(); n; n = n.GetNextElement()) {
        if (n.GetName() != "user") continue;
        const OrgUserRecord record = ReadOrgUser(n);
        if (!record.jid.empty()) users->Add(record);
    }
    // Past this point there is at least one user, so Item(0) below is valid; its JID becomes the
    // string of the event.
    if (users->GetCount() == 0) return;
    const wxString jid = users->Item(0).jid;
    // The top window stores the users and passes them on; it owns the payload.
    auto stanza = std::make_unique<DepartUser>(iq.GetDocument(), query);
    JabberEvent parsed(jabEVT_JABBER_PARSE_COMPLETED, 0, stanza.get());
    parsed.SetClientData(users.get());
    parsed.SetString(jid);
    // A console process (a test, a tool) has no wxApp and so no top window.
    auto* gui = dynamic_cast<wxApp*>(wxAppConsole::GetInstance());
    wxWindow* top = gui ? gui->GetTopWindow() : nullptr;
    // A true result means that a handler took the event and with it both objects, so the pointers
    // are released to keep them from being freed twice. When it is false they stay owned here and
    // serve the fallback below.
    if (top && top->GetEventHandler()->ProcessEvent(parsed)) {
        stanza.release();
        users.release();
        return;
    }
    // No top frame (a window of its own, a test): store and announce here.
    AppendUsers(*users, true);
    JabberEvent out(jabEVT_JABBER_USER_COME, 0, stanza.get());
    // Lent for the delivery only: both objects are freed when this method returns, so a listener
    // must not keep the pointers.
    out.SetClientData(users.get());
    out.SetString(jid);
    DaxJabberEventCenter::GetInstance()->SendEvent(out, 0);
}

void OrgUtil::OnServers(const Pending& p, const wxXml2Node& query) {
    if (p.kind == Kind::ServerCheck) {
        // The branch is down: its display name now stands for the backup.
        for (wxXml2Node s = query.GetFirstChildElement(); s; s = s.GetNextElement()) {
            const wxString key = s.GetPropVal("key", s.GetPropVal("address"));
            // An entry matches by its key, or by its address when it has no key, and only counts
            // when its state is "down".
            if (key.CmpNoCase(p.server) != 0 || s.GetPropVal("state") != "down") continue;
            const wxString backup = s.GetPropVal("backup");
            if (backup.empty() || backup.CmpNoCase(p.server) == 0) return;
            // With branch a named X and backup b, the entry a to X becomes b to X, and m_backupOf
            // notes a to b. If a is no longer listed, the display name kept with the request is
            // used.
            auto named = m_keyToName.find(p.server);
            const wxString display = named != m_keyToName.end() ? named->second : p.display;
            if (named != m_keyToName.end()) m_keyToName.erase(named);
            m_keyToName[backup] = display;
            m_backupOf[p.server] = backup;
            JabberEvent out(jabEVT_JABBER_SVRSMODIFY, 0);
            out.SetString(display);
            DaxJabberEventCenter::GetInstance()->SendEvent(out, 0);
            return;
        }
        return;
    }
    // A full list replaces the old one, and the names with it, so a backup put in a branch's place
    // earlier lasts only until the next list.
    m_servers.clear();
    m_keyToName.clear();
    for (wxXml2Node s = query.GetFirstChildElement(); s; s = s.GetNextElement()) {
        if (s.GetName() != "server") continue;
        SERVER_INFOMATION info{s.GetPropVal("name"), s.GetPropVal("key", s.GetPropVal("address")),
                               s.GetPropVal("address")};
        m_servers.push_back(info);
        // Branches are the other servers; the local entry is the signed-in one.
        if (s.GetPropVal("kind") != "local" && !info.name.empty() && !info.key.empty())
            m_keyToName[info.key] = info.name;
    }
    JabberEvent out(jabEVT_JABBER_SVRSCOME, 0);
    DaxJabberEventCenter::GetInstance()->SendEvent(out, 0);
}

// Handles one reply in four steps: judge the page and ask for the next, read the records within
// the bounds, store them, and announce the chunk. A null query skips the middle steps and
// announces a failed chunk.
void OrgUtil::OnDeparts(const Pending& p, const wxXml2Node* query) {
    OrgChunk chunk;
    chunk.server = p.server;
    chunk.depart = p.depart;
    chunk.failed = query == nullptr;
    // A reference, because the counts run on across the pages and departments of one server;
    // replies of several departments draw on the same bound.
    OrgTaken& taken = m_taken[p.server];
    // Users this page may still bring: a department ends at its bound, and
    // every department at the organisation's, whatever the server pages.
    const long orgAllowance = taken.full ? 0 : taken.mostUsers - taken.users;
    // The root reply is held by the organisation's bound alone. With a bound of 1000 and 980 users
    // taken, 20 more may come, or fewer if the department's own bound is nearer.
    long allowance = p.depart != "0" ? std::min(kMaxDepartUsers - p.users, orgAllowance) : orgAllowance;
    const wxString what = "department " + p.depart + ": ";
    long users = 0;
    if (query)
        for (wxXml2Node n = query->GetFirstChildElement(); n; n = n.GetNextElement()) users += n.HasName("user");
    // A page of a server that pages brings at most the users asked for; one
    // that does not page answers all at once, on its first page without `next`.
    const bool paged = query && p.depart != "0" && (query->HasProp("next") || p.first > 0);
    const bool oversize = paged && users > DepartPageSize(p.first);
    // Such a page is read up to the size asked for, and no next page is requested even if the
    // reply names one. The chunk is failed but not cut, so the department can be asked for again.
    if (oversize) {
        chatkernel::LogWarning(what + wxString::Format("a page of %ld users, more than the %d asked for", users,
                                                       DepartPageSize(p.first)));
        chunk.failed = true;
        allowance = std::min<long>(allowance, DepartPageSize(p.first));
    } else if (query && p.depart != "0" && query->HasProp("next")) {
        // More users follow: the next page is asked for before this one is
        // read, so the server prepares it meanwhile. A position that does not
        // advance would ask for ever, and a short page that says more follow
        // breaks the paging rules: the department ends here, incomplete.
        long next = 0;
        // With this page starting at 200, a next position of "400" goes on, while "200", "100" or
        // an empty text ends the department.
        if (!query->GetPropVal("next").ToLong(&next) || next <= p.first) {
            chatkernel::LogWarning(what + "the next page's position '" + query->GetPropVal("next") + "' does not advance");
            chunk.failed = true;
        } else if (users < DepartPageSize(p.first)) {
            chatkernel::LogWarning(what + wxString::Format("a page of %ld users, fewer than the %d asked for, says more follow",
                                                           users, DepartPageSize(p.first)));
            chunk.failed = true;
        } else if (users >= orgAllowance) {
            // Reached when the page alone uses up what the organisation may still take: with 20
            // left, a page of 20 that says more follow is cut, since its next page could bring
            // nothing that may be kept.
            chatkernel::LogWarning(what + wxString::Format("the organisation brought %ld users: the rest is left out",
                                                           taken.mostUsers));
            chunk.failed = chunk.cut = true;
        } else if (users >= allowance || p.page + 1 >= kMaxDepartPages) {
            chatkernel::LogWarning(what + wxString::Format("more than %ld users or %d pages: the rest is left out",
                                                           kMaxDepartUsers, kMaxDepartPages));
            chunk.failed = chunk.cut = true;
        } else {
            // The running total goes along with the request, so the department's bound holds over
            // all its pages; the position and the page number are set by RequestDepartPage.
            Pending page = p;
            page.users += users;
            if (RequestDepartPage(page, next))
                chunk.more = true;
            else
                chunk.failed = true;  // signed out meanwhile: asked for again at the next sign-in
        }
    }
    if (query) {
        // Records go straight into their place: a record moved is a record
        // copied (the toolkit's strings have no move), and a growing vector
        // would copy every record read so far.
        size_t elements = 0;
        // Counts all child elements, departments too; that may reserve a little too much but is
        // enough for the users.
        for (wxXml2Node n = query->GetFirstChildElement(); n; n = n.GetNextElement()) ++elements;
        chunk.users.reserve(elements);
        for (wxXml2Node n = query->GetFirstChildElement(); n; n = n.GetNextElement()) {
            if (n.HasName("depart")) {
                OrgDepartRecord d;
                n.GetPropVals({{"id", &d.id}, {"name", &d.name}, {"parent", &d.parent}, {"order", &d.order}});
                if (d.id.empty() || d.id == d.parent) continue;  // nothing to hang it on
                if (d.name.empty()) d.name = d.id;
                chunk.departs.push_back(std::move(d));
            } else if (n.HasName("user")) {
                // `full` is tested as well because the character bound can close the organisation
                // in the middle of a page while the allowance is still above zero.
                if (allowance <= 0 || taken.full) {
                    // More than may be taken: past a bound the rest is left out
                    // for good; past the page's size the department is asked for again.
                    if (!oversize) chunk.failed = chunk.cut = true;
                    continue;
                }
                OrgUserRecord read = ReadOrgUser(n);
                if (read.jid.empty()) continue;
                if (read.name.empty()) read.name = ParseName(read.jid);
                long long chars = 0;
                for (auto field : {&OrgUserRecord::jid, &OrgUserRecord::name, &OrgUserRecord::title, &OrgUserRecord::depart,
                                   &OrgUserRecord::mobile, &OrgUserRecord::email, &OrgUserRecord::order})
                    chars += static_cast<long long>((read.*field).length());
                // Tested before the record is added, so the total stays within the bound. The
                // first record that would pass it closes the organisation, and a shorter one after
                // it is left out too.
                if (taken.chars + chars > kMaxOrgChars) {
                    chatkernel::LogWarning(what + wxString::Format("the organisation's records reached %lld characters: "
                                                                   "the rest is left out", kMaxOrgChars));
                    taken.full = true;
                    chunk.failed = chunk.cut = true;
                    continue;
                }
                --allowance;
                taken.chars += chars;
                // With a bound of 3 the third user is still taken and sets `full`; a fourth is
                // left out and marks the chunk as cut. Exactly three users with nothing after them
                // are a complete answer.
                if (++taken.users >= taken.mostUsers) taken.full = true;
                // A field added to the record must also join both field lists, the one that counts
                // characters and the one that swaps; this stops the build until the number here is
                // changed.
                static_assert(sizeof(OrgUserRecord) == 7 * sizeof(wxString), "every field of a record is swapped in");
                OrgUserRecord& u = chunk.users.emplace_back();
                for (auto field : {&OrgUserRecord::jid, &OrgUserRecord::name, &OrgUserRecord::title, &OrgUserRecord::depart,
                                   &OrgUserRecord::mobile, &OrgUserRecord::email, &OrgUserRecord::order})
                    (u.*field).swap(read.*field);
            }
        }
        // Stored before the event goes out, so a listener finds the records in the store. This
        // holds for a failed or cut page too: what was read from it is kept.
        if (DaxPeopleStore* store = PeopleStore()) store->Save(StoreKey(p.server), chunk.departs, chunk.users);
        // Only the root reply sets the time, in UTC, such as 2024-01-31T08:00:00Z; pages of single
        // departments leave it alone.
        if (chunk.depart == "0")
            SetOrgUpdatetime(p.server, wxDateTime::Now().ToUTC().Format("%Y-%m-%dT%H:%M:%SZ"));
    }
    // Sent once for each reply, failed ones included. The chunk is on the stack, so its pointer is
    // valid only during the delivery; `more` tells the listener that another page of this
    // department is on its way.
    JabberEvent out(jabEVT_JABBER_ORG_COME, 0, nullptr, &chunk);
    out.SetString(p.server);
    DaxJabberEventCenter::GetInstance()->SendEvent(out, 0);
}
