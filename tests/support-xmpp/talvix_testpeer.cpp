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
//   quit                 signs out and ends                    -> ok
#include <glib.h>
#include <gloox/parser.h>
#include <gloox/tag.h>
#include <gloox/taghandler.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>

#include "HttpFileTransfer.h"
#include "bare_xmpp_client.h"

namespace {

const char* const kFileNs = "urn:talvix:file";
const char* const kUploadNs = "urn:xmpp:http:upload:0";

std::unique_ptr<gloox::Tag> ParseTag(const std::string& xml) {
    struct Grab : gloox::TagHandler {
        std::unique_ptr<gloox::Tag> tag;
        void handleTag(gloox::Tag* t) override {
            if (!tag) tag.reset(t->clone());
        }
    } grab;
    gloox::Parser parser(&grab);
    std::string copy = xml;
    parser.feed(copy);
    return std::move(grab.tag);
}

std::string Escape(const std::string& text) {
    std::string out;
    for (char c : text) switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&apos;"; break;
            default: out += c;
        }
    return out;
}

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
    explicit Peer(const Options& o)
        : m_options(o), m_client(o.user, o.domain, o.password, o.resource, o.host, o.port, o.ca, !o.ca.empty()) {}
    bool SignIn() { return m_client.SignIn(20000); }
    std::string Jid() const { return m_options.user + "@" + m_options.domain + "/" + m_options.resource; }

    std::string Chat(std::istringstream& args) {
        std::string jid, text;
        args >> jid;
        std::getline(args >> std::ws, text);
        if (jid.empty()) return "error usage: chat JID TEXT";
        m_client.Send("<message type='chat' to='" + Escape(jid) + "' id='" + NextId("chat") + "'><body>" +
                      Escape(text) + "</body></message>");
        return "ok";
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
        const std::string id = NextId("slot");
        m_client.Send("<iq type='get' id='" + id + "' to='upload." + Escape(m_options.domain) + "'><request xmlns='" +
                      kUploadNs + "' filename='" + Escape(name) + "' size='" + std::to_string(st.st_size) +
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
                                                          "application/octet-stream", nullptr);
        if (!put_result.ok) return "error upload failed: " + put_result.error;
        const std::string sid = NextId("sid");
        m_client.Send("<message type='chat' to='" + Escape(jid) + "' id='" + NextId("offer") + "'><file xmlns='" +
                      kFileNs + "' sid='" + sid + "' name='" + Escape(name) + "' size='" +
                      std::to_string(st.st_size) + "' url='" + Escape(get->findAttribute("url")) + "'/></message>");
        return "ok " + sid;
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
        const auto got = talvix::httpfile::GetFile(url, target + ".part", size, nullptr);
        if (!got.ok) return "error download failed: " + got.error;
        if (rename((target + ".part").c_str(), target.c_str()) != 0) return "error cannot rename the download";
        int64_t bytes = 0;
        const std::string hash = Sha256OfFile(target, &bytes);
        return "ok " + name + " " + std::to_string(bytes) + " " + hash;
    }

    void Quit() { m_client.Disconnect(); }

private:
    std::string NextId(const char* kind) { return std::string(kind) + "-" + std::to_string(++m_ids); }

    Options m_options;
    talvix::test::BareXmppClient m_client;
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

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ReadOptions(argc, argv, &options)) {
        std::cerr << "usage: talvix-testpeer --user U --password P --port N [--domain D] [--host H] [--ca FILE]"
                     " [--resource R] [--downloads DIR]\n";
        return 2;
    }
    if (options.downloads.empty()) {
        char tmpl[] = "/tmp/talvix-testpeer-XXXXXX";
        if (!mkdtemp(tmpl)) return 1;
        options.downloads = tmpl;
    }
    Peer peer(options);
    if (!peer.SignIn()) {
        std::cout << "error cannot sign in" << std::endl;
        return 1;
    }
    std::cout << "ready " << peer.Jid() << std::endl;
    using Command = std::function<std::string(Peer&, std::istringstream&)>;
    const std::map<std::string, Command> commands = {
        {"chat", &Peer::Chat},
        {"wait-chat", &Peer::WaitChat},
        {"send", &Peer::Send},
        {"accept", &Peer::Accept},
    };
    std::string line;
    while (std::getline(std::cin, line)) {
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
