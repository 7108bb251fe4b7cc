/*
 * Holds the sign-in decisions that need no window: account escaping, the guard's key and file
 * name, the countdown text, window placement, the idle watch and the search for processes by name.
 * The guard key is built first and then hashed into a file name. The idle rule keeps no state of
 * its own: it copies the tick's marks into its answer, and the caller has to carry them into the
 * next tick.
 */
#include "SignInRules.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/intl.h>

namespace talvix::shell {

wxString EscapeAccount(const wxString& account) {
    wxString out = account;
    out.Replace("@", "\\40");
    return out;
}

wxString UnescapeAccount(const wxString& account) {
    wxString out = account;
    out.Replace("\\40", "@");
    return out;
}

namespace {

bool IsLoopbackAddress(const wxString& address) {
    const wxString host = address.Lower();
    return host == "localhost" || host.StartsWith("127.") || host == "::1" || host == "[::1]";
}

/// "net:[inode]" of this process's network namespace; empty when it cannot be read.
wxString NetworkNamespace() {
    char target[64] = {};
    // readlink adds no terminating zero, so the length it returns bounds the text.
    const ssize_t n = readlink("/proc/self/ns/net", target, sizeof target - 1);
    return n > 0 ? wxString::FromUTF8(target, static_cast<size_t>(n)) : wxString();
}

}  // namespace

wxString SignInGuardKey(const wxString& escapedAccount, const wxString& serverAddress, const wxString& serverPort) {
    // U+001F cannot be typed into any of the fields.
    const wxUniChar separator(0x1f);
    wxString key = escapedAccount + separator + serverAddress + separator + serverPort;
    if (IsLoopbackAddress(serverAddress)) key += separator + NetworkNamespace();
    return key;
}

wxString SignInGuardFileName(const wxString& key) {
    // FNV-1a, twice with different bases, over the UTF-8 bytes: 128 bits.
    const wxScopedCharBuffer bytes = key.utf8_str();
    // Each process must get the same name from the same key; a change to these constants or to the
    // byte order would let two processes lock different files for one account.
    uint64_t a = 1469598103934665603ULL;
    uint64_t b = 0x84222325cbf29ce4ULL;
    for (size_t i = 0; i < bytes.length(); ++i) {
        const auto c = static_cast<unsigned char>(bytes.data()[i]);
        a = (a ^ c) * 1099511628211ULL;
        b = (b ^ c) * 0x100000001b3ULL + 0x9e3779b97f4a7c15ULL;
    }
    return wxString::Format("signin-%016llx%016llx.lock", static_cast<unsigned long long>(a),
                            static_cast<unsigned long long>(b));
}

wxString FormatCountdown(int& delayMs) {
    if (delayMs < 0) delayMs = 0;
    // 125000 ms gives 2 and 5, shown as " 2: 5" because %2d pads with a space.
    return wxString::Format(_(" will reconnect after %2d:%2d"), delayMs / 60000, (delayMs % 60000) / 1000);
}

wxPoint ClampRemainPos(const wxPoint& remembered, const wxSize& window, const wxSize& display) {
    if (remembered == wxPoint(-1000, -1000)) return remembered;
    int x = remembered.x;
    int y = remembered.y;
    // The low edge is tested first and only one edge is corrected: with a display 1920 wide and a
    // window 800 wide, x 1500 becomes 1920 - 800 - 5 = 1115.
    if (x < 0)
        x = 5;
    else if (x + window.x > display.x)
        x = display.x - window.x - 5;
    if (y < 0)
        y = 5;
    else if (y + window.y > display.y)
        y = display.y - window.y - 5;
    return wxPoint(x, y);
}

IdleDecision DecideIdle(const IdleTick& t, const IdleSettings& s) {
    IdleDecision d;
    d.isAutoAway = t.isAutoAway;
    d.lastMoveTime = t.lastMoveTime;
    d.lastMoveTimeLock = t.lastMoveTimeLock;
    // The automatic mark lasts only while the presence is 1. After setAway the caller must have
    // changed the presence by the next tick, or the mark is dropped here.
    if (t.presence != 1) d.isAutoAway = false;
    if (!t.moved && d.isAutoAway) return d;
    if (!t.moved && !d.isAutoAway && t.presence == 0 && s.autoAway) {
        // A negative time switches its test off.
        if (s.awayMinutes >= 0 && d.lastMoveTime != 0 && t.now - d.lastMoveTime >= s.awayMinutes * 60L) {
            // Times are in seconds: with awayMinutes 5, lastMoveTime 1000 and now 1300, 300 >= 300
            // sets away. The 0 stops this test from firing again until a new move time is stored.
            d.lastMoveTime = 0;
            d.setAway = true;
            d.isAutoAway = true;
        }
        if (s.autoLock && s.lockMinutes >= 0 && d.lastMoveTimeLock != 0 &&
            t.now - d.lastMoveTimeLock >= s.lockMinutes * 60L) {
            d.lastMoveTimeLock = 0;
            d.lock = true;
        }
        return d;
    }
    // Only an away state carrying the automatic mark is undone; without the mark it stays when the
    // user moves.
    if (d.isAutoAway && t.moved && t.presence == 1 && s.awayAutoBack) {
        d.setAvailable = true;
        d.isAutoAway = false;
    }
    return d;
}

std::vector<pid_t> FindProcessesByExactName(const wxString& name, uid_t uid, pid_t self, const wxString& procRoot) {
    std::vector<pid_t> found;
    if (name.empty()) return found;
    wxDir proc(procRoot);
    if (!proc.IsOpened()) return found;
    wxString entry;
    for (bool more = proc.GetFirst(&entry, wxEmptyString, wxDIR_DIRS); more; more = proc.GetNext(&entry)) {
        long pid = 0;
        // Names that are not numbers, such as "self", are no processes and fail the conversion.
        if (!entry.ToLong(&pid) || pid <= 0 || pid == self) continue;
        const wxString dir = procRoot + "/" + entry;
        struct stat st {};
        // A process may end between the listing and this call; it is then skipped, as it is when
        // readlink fails below.
        if (stat(dir.fn_str(), &st) != 0 || st.st_uid != uid) continue;
        // The executable's own name; a process whose exe cannot be read is left alone.
        char target[4096];
        const wxString exePath = dir + "/exe";
        const ssize_t n = readlink(exePath.fn_str(), target, sizeof target - 1);
        if (n <= 0) continue;
        target[n] = '\0';
        wxString exe = wxString::FromUTF8(target);
        // Linux adds these 10 characters when the running executable's file has been removed or
        // replaced; left on, the name would not match.
        if (exe.EndsWith(" (deleted)")) exe.RemoveLast(10);
        if (wxFileName(exe).GetFullName() == name) found.push_back(static_cast<pid_t>(pid));
    }
    return found;
}

int EndProcessesByExactName(const wxString& name) {
    int ended = 0;
    // SIGTERM only asks, so a counted process may still be running when this returns.
    for (pid_t pid : FindProcessesByExactName(name, getuid(), getpid()))
        if (kill(pid, SIGTERM) == 0) ++ended;
    return ended;
}

}  // namespace talvix::shell
