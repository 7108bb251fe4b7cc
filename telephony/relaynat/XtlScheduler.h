#pragma once
// The registration list and the scheduler thread: calls a registered callback
// when its socket becomes readable, accepts or completes a connect. Waits in
// poll together with a wake eventfd, so that list changes and a stop request
// reach it at once.
//
// The list's lock guards the list alone and is never held across a call that
// may block: passes decide under it and run the callbacks outside it. A
// socket closed while its callback runs, or while a caller uses it
// (XtlSocketUse), stays open until that use ends, so that its number is not
// handed to a new socket under the user's feet.
//
// The scheduler closes only sockets it still owns: a registered socket, or
// one handed over with Adopt, until the scheduler closes it. A close asked
// for a number it no longer owns (closed already, perhaps reused since by
// another socket) does nothing, so that no descriptor is closed twice.
#include "relaynat.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include <poll.h>

class XtlScheduler {
public:
    /// At most this many sockets per set in one pass; the rest wait for a
    /// later pass (the starting point turns, so every socket gets its turn).
    static constexpr size_t kMaxPerSet = 64;

    XtlScheduler();
    ~XtlScheduler();
    XtlScheduler(const XtlScheduler&) = delete;
    XtlScheduler& operator=(const XtlScheduler&) = delete;

    /// The library's one scheduler.
    static XtlScheduler& Instance();

    /// Watches `sock` for `kind`; the scheduler owns it from now on (an
    /// adopted socket keeps its owner).
    int Register(int sock, int kind, XtlCallback callback, void* user);
    /// Hands `sock` to the scheduler for `owner`, registered or not: only
    /// the scheduler closes it from now on, and Close for `owner` does.
    void Adopt(int sock, const void* owner);
    /// Removes the socket's nodes of `kind` (every node when -1, then closing
    /// the socket once). -1 when the list is empty, else 0.
    int Unregister(int sock, int kind);
    /// Removes every node of `sock` and closes it (once its uses end), when
    /// the scheduler still owns it for `owner` (nullptr: registered by
    /// anyone); a socket it no longer owns stays as it is. The close
    /// result, 0 when put off, -1 when not owned.
    int Close(int sock, const void* owner = nullptr);
    bool Owns(int sock);
    /// Drops every node; the sockets stay open.
    void Clear();
    int CloseAll();
    int UnregisterAllExcept(const int* socks, int count);
    /// The same, with the sockets to keep asked for under the list's lock:
    /// a socket registered meanwhile is either in the answer or not yet in
    /// the list.
    int UnregisterAllExcept(const std::function<std::vector<int>()>& keep);
    int Dump();
    XtlRbNode* Head();
    bool IsRegistered(int sock);

    /// Told of every socket the scheduler closes (under the list's lock).
    void SetCloseObserver(void (*observer)(int sock)) { m_closeObserver = observer; }

    /// Starts the thread when it does not run; its native handle.
    unsigned long Start();
    /// Ends and joins the thread when it runs (not from the thread itself).
    void Stop();

    /// One pass: waits up to `timeoutMs` (-1 without limit) and runs the
    /// callbacks that are due. The number of callbacks run.
    int RunPass(int timeoutMs);
    /// The sockets the next pass watches, read set then write set.
    void WatchSets(std::vector<int>* readSet, std::vector<int>* writeSet);

    /// Marks a registered socket as in use; false when it is not registered.
    bool Acquire(int sock);
    void Release(int sock);

private:
    void Run();
    void Wake();
    void DrainWake();
    void Relink();
    int CloseSocket(int sock);
    /// After a callback: its socket's use ends.
    void ReleaseLocked(int sock);

    std::recursive_mutex m_mutex;
    std::map<int, const void*> m_owners;  ///< sockets of ours, with who handed each over
    std::map<int, int> m_uses;      ///< sockets in use, and by how many
    std::set<int> m_closeWhenUnused;
    std::list<XtlRbNode> m_nodes;
    uint64_t m_removals = 0;
    size_t m_turn = 0;
    int m_wakeFd = -1;
    std::atomic<bool> m_stop {false};
    std::thread m_thread;
    void (*m_closeObserver)(int) = nullptr;
};

/// A registered socket kept open for one use outside the list's lock.
class XtlSocketUse {
public:
    XtlSocketUse(XtlScheduler& scheduler, int sock)
        : m_scheduler(scheduler), m_sock(sock >= 0 && scheduler.Acquire(sock) ? sock : -1)
    {
    }
    ~XtlSocketUse()
    {
        if (m_sock >= 0)
            m_scheduler.Release(m_sock);
    }
    XtlSocketUse(const XtlSocketUse&) = delete;
    XtlSocketUse& operator=(const XtlSocketUse&) = delete;
    /// The socket is registered and stays open while this lives.
    explicit operator bool() const { return m_sock >= 0; }

private:
    XtlScheduler& m_scheduler;
    int m_sock;
};
