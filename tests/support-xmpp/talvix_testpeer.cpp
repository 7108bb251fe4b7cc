// talvix-testpeer: a second client of ours for tests, another user signed in
// to the test server and driven line by line on stdin. Every command answers
// exactly one line on stdout, "ok ..." or "error ...".
//
//   talvix-testpeer --user bob --password secret --port 5222 [--domain localhost]
//                   [--host 127.0.0.1] [--ca FILE] [--resource testpeer] [--downloads DIR]
//   -> "ready bob@localhost/testpeer"
//
// Commands (add new ones to the table in main):
//   chat JID TEXT        sends a chat line                     -> ok
//   wait-chat MS         the next chat line received           -> ok FROM TEXT
//   send JID PATH        uploads the file and offers it to JID -> ok SID
//   accept MS            waits for a file offer, downloads it  -> ok NAME SIZE SHA256
//   rich JID ITEM...     a chat line written in the chat's rich text: words,
//                        "face:KEY", "picture:PATH"             -> ok [MD5...]
//   show MS              the next chat line received, shown as the chat window
//                        shows it; waits up to MS for its pictures
//                        -> ok FROM<TAB>PLAIN<TAB>face:KEY|picture:MD5|waiting|failed...
//   send-link JID PATH   uploads the file and sends its address as a standard
//                        client does: body and XEP-0066 link only -> ok URL
//   accept-link MS       waits for a message with an XEP-0066 link, checks
//                        that its body is the address, downloads it
//                                                              -> ok NAME SIZE SHA256
//   subscribe JID        asks for JID's presence (RFC 6121)    -> ok
//   wait-presence JID SHOW MS
//                        waits for an available presence of JID with SHOW
//                        ("-" for none)                        -> ok
//   clear-presences      forgets the presences received so far -> ok
//   quit                 signs out and ends                    -> ok
//
// Pictures: the peer answers "msgctrl:getpic" for the pictures it sent to the
// asker and fetches the ones it shows, into DIR/ImageCache, as the client's
// chat does. Lines with pictures need a display (DISPLAY); without one the
// peer still serves and fetches.
#include <glib.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <wx/app.h>
#include <wx/init.h>
#include <wx/log.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "HttpFileTransfer.h"
#include "bare_xmpp_client.h"
#include "event_pump.h"
#include "testpeer_pictures.h"
#include "testpeer_xml.h"

using talvix::test::EscapeXml;
using talvix::test::ParseTag;

namespace {

const char* const kFileNs = "urn:talvix:file";
const char* const kUploadNs = "urn:xmpp:http:upload:0";
const char* const kRichNs = "urn:talvix:richtext";
const char* const kOobNs = "jabber:x:oob";

std::string Sha256OfFile(const std::string& path, int64_t* size) {
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return std::string();
    GChecksum* sum = g_checksum_new(G_CHECKSUM_SHA256);
    unsigned char buf[65536];
    size_t n = 0;
    *size = 0;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) {
        g_checksum_update(sum, buf, n);
        *size += static_cast<int64_t>(n);
    }
    fclose(f);
    std::string hex = g_checksum_get_string(sum);
    g_checksum_free(sum);
    return hex;
}

struct Options {
    std::string user, password, domain = "localhost", host = "127.0.0.1", ca, resource = "testpeer", downloads;
    int port = 0;
};

class Peer {
public:
    Peer(const Options& o, bool display)
        : m_options(o),
          m_client(o.user, o.domain, o.password, o.resource, o.host, o.port, o.ca, !o.ca.empty()),
          m_pictures(m_client, o.downloads + "/ImageCache", display) {
        m_client.SetMessageTap(
            [this](const std::string& from, const std::string& body) { return m_pictures.TakeCommand(from, body); });
    }
    ~Peer() { m_client.Disconnect(); }  // no message reaches the pictures while they go
    bool SignIn() { return m_client.SignIn(20000); }
    std::string Jid() const { return m_options.user + "@" + m_options.domain + "/" + m_options.resource; }

    std::string Chat(std::istringstream& args) {
        std::string jid, text;
        args >> jid;
        std::getline(args >> std::ws, text);
        if (jid.empty()) return "error usage: chat JID TEXT";
        m_client.Send("<message type='chat' to='" + EscapeXml(jid) + "' id='" + NextId("chat") + "'><body>" +
                      EscapeXml(text) + "</body></message>");
        return "ok";
    }

    /// flood JID COUNT CHARS: COUNT chats of CHARS characters each ("large <i> " and padding).
    std::string Flood(std::istringstream& args) {
        std::string jid;
        long count = 0, chars = 0;
        args >> jid >> count >> chars;
        if (jid.empty() || count <= 0 || chars <= 0) return "error usage: flood JID COUNT CHARS";
        for (long i = 0; i < count; ++i) {
            std::string body = "large " + std::to_string(i) + " ";
            if (static_cast<long>(body.size()) < chars) body.append(static_cast<size_t>(chars) - body.size(), 'x');
            m_client.Send("<message type='chat' to='" + EscapeXml(jid) + "' id='" + NextId("flood") + "'><body>" + body +
                          "</body></message>");
        }
        return "ok";
    }

    /// sync [MS]: waits until the server has taken everything sent so far.
    std::string Sync(std::istringstream& args) {
        int ms = 10000;
        args >> ms;
        return m_client.Sync(ms) ? "ok" : "error no answer";
    }

    std::string WaitChat(std::istringstream& args) {
        int ms = 10000;
        args >> ms;
        std::unique_ptr<gloox::Tag> tag;
        const std::string xml = m_client.WaitForMessage(
            [&](const std::string& m) {
                if (m_taken.count(m)) return false;
                auto t = ParseTag(m);
                return t && t->findChild("body") != nullptr;
            },
            ms);
        if (xml.empty()) return "error no chat line";
        m_taken.insert(xml);
        tag = ParseTag(xml);
        return "ok " + tag->findAttribute("from") + " " + tag->findChild("body")->cdata();
    }

    std::string Send(std::istringstream& args) {
        std::string jid, path;
        args >> jid;
        std::getline(args >> std::ws, path);
        struct stat st{};
        if (jid.empty() || path.empty() || stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            return "error usage: send JID PATH (a regular file)";
        const std::string name = path.substr(path.rfind('/') + 1);
        std::string getUrl;
        const std::string error = Upload(path, st.st_size, &getUrl);
        if (!error.empty()) return error;
        const std::string sid = NextId("sid");
        m_client.Send("<message type='chat' to='" + EscapeXml(jid) + "' id='" + NextId("offer") + "'><file xmlns='" +
                      kFileNs + "' sid='" + sid + "' name='" + EscapeXml(name) + "' size='" +
                      std::to_string(st.st_size) + "' url='" + EscapeXml(getUrl) + "'/></message>");
        return "ok " + sid;
    }

    /// Uploads the file through the server's upload service (XEP-0363); "" or an error answer.
    std::string Upload(const std::string& path, int64_t size, std::string* getUrl) {
        const std::string name = path.substr(path.rfind('/') + 1);
        const std::string id = NextId("slot");
        m_client.Send("<iq type='get' id='" + id + "' to='upload." + EscapeXml(m_options.domain) + "'><request xmlns='" +
                      kUploadNs + "' filename='" + EscapeXml(name) + "' size='" + std::to_string(size) +
                      "' content-type='application/octet-stream'/></iq>");
        const std::string reply = m_client.WaitForIq(
            [&](const std::string& iq) { return iq.find("'" + id + "'") != std::string::npos || iq.find("\"" + id + "\"") != std::string::npos; },
            10000);
        auto iq = ParseTag(reply);
        gloox::Tag* slot = iq ? iq->findChild("slot", "xmlns", kUploadNs) : nullptr;
        gloox::Tag* put = slot ? slot->findChild("put") : nullptr;
        gloox::Tag* get = slot ? slot->findChild("get") : nullptr;
        if (!put || !get) return "error no upload slot: " + reply;
        std::vector<std::pair<std::string, std::string>> headers;
        for (gloox::Tag* h : put->findChildren("header")) headers.emplace_back(h->findAttribute("name"), h->cdata());
        const auto put_result = talvix::httpfile::PutFile(put->findAttribute("url"), headers, path,
                                                          "application/octet-stream", nullptr, {m_options.ca});
        if (!put_result.ok) return "error upload failed: " + put_result.error;
        *getUrl = get->findAttribute("url");
        return "";
    }

    std::string Accept(std::istringstream& args) {
        int ms = 10000;
        args >> ms;
        const std::string xml = m_client.WaitForMessage(
            [&](const std::string& m) {
                if (m_taken.count(m)) return false;
                auto t = ParseTag(m);
                return t && t->findChild("file", "xmlns", kFileNs) != nullptr;
            },
            ms);
        if (xml.empty()) return "error no file offer";
        m_taken.insert(xml);
        auto tag = ParseTag(xml);
        gloox::Tag* file = tag->findChild("file", "xmlns", kFileNs);
        std::string name = file->findAttribute("name");
        const std::string url = file->findAttribute("url");
        const int64_t size = std::atoll(file->findAttribute("size").c_str());
        // The test's own folder; still no folders from the sender.
        if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..")
            name = "offer-" + file->findAttribute("sid");
        const std::string target = m_options.downloads + "/" + name;
        const auto got = talvix::httpfile::GetFile(url, target + ".part", size, nullptr, {m_options.ca});
        if (!got.ok) return "error download failed: " + got.error;
        if (rename((target + ".part").c_str(), target.c_str()) != 0) return "error cannot rename the download";
        int64_t bytes = 0;
        const std::string hash = Sha256OfFile(target, &bytes);
        return "ok " + name + " " + std::to_string(bytes) + " " + hash;
    }

    std::string SendLink(std::istringstream& args) {
        std::string jid, path;
        args >> jid;
        std::getline(args >> std::ws, path);
        struct stat st{};
        if (jid.empty() || path.empty() || stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            return "error usage: send-link JID PATH (a regular file)";
        std::string url;
        const std::string error = Upload(path, st.st_size, &url);
        if (!error.empty()) return error;
        m_client.Send("<message type='chat' to='" + EscapeXml(jid) + "' id='" + NextId("link") + "'><body>" +
                      EscapeXml(url) + "</body><x xmlns='" + kOobNs + "'><url>" + EscapeXml(url) + "</url></x></message>");
        return "ok " + url;
    }

    std::string AcceptLink(std::istringstream& args) {
        int ms = 10000;
        args >> ms;
        const std::string xml = m_client.WaitForMessage(
            [&](const std::string& m) {
                if (m_taken.count(m)) return false;
                auto t = ParseTag(m);
                return t && t->findChild("x", "xmlns", kOobNs) != nullptr;
            },
            ms);
        if (xml.empty()) return "error no link";
        m_taken.insert(xml);
        auto tag = ParseTag(xml);
        const gloox::Tag* url = tag->findChild("x", "xmlns", kOobNs)->findChild("url");
        const gloox::Tag* body = tag->findChild("body");
        if (!url || url->cdata().empty()) return "error a link without an address";
        if (!body || body->cdata() != url->cdata()) return "error the body is not the address";
        std::string name = url->cdata().substr(url->cdata().rfind('/') + 1);
        if (name.empty() || name == "." || name == "..") name = "link";
        const std::string target = m_options.downloads + "/" + name;
        const auto got = talvix::httpfile::GetFile(url->cdata(), target + ".part", -1, nullptr, {m_options.ca});
        if (!got.ok) return "error download failed: " + got.error;
        if (rename((target + ".part").c_str(), target.c_str()) != 0) return "error cannot rename the download";
        int64_t bytes = 0;
        const std::string hash = Sha256OfFile(target, &bytes);
        return "ok " + name + " " + std::to_string(bytes) + " " + hash;
    }

    std::string Subscribe(std::istringstream& args) {
        std::string jid;
        args >> jid;
        if (jid.empty()) return "error usage: subscribe JID";
        m_client.Send("<presence to='" + EscapeXml(jid) + "' type='subscribe'/>");
        return "ok";
    }

    std::string WaitPresence(std::istringstream& args) {
        std::string jid, show;
        int ms = 10000;
        args >> jid >> show >> ms;
        if (jid.empty() || show.empty()) return "error usage: wait-presence JID SHOW MS";
        const std::string xml = m_client.WaitForPresence(
            [&](const std::string& p) {
                auto t = ParseTag(p);
                if (!t || !t->findAttribute("type").empty()) return false;
                const std::string from = t->findAttribute("from");
                if (from.substr(0, from.find('/')) != jid) return false;
                const gloox::Tag* s = t->findChild("show");
                return (s ? s->cdata() : std::string("-")) == show;
            },
            ms);
        return xml.empty() ? "error no such presence" : "ok";
    }

    std::string ClearPresences(std::istringstream&) {
        m_client.ClearPresences();
        return "ok";
    }

    std::string Rich(std::istringstream& args) {
        std::string jid, item;
        std::vector<std::string> items;
        args >> jid;
        while (args >> item) items.push_back(item);
        return m_pictures.SendRich(jid, items);
    }

    std::string Show(std::istringstream& args) {
        int ms = 10000;
        args >> ms;
        std::string xml;
        // The GUI thread keeps running: pictures asked for earlier still arrive.
        talvix::test::PumpUntil([&] {
            xml = m_client.WaitForMessage(
                [&](const std::string& m) {
                    if (m_taken.count(m)) return false;
                    auto t = ParseTag(m);
                    return t && t->findChild("body") != nullptr;
                },
                0);
            return !xml.empty();
        }, ms);
        if (xml.empty()) return "error no chat line";
        m_taken.insert(xml);
        auto tag = ParseTag(xml);
        const gloox::Tag* rich = tag->findChild("richtext", "xmlns", kRichNs);
        return m_pictures.Show(tag->findAttribute("from"), tag->findChild("body")->cdata(),
                               rich ? rich->cdata() : std::string(), ms);
    }

    void Quit() { m_client.Disconnect(); }

private:
    std::string NextId(const char* kind) { return std::string(kind) + "-" + std::to_string(++m_ids); }

    Options m_options;
    talvix::test::BareXmppClient m_client;
    talvix::test::TestPeerPictures m_pictures;
    std::set<std::string> m_taken;  // messages a command already answered with
    int m_ids = 0;
};

bool ReadOptions(int argc, char** argv, Options* o) {
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string key = argv[i], value = argv[i + 1];
        if (key == "--user") o->user = value;
        else if (key == "--password") o->password = value;
        else if (key == "--domain") o->domain = value;
        else if (key == "--host") o->host = value;
        else if (key == "--port") o->port = std::atoi(value.c_str());
        else if (key == "--ca") o->ca = value;
        else if (key == "--resource") o->resource = value;
        else if (key == "--downloads") o->downloads = value;
        else return false;
    }
    return argc % 2 == 1 && !o->user.empty() && o->port > 0;
}

/// Reads command lines from stdin while the GUI thread's events keep running.
class CommandReader {
public:
    /// The next line; false at the end of input.
    bool Next(std::string* line) {
        for (;;) {
            const size_t end = m_buffer.find('\n');
            if (end != std::string::npos) {
                *line = m_buffer.substr(0, end);
                m_buffer.erase(0, end + 1);
                return true;
            }
            if (m_ended) return false;
            pollfd p{0, POLLIN, 0};
            if (poll(&p, 1, 10) > 0) {
                char buf[4096];
                const ssize_t n = read(0, buf, sizeof buf);
                if (n <= 0) m_ended = true;
                else m_buffer.append(buf, static_cast<size_t>(n));
            }
            talvix::test::PumpPending();
        }
    }

private:
    std::string m_buffer;
    bool m_ended = false;
};

class PeerApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

int RunPeer(Options& options, bool display) {
    if (options.downloads.empty()) {
        char tmpl[] = "/tmp/talvix-testpeer-XXXXXX";
        if (!mkdtemp(tmpl)) return 1;
        options.downloads = tmpl;
    }
    Peer peer(options, display);
    if (!peer.SignIn()) {
        std::cout << "error cannot sign in" << std::endl;
        return 1;
    }
    std::cout << "ready " << peer.Jid() << std::endl;
    using Command = std::function<std::string(Peer&, std::istringstream&)>;
    const std::map<std::string, Command> commands = {
        {"chat", &Peer::Chat},
        {"wait-chat", &Peer::WaitChat},
        {"flood", &Peer::Flood},
        {"sync", &Peer::Sync},
        {"send", &Peer::Send},
        {"accept", &Peer::Accept},
        {"rich", &Peer::Rich},
        {"show", &Peer::Show},
        {"send-link", &Peer::SendLink},
        {"accept-link", &Peer::AcceptLink},
        {"subscribe", &Peer::Subscribe},
        {"wait-presence", &Peer::WaitPresence},
        {"clear-presences", &Peer::ClearPresences},
    };
    CommandReader reader;
    std::string line;
    while (reader.Next(&line)) {
        std::istringstream args(line);
        std::string name;
        args >> name;
        if (name == "quit") break;
        const auto it = commands.find(name);
        std::cout << (it == commands.end() ? "error unknown command " + name : it->second(peer, args)) << std::endl;
    }
    peer.Quit();
    std::cout << "ok" << std::endl;
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ReadOptions(argc, argv, &options)) {
        std::cerr << "usage: talvix-testpeer --user U --password P --port N [--domain D] [--host H] [--ca FILE]"
                     " [--resource R] [--downloads DIR]\n";
        return 2;
    }
    // Rich text needs GTK, so a display; serving and fetching pictures do not.
    const char* display = getenv("DISPLAY");
    const bool gui = display && *display;
    if (gui) wxApp::SetInstance(new PeerApp);
    else wxApp::SetInstance(new wxAppConsole);
    int wxArgc = 1;
    char* wxArgv[] = {argv[0], nullptr};
    if (!wxEntryStart(wxArgc, wxArgv)) return 1;
    wxAppConsole::GetInstance()->CallOnInit();
    wxLog::SetActiveTarget(new wxLogStderr);  // stdout carries the answers
    const int rc = RunPeer(options, gui);
    wxEntryCleanup();
    return rc;
}
