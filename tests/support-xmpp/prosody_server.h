#pragma once
// A private prosody on loopback for tests that need a real XMPP server.
//
//   talvix::test::ProsodyOptions o;
//   o.users = {{"alice", "secret"}, {"bob", "secret"}};
//   o.fixtureJson = R"({"iq_replies": {"jabber:iq:lecture": ["<x xmlns='jabber:iq:lecture'/>"]}})";
//   talvix::test::ProsodyServer server(o);
//   ASSERT_TRUE(server.Start()) << server.Error();
//   ... connect to 127.0.0.1:server.Port(), domain server.Domain(), trusting server.CaFile() ...
//
// The server runs as the current user (run_as_root when that is root) with
// its configuration and data in a temporary folder, on a free port of
// 127.0.0.1, with our organisation module (server/modules) answering from
// the fixture. Stop() (or the destructor) ends it by its pid and removes the folder.
#include <sys/types.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace talvix::test {

/// A test CA and a server certificate for one domain (subjectAltName DNS:domain),
/// made once per process and domain with the openssl tool, removed at exit.
struct TestCertificates {
    std::string dir, ca, cert, key;
};
bool MakeTestCertificates(const std::string& domain, TestCertificates* out, std::string* error);

/// One contact of a roster written before start.
struct RosterEntry {
    std::string jid;
    std::string name;
    std::string group;  ///< none when empty
    std::string subscription = "none";  ///< "both": each sees the other's presence
};

struct ProsodyOptions {
    std::string domain = "localhost";
    /// TLS with a certificate for `domain` signed by a test CA (CaFile());
    /// false: plain streams only.
    bool tls = true;
    /// Accounts made before start: name and password.
    std::vector<std::pair<std::string, std::string>> users;
    /// Accounts written straight into the data folder before the first start,
    /// all with `bulkPassword`: for hundreds of accounts, where prosodyctl
    /// would take a second each. The server hashes each password at its first sign-in.
    std::vector<std::string> bulkUsers;
    std::string bulkPassword = "secret";
    /// With TLS: also accept plain streams and SASL PLAIN on them (PresenceCrowd).
    bool plainClientsToo = false;
    /// Rosters written straight into the data folder before the first start,
    /// by account name: thousands of contacts without a roster set each.
    std::map<std::string, std::vector<RosterEntry>> rosters;
    /// The module's fixture: {"servers": [...], "users": {...}, "departments": [...],
    /// "iq_replies": {"namespace": ["<payload/>", ...]}} (see docs/org-protocol.md).
    std::string fixtureJson = "{}";
    /// Bare JIDs allowed to push stanzas through the module (urn:talvix:push).
    std::vector<std::string> pushers;
    /// Records per chunk of the organisation download (0: the module's default).
    int downloadChunkRecords = 0;
    /// The file-upload service "upload.<domain>" (XEP-0363) on a free http
    /// port of 127.0.0.1 (UploadPort()), taking files up to `uploadLimit` bytes.
    bool upload = false;
    long long uploadLimit = 10 * 1024 * 1024;
    /// With TLS: the upload service answers https with the server's
    /// certificate (signed by the test CA) at https://<domain>:UploadPort()/.
    bool uploadTls = false;
    /// The bytestream proxy "proxy.<domain>" (XEP-0065) on a free port of
    /// 127.0.0.1 (Proxy65Port()), for the server's signed-in users.
    bool proxy65 = false;
    /// Chats for a user with no available session are kept and handed over
    /// at the next sign-in (offline storage).
    bool offline = false;
    /// Lines kept per user while offline (0: the configuration's default);
    /// each one beyond is refused to its sender with an error.
    int offlineLimit = 0;
    /// Streams may acknowledge the stanzas they took (XEP-0198); with
    /// `offline`, what a stream never took is kept when it ends.
    bool streamManagement = false;
    /// Each user's messages are archived (XEP-0313), and every message the
    /// server hands a user carries the id it was archived under (XEP-0359).
    bool archive = false;
    /// Lines each room's archive keeps (0: the configuration's); prosody
    /// drops the oldest hundredth when it is full.
    int roomArchiveLimit = 0;
    /// The rooms' archives are kept in memory: a page of a large archive
    /// then costs the server little (its file store reads all of it each time).
    bool roomArchiveInMemory = false;
};

class ProsodyServer {
public:
    explicit ProsodyServer(ProsodyOptions options = {});
    ~ProsodyServer();
    ProsodyServer(const ProsodyServer&) = delete;
    ProsodyServer& operator=(const ProsodyServer&) = delete;

    /// Writes the configuration, makes the users, starts prosody and waits
    /// until it accepts connections. False (see Error()) when it did not come up.
    bool Start();
    /// Ends the server (SIGTERM, then SIGKILL) and waits for it. The folder stays until destruction.
    void Stop();
    bool IsRunning() const { return m_pid > 0; }

    bool AddUser(const std::string& name, const std::string& password);

    int Port() const { return m_port; }
    /// The upload service's http port (0 without `upload`).
    int UploadPort() const { return m_uploadPort; }
    /// The origin of the upload service's addresses ("http://127.0.0.1:port",
    /// or "https://<domain>:port" with `uploadTls`).
    std::string UploadOrigin() const;
    /// The bytestream proxy's port (0 without `proxy65`).
    int Proxy65Port() const { return m_proxy65Port; }
    const std::string& Domain() const { return m_options.domain; }
    /// PEM of the CA that signed the server's certificate (empty without TLS).
    std::string CaFile() const;
    const std::string& Folder() const { return m_dir; }
    const std::string& Error() const { return m_error; }
    /// The server's log so far (for failure messages).
    std::string Log() const;

private:
    bool WriteConfig();
    bool WriteBulkUsers();
    bool WriteRosters();
    bool RunProsodyctl(const std::vector<std::string>& args);

    ProsodyOptions m_options;
    std::string m_dir;
    std::string m_config;
    int m_port = 0;
    int m_uploadPort = 0;
    int m_proxy65Port = 0;
    pid_t m_pid = -1;
    std::string m_error;
};

/// The folder of our server files (server/ of the source tree).
std::string ServerFolder();
/// A TCP port on 127.0.0.1 that nothing listens on right now.
int FindFreePort();
/// A TCP port on 127.0.0.1 held bound but not listened on for the object's
/// life: connecting to it is refused, and no other process can take it.
class RefusingPort {
public:
    RefusingPort();
    ~RefusingPort();
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;
    int Port() const { return m_port; }

private:
    int m_fd = -1;
    int m_port = 0;
};

/// Runs a program (argv[0] searched in PATH) and waits; answers its exit code (-1: not run).
int RunProgram(const std::vector<std::string>& argv, const std::string& outputFile = "/dev/null");

}  // namespace talvix::test
