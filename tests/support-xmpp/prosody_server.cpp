/*
 * Runs a private prosody for tests and provides the certificates, ports and helper processes it
 * needs. Start makes a temporary folder, has a script write the configuration, adds accounts and
 * rosters, then launches the server and watches its sockets and log until it listens, moving to
 * new ports if one was taken. Accounts come either from prosodyctl or from files written straight
 * into the data folder, which is done before the launch. The pid tells whether a server is
 * running; Stop clears it, and the destructor stops the server before removing the folder.
 */
#include "prosody_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

#include "wait_limits.h"

extern char** environ;

namespace talvix::test {

namespace {

// Uses TMPDIR when it is set and not empty, else /tmp. mkdtemp replaces the X characters in place,
// so it needs a writable, NUL-terminated buffer. An empty result means failure.
std::string MakeTempDir(const char* prefix) {
    const char* base = std::getenv("TMPDIR");
    std::string tmpl = std::string(base && *base ? base : "/tmp") + "/" + prefix + "XXXXXX";
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) return std::string();
    return std::string(buf.data());
}

// Starts a program without waiting for it and answers its pid, or -1. The argument pointers borrow
// from `args`, which outlives the call.
pid_t Spawn(const std::vector<std::string>& args, const std::string& outputFile) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // Appending lets several runs share one file: the configuration script, prosodyctl and the
    // server all write to the same prosody.out.
    posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    // Has to come after the open above, so that errors land in the output file too.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

/// Starts a long-lived server process that dies with the test, even when the
/// test itself is killed (the kernel sends it SIGTERM when the thread that
/// started it ends; servers are started from the test's main thread).
pid_t SpawnServer(const std::vector<std::string>& args, const std::string& outputFile) {
    // The argument list is built before the fork because allocating memory in the child is not
    // async-signal-safe.
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t parent = getpid();
    const pid_t pid = fork();
    // The parent leaves here with the child's pid, or with -1 when the fork failed.
    if (pid != 0) return pid;
    // Child: only async-signal-safe calls until exec.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // If the parent ended before prctl took effect, no signal would ever come; a changed parent
    // pid reveals that. _exit also skips static destructors, so a failing child does not remove
    // the certificates its parent still uses.
    if (getppid() != parent) _exit(127);
    const int in = open("/dev/null", O_RDONLY);
    const int out = open(outputFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (in < 0 || out < 0) _exit(127);
    dup2(in, 0);
    dup2(out, 1);
    dup2(out, 2);
    execvp(argv[0], argv.data());
    _exit(127);
}

/// The inodes of the sockets process `pid` holds open.
std::set<unsigned long> SocketInodes(pid_t pid) {
    // Each open socket appears under /proc as a link such as "socket:[12345]". A process that is
    // gone gives an empty set, and a descriptor closed during the walk is skipped.
    std::set<unsigned long> inodes;
    std::error_code ec;
    for (const auto& fd : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
        std::error_code linkError;
        const std::string target = std::filesystem::read_symlink(fd.path(), linkError).string();
        unsigned long inode = 0;
        if (!linkError && std::sscanf(target.c_str(), "socket:[%lu]", &inode) == 1) inodes.insert(inode);
    }
    return inodes;
}

/// Whether `port` is listened on by a socket of `pid`. Prosody keeps running
/// when its port is taken, so a connection that succeeds may reach whatever
/// process took the port first.
bool ListensOn(pid_t pid, int port) {
    // The kernel's tables list sockets by inode without naming a process, so the inodes of `pid`
    // are looked up in them. Both tables are read because the socket may be an IPv4 or an IPv6
    // one.
    const std::set<unsigned long> inodes = SocketInodes(pid);
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        std::ifstream in(table);
        std::string line;
        std::getline(in, line);  // header
        while (std::getline(in, line)) {
            // The scan below stores at most 63 characters here, which leaves room for the
            // terminator. Its starred fields are skipped and not counted, so a complete row gives
            // 3.
            char local[64] = {0};
            unsigned state = 0;
            unsigned long inode = 0;
            // sl local_address rem_address st tx:rx tr:when retrnsmt uid timeout inode
            if (std::sscanf(line.c_str(), " %*s %63s %*s %x %*s %*s %*s %*s %*s %lu", local, &state, &inode) != 3)
                continue;
            // The port is the hexadecimal part after the last colon: "0100007F:1466" means port
            // 5222. State 0A marks a listening socket, which leaves out connections that merely
            // use the same port.
            const char* colon = std::strrchr(local, ':');
            if (state == 0x0A && colon && std::strtol(colon + 1, nullptr, 16) == port && inodes.count(inode))
                return true;
        }
    }
    return false;
}

/// Whether the log file says `text` after its first `from` bytes.
bool LogSays(const std::string& file, std::uintmax_t from, const char* text) {
    // A file that does not exist yet yields no lines, and so the answer is false.
    std::ifstream in(file);
    in.seekg(static_cast<std::streamoff>(from));
    std::string line;
    while (std::getline(in, line))
        if (line.find(text) != std::string::npos) return true;
    return false;
}

/// The certificates made by this process, removed when it ends.
struct MadeCertificates {
    std::vector<std::pair<std::string, TestCertificates>> list;
    ~MadeCertificates() {
        for (const auto& m : list) {
            // With an error code remove_all reports failure instead of throwing, which a
            // destructor must not do.
            std::error_code ec;
            std::filesystem::remove_all(m.second.dir, ec);
        }
    }
};

/// Prosody's file names: every character but a letter or digit as %xx.
std::string ProsodyFileName(const std::string& name) {
    std::string out;
    // Room for the percent sign, two digits and the terminator. The unsigned loop variable keeps
    // bytes above 127 valid for isalnum and within two digits. "user.1" becomes "user%2e1", while
    // "localhost" stays as it is.
    char hex[4];
    for (unsigned char c : name) {
        if (std::isalnum(c)) {
            out += static_cast<char>(c);
        } else {
            snprintf(hex, sizeof hex, "%%%02x", c);
            out += hex;
        }
    }
    return out;
}

/// A Lua string literal.
std::string LuaQuoted(const std::string& text) {
    // Quotes and backslashes get a backslash in front and a line break becomes \n, so the literal
    // stays on one line and cannot end early.
    std::string out = "\"";
    for (char c : text) {
        if (c == '\\' || c == '"') out += '\\';
        out += c == '\n' ? std::string("\\n") : std::string(1, c);
    }
    return out + "\"";
}

}  // namespace

// Answers from the list when the domain was served before, so that every server and client of this
// process using one domain shares the same CA. Otherwise it makes a CA, a key with a signing
// request, and the signed certificate.
bool MakeTestCertificates(const std::string& domain, TestCertificates* out, std::string* error) {
    static std::mutex mutex;
    static MadeCertificates madeAll;
    auto& made = madeAll.list;
    // Held while openssl runs as well: two threads asking for the same domain then get one set,
    // not two.
    std::lock_guard<std::mutex> lock(mutex);
    for (auto& m : made)
        if (m.first == domain) {
            *out = m.second;
            return true;
        }
    TestCertificates c;
    c.dir = MakeTempDir("talvix-certs-");
    if (c.dir.empty()) {
        *error = "cannot make a folder for certificates";
        return false;
    }
    c.ca = c.dir + "/ca.pem";
    c.cert = c.dir + "/server.pem";
    c.key = c.dir + "/server.key";
    const std::string caKey = c.dir + "/ca.key", csr = c.dir + "/server.csr", ext = c.dir + "/ext.cnf";
    // The unnamed stream closes at the end of this statement, so the file is complete before
    // openssl reads it.
    std::ofstream(ext) << "subjectAltName=DNS:" << domain << "\nbasicConstraints=CA:FALSE\n";
    const std::string log = c.dir + "/openssl.log";
    // Valid from an hour ago, where faketime is at hand: a client whose clock
    // is behind the server's (as a test sets it) still takes them.
    const bool backdate = RunProgram({"faketime", "-f", "-1h", "true"}) == 0;
    // Wraps just the two commands that set validity dates; a signing request carries none.
    // Backdated, a certificate of 2 days runs from an hour ago to 47 hours from now.
    const auto signing = [&](std::vector<std::string> argv) {
        if (backdate) argv.insert(argv.begin(), {"faketime", "-f", "-1h"});
        return argv;
    };
    // The order matters, as the last command needs the CA and the request made by the first two.
    // The chain stops at the first failure, and the commands share one log.
    const bool ok =
        RunProgram(signing({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                            "-nodes", "-keyout", caKey, "-out", c.ca, "-days", "2", "-subj", "/CN=Talvix Test CA"}),
                   log) == 0 &&
        RunProgram({"openssl", "req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
                    c.key, "-out", csr, "-subj", "/CN=" + domain},
                   log) == 0 &&
        RunProgram(signing({"openssl", "x509", "-req", "-in", csr, "-CA", c.ca, "-CAkey", caKey, "-CAcreateserial",
                            "-out", c.cert, "-days", "2", "-extfile", ext}),
                   log) == 0;
    if (!ok) {
        *error = "openssl could not make the test certificates (see " + log + ")";
        return false;
    }
    // Recorded only when complete, so a call after a failure starts afresh in a new folder.
    made.emplace_back(domain, c);
    *out = c;
    return true;
}

std::string ServerFolder() { return TALVIX_SERVER_DIR; }

// Binding to port 0 lets the kernel choose, and getsockname tells which port it took. The answer
// is 0 when that fails. Closing the socket gives the port up again, so another process may take it
// before the caller does; Start retries for that reason.
int FindFreePort() {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return 0;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    int port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
        port = ntohs(addr.sin_port);
    close(fd);
    return port;
}

// Chooses a port as FindFreePort does but keeps the socket open, which is what reserves it. The
// port stays 0 if the socket cannot be made or bound.
RefusingPort::RefusingPort() : m_fd(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (m_fd >= 0 && bind(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        getsockname(m_fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
        m_port = ntohs(addr.sin_port);
}

RefusingPort::~RefusingPort() {
    if (m_fd >= 0) close(m_fd);
}

// Blocks until the program ends, with no time limit. A program ended by a signal gives -1, just
// like one that could not be started.
int RunProgram(const std::vector<std::string>& argv, const std::string& outputFile) {
    const pid_t pid = Spawn(argv, outputFile);
    if (pid <= 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

ProsodyServer::ProsodyServer(ProsodyOptions options) : m_options(std::move(options)) {}

ProsodyServer::~ProsodyServer() {
    // The server has to be gone before its folder is removed, as it writes its data there. A
    // non-empty TALVIX_KEEP_PROSODY keeps the folder for a look afterwards.
    Stop();
    const char* keep = std::getenv("TALVIX_KEEP_PROSODY");
    if (!m_dir.empty() && !(keep && *keep)) {
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }
}

std::string ProsodyServer::UploadOrigin() const {
    // The https form uses the domain because the certificate names the domain, not the address
    // 127.0.0.1.
    if (m_options.uploadTls) return "https://" + m_options.domain + ":" + std::to_string(m_uploadPort);
    return "http://127.0.0.1:" + std::to_string(m_uploadPort);
}

std::string ProsodyServer::CaFile() const {
    if (!m_options.tls) return std::string();
    TestCertificates c;
    std::string error;
    // Gets the same set that WriteConfig gave the server, since sets are kept per domain. Called
    // before Start, it makes them.
    return MakeTestCertificates(m_options.domain, &c, &error) ? c.ca : std::string();
}

std::string ProsodyServer::Log() const {
    std::ifstream in(m_dir + "/data/prosody.log");
    std::stringstream ss;
    ss << in.rdbuf();
    std::ifstream out(m_dir + "/prosody.out");
    ss << out.rdbuf();
    return ss.str();
}

// Turns the options into arguments for the make-prosody-config script and runs it. Start calls it
// again for every new choice of ports, so it must be repeatable. The arguments reach the script
// without a shell and need no quoting.
bool ProsodyServer::WriteConfig() {
    std::vector<std::string> args = {ServerFolder() + "/make-prosody-config", "--out", m_config, "--data",
                                     m_dir + "/data", "--port", std::to_string(m_port), "--domain", m_options.domain,
                                     "--fixture", m_dir + "/fixture.json"};
    if (m_options.tls) {
        TestCertificates c;
        if (!MakeTestCertificates(m_options.domain, &c, &m_error)) return false;
        args.insert(args.end(), {"--cert", c.cert, "--key", c.key});
    } else {
        args.push_back("--plain");
    }
    // Without TLS the server was already given --plain, so this option has meaning only beside a
    // certificate.
    if (m_options.tls && m_options.plainClientsToo) args.push_back("--plain-clients-too");
    std::string pushers;
    // Joins the names with commas, none in front: "a@x" and "b@x" give "a@x,b@x".
    for (const std::string& p : m_options.pushers) pushers += (pushers.empty() ? "" : ",") + p;
    if (!pushers.empty()) args.insert(args.end(), {"--pushers", pushers});
    if (m_options.downloadChunkRecords > 0)
        args.insert(args.end(), {"--download-chunk", std::to_string(m_options.downloadChunkRecords)});
    if (m_options.upload) {
        // Zero means not chosen yet. Start sets both service ports back to 0 to have new ones
        // picked here.
        if (m_uploadPort == 0) m_uploadPort = FindFreePort();
        args.insert(args.end(), {"--upload-port", std::to_string(m_uploadPort), "--upload-limit",
                                 std::to_string(m_options.uploadLimit)});
        if (m_options.uploadTls) args.push_back("--upload-https");
    }
    if (m_options.proxy65) {
        if (m_proxy65Port == 0) m_proxy65Port = FindFreePort();
        args.insert(args.end(), {"--proxy65-port", std::to_string(m_proxy65Port)});
    }
    if (m_options.offline) args.push_back("--offline");
    // The limit is passed on only together with offline storage; 0 leaves it to the script.
    if (m_options.offline && m_options.offlineLimit > 0)
        args.insert(args.end(), {"--offline-limit", std::to_string(m_options.offlineLimit)});
    if (m_options.streamManagement) args.push_back("--stream-management");
    if (m_options.archive) args.push_back("--archive");
    if (m_options.roomArchiveLimit > 0)
        args.insert(args.end(), {"--room-archive-limit", std::to_string(m_options.roomArchiveLimit)});
    if (m_options.roomArchiveInMemory) args.push_back("--room-archive-memory");
    if (RunProgram(args, m_dir + "/prosody.out") != 0) {
        m_error = "make-prosody-config failed: " + Log();
        return false;
    }
    return true;
}

bool ProsodyServer::RunProsodyctl(const std::vector<std::string>& args) {
    // Names this server's own configuration, so the command works on the data in the temporary
    // folder and not on an installed prosody.
    std::vector<std::string> argv = {"prosodyctl", "--config", m_config};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProgram(argv, m_dir + "/prosody.out") == 0;
}

// Needs the configuration file, so the first WriteConfig has to come before it. The exit code of
// prosodyctl decides the result.
bool ProsodyServer::AddUser(const std::string& name, const std::string& password) {
    if (!RunProsodyctl({"register", name, m_options.domain, password})) {
        m_error = "prosodyctl register " + name + " failed: " + Log();
        return false;
    }
    return true;
}

// Writes one Lua file per account where prosody's file storage looks for it: on "localhost",
// "user.1" goes to data/localhost/accounts/user%2e1.dat. The content is a table holding the plain
// password.
bool ProsodyServer::WriteBulkUsers() {
    if (m_options.bulkUsers.empty()) return true;
    const std::string folder = m_dir + "/data/" + ProsodyFileName(m_options.domain) + "/accounts";
    std::error_code ec;
    // The error code is not looked at here: without the folder, the files below cannot be opened,
    // and that is reported.
    std::filesystem::create_directories(folder, ec);
    for (const std::string& name : m_options.bulkUsers) {
        std::ofstream out(folder + "/" + ProsodyFileName(name) + ".dat");
        out << "return {\n\t[\"password\"] = " << LuaQuoted(m_options.bulkPassword) << ";\n};\n";
        if (!out) {
            m_error = "cannot write the account of " + name + " in " + folder;
            return false;
        }
    }
    return true;
}

// Writes one Lua table per account, keyed by the contacts' JIDs. Accounts are not created here, so
// the names should also be among the users or bulk users.
bool ProsodyServer::WriteRosters() {
    if (m_options.rosters.empty()) return true;
    const std::string folder = m_dir + "/data/" + ProsodyFileName(m_options.domain) + "/roster";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    for (const auto& [user, entries] : m_options.rosters) {
        std::ofstream out(folder + "/" + ProsodyFileName(user) + ".dat");
        // The roster's own data sits under the key false, which no contact can clash with, as
        // their keys are strings.
        out << "return {\n\t[false] = { [\"version\"] = 1; [\"pending\"] = {}; };\n";
        for (const RosterEntry& e : entries) {
            out << "\t[" << LuaQuoted(e.jid) << "] = { [\"subscription\"] = " << LuaQuoted(e.subscription) << "; ";
            if (!e.name.empty()) out << "[\"name\"] = " << LuaQuoted(e.name) << "; ";
            out << "[\"groups\"] = {";
            // Groups form a set, with the group's name as key and true as value. A contact without
            // a group gets an empty table.
            if (!e.group.empty()) out << " [" << LuaQuoted(e.group) << "] = true; ";
            out << "}; };\n";
        }
        out << "};\n";
        if (!out) {
            m_error = "cannot write the roster of " + user + " in " + folder;
            return false;
        }
    }
    return true;
}

bool ProsodyServer::Start() {
    if (IsRunning()) return true;
    // The folder is set up once. Starting again after Stop keeps the accounts, the data and the
    // port.
    if (m_dir.empty()) {
        m_dir = MakeTempDir("talvix-prosody-");
        if (m_dir.empty()) {
            m_error = "cannot make a temporary folder";
            return false;
        }
        std::filesystem::create_directories(m_dir + "/data");
        std::ofstream(m_dir + "/fixture.json") << m_options.fixtureJson;
        m_config = m_dir + "/prosody.cfg.lua";
        m_port = FindFreePort();
        // The configuration comes first because prosodyctl reads it to register the users.
        if (!WriteConfig()) return false;
        for (const auto& u : m_options.users)
            if (!AddUser(u.first, u.second)) return false;
        if (!WriteBulkUsers()) return false;
        if (!WriteRosters()) return false;
    }
    // The ports were free when chosen; another process may take one meanwhile,
    // so a server that dies at once or cannot open its ports is tried again on
    // new ones.
    const std::string logFile = m_dir + "/data/prosody.log";
    // Each try ends in one of four ways: the server listens, it exits, it reports a port it cannot
    // open, or time runs out. Exiting and a taken port lead to another try, up to three in all.
    for (int tries = 0; tries < 3; ++tries) {
        std::error_code ec;
        // The log grows across tries, so its present size is kept and the search below starts
        // there. Otherwise the port message of an earlier try would end this one too.
        const auto logStart = std::filesystem::exists(logFile, ec) ? std::filesystem::file_size(logFile, ec) : 0;
        m_pid = SpawnServer({"prosody", "--config", m_config, "-F"}, m_dir + "/prosody.out");
        if (m_pid <= 0) {
            m_error = "cannot start prosody";
            return false;
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kSlowWaitMs);
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            // The server exited and has now been reaped. Its pid may be given to another process,
            // so it is forgotten at once and Stop cannot signal a stranger.
            if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_pid = -1;
                break;
            }
            // Ready means that this very process listens on its main port and on the service ports
            // in use; 0 stands for a service not asked for.
            if (ListensOn(m_pid, m_port) && (m_uploadPort == 0 || ListensOn(m_pid, m_uploadPort)) &&
                (m_proxy65Port == 0 || ListensOn(m_pid, m_proxy65Port)))
                return true;
            if (LogSays(logFile, ec ? 0 : logStart, "Failed to open server port")) {
                Stop();  // another process took a port: choose new ones
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        // Still having a pid here means that the time ran out with the server alive. New ports
        // would not help, so there is no further try.
        if (m_pid > 0) {
            Stop();
            m_error = "prosody did not listen within " + std::to_string(kSlowWaitMs / 1000) + " s: " + Log();
            return false;
        }
        // New ports go into a rewritten configuration. The accounts and rosters lie in the data
        // folder and need not be made again.
        m_port = FindFreePort();
        m_uploadPort = 0;
        m_proxy65Port = 0;
        if (!WriteConfig()) return false;
    }
    m_error = "prosody did not start on free ports: " + Log();
    return false;
}

// Does nothing without a running server, so it may be called repeatedly, as the destructor does
// after an explicit Stop.
void ProsodyServer::Stop() {
    if (m_pid <= 0) return;
    kill(m_pid, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    int status = 0;
    // A result of 0 means that the server is still running. It gets 3 seconds to end by itself;
    // after SIGKILL the wait blocks, so that no zombie remains.
    while (waitpid(m_pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // From here IsRunning answers false and Start may launch a new server.
    m_pid = -1;
}

}  // namespace talvix::test
