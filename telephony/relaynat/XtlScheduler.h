#pragma once
// The registration list and the scheduler thread: calls a registered callback
// when its socket becomes readable, accepts or completes a connect. Waits in
// poll together with a wake eventfd, so that list changes and a stop request
// reach it at once.
#include "relaynat.h"

#include <atomic>
#include <cstdint>
#include <list>
#include <mutex>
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

    int Register(int sock, int kind, XtlCallback callback, void* user);
    /// Removes the socket's nodes of `kind` (every node when -1, then closing
    /// the socket once). -1 when the list is empty, else 0.
    int Unregister(int sock, int kind);
    /// Drops every node; the sockets stay open.
    void Clear();
    int CloseAll();
    int UnregisterAllExcept(const int* socks, int count);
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

    /// The list's lock: held by passes while callbacks run; callbacks may
    /// register and unregister.
    std::recursive_mutex& Lock() { return m_mutex; }

private:
    void Run();
    void Wake();
    void DrainWake();
    void Relink();
    void CloseSocket(int sock);

    std::recursive_mutex m_mutex;
    std::list<XtlRbNode> m_nodes;
    uint64_t m_removals = 0;
    size_t m_turn = 0;
    int m_wakeFd = -1;
    std::atomic<bool> m_stop {false};
    std::thread m_thread;
    void (*m_closeObserver)(int) = nullptr;
};
