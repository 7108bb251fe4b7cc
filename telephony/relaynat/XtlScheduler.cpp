/*
 * Keeps a list of registrations and runs their callbacks from a poll loop. Run repeats RunPass,
 * which takes its sockets from WatchSets, waits in poll without the lock, then walks the live list
 * for nodes that are due. Methods that change the list do so under the recursive mutex and then
 * write the eventfd, so that a waiting pass starts again with the new list. Two counters tie
 * callbacks to the list: m_removals tells a pass whether its iterator survived the callback, and
 * m_uses puts off closing a socket that is still in use.
 */
#include "XtlScheduler.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A listening socket with a connection waiting polls as POLLIN, so accept and read registrations
// share one set.
bool IsReadKind(int kind)
{
    return kind == XTL_EVENT_READ || kind == XTL_EVENT_ACCEPT;
}

bool Contains(const std::vector<int>& set, int sock)
{
    return std::find(set.begin(), set.end(), sock) != set.end();
}

}  // namespace

// Non-blocking, so that a drain with no wake pending returns at once instead of hanging the pass.
XtlScheduler::XtlScheduler() : m_wakeFd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

XtlScheduler::~XtlScheduler()
{
    // The thread polls m_wakeFd, so it must be joined before the descriptor is closed.
    Stop();
    if (m_wakeFd >= 0)
        ::close(m_wakeFd);
}

XtlScheduler& XtlScheduler::Instance()
{
    static XtlScheduler scheduler;
    return scheduler;
}

void XtlScheduler::Wake()
{
    const uint64_t one = 1;
    if (m_wakeFd >= 0)
        (void)!::write(m_wakeFd, &one, sizeof(one));
}

// One read takes the whole counter and resets it to 0, so three wakes in a row cost a single
// drained pass. Left undrained, the eventfd would stay readable and end each later poll at once.
void XtlScheduler::DrainWake()
{
    uint64_t value = 0;
    if (m_wakeFd >= 0)
        (void)!::read(m_wakeFd, &value, sizeof(value));
}

// Rebuilds the `next` chain that callers of Head follow. Call it with the lock held after
// inserting or removing nodes; std::list keeps the addresses of the remaining nodes, so only the
// links need renewing.
void XtlScheduler::Relink()
{
    XtlRbNode* previous = nullptr;
    for (auto& node : m_nodes) {
        if (previous)
            previous->next = &node;
        previous = &node;
    }
    if (previous)
        previous->next = nullptr;
}

// Expects the lock to be held. Ownership is erased first, which makes a second close of the same
// number fail with EBADF.
int XtlScheduler::CloseSocket(int sock)
{
    if (m_owners.erase(sock) == 0) {
        errno = EBADF;
        return -1;  // closed already: the number may be another socket's now
    }
    // Told while the descriptor is still open, so the number cannot belong to a new socket yet.
    // For a close that is put off, this is the only notice.
    if (m_closeObserver)
        m_closeObserver(sock);
    if (m_uses.count(sock) != 0) {
        // Woken now, closed when its user is done with it.
        ::shutdown(sock, SHUT_RDWR);
        m_closeWhenUnused.insert(sock);
        return 0;
    }
    return ::close(sock);
}

void XtlScheduler::Adopt(int sock, const void* owner)
{
    if (sock < 0)
        return;
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // Overwrites an earlier owner, including the nullptr that Register stores. The watched list is
    // unchanged, so no wake is needed.
    m_owners[sock] = owner;
}

bool XtlScheduler::Owns(int sock)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_owners.count(sock) != 0;
}

int XtlScheduler::Close(int sock, const void* owner)
{
    if (sock < 0)
        return -1;
    int result;
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        const auto owned = m_owners.find(sock);
        // The owner must match exactly: a socket adopted for some object is not closed by a call
        // that leaves `owner` at nullptr.
        if (owned == m_owners.end() || owned->second != owner) {
            errno = EBADF;
            return -1;  // not ours, or no longer: its nodes are another socket's
        }
        const size_t before = m_nodes.size();
        m_nodes.remove_if([sock](const XtlRbNode& node) { return node.sock == sock; });
        // An adopted socket may have no nodes; then m_removals stays as it is and a pass in a
        // callback can keep its iterator.
        if (m_nodes.size() != before) {
            ++m_removals;
            Relink();
        }
        result = CloseSocket(sock);
    }
    Wake();
    return result;
}

// The check and the count happen under one lock, so no close can slip in between. Each success
// needs one Release.
bool XtlScheduler::Acquire(int sock)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (!std::any_of(m_nodes.begin(), m_nodes.end(), [sock](const XtlRbNode& node) { return node.sock == sock; }))
        return false;
    ++m_uses[sock];
    return true;
}

void XtlScheduler::Release(int sock)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    ReleaseLocked(sock);
}

// Expects the lock to be held. With two users the count goes 2, 1, 0, and only the last step
// carries out a close that CloseSocket put off. Ownership was given up back then, hence the plain
// close here.
void XtlScheduler::ReleaseLocked(int sock)
{
    auto use = m_uses.find(sock);
    if (use == m_uses.end() || --use->second > 0)
        return;
    m_uses.erase(use);
    if (m_closeWhenUnused.erase(sock) != 0)
        ::close(sock);
}

int XtlScheduler::Register(int sock, int kind, XtlCallback callback, void* user)
{
    if (sock < 0) {
        std::fprintf(stderr, "bad handle\n");
        return -1;
    }
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        m_owners.emplace(sock, nullptr);  // an adopted socket keeps its owner
        // Duplicates are not filtered: registering a socket twice for one kind gives two nodes,
        // and each gets its own callback.
        m_nodes.push_back(XtlRbNode {sock, kind, callback, user, nullptr});
        Relink();
    }
    Wake();
    return 0;
}

int XtlScheduler::Unregister(int sock, int kind)
{
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        if (m_nodes.empty())
            return -1;
        const size_t before = m_nodes.size();
        // Removing a single kind leaves the socket open and owned, even when that was its last
        // node. The result is also 0 when nothing matched.
        m_nodes.remove_if([&](const XtlRbNode& node) { return node.sock == sock && (kind == -1 || node.kind == kind); });
        if (m_nodes.size() != before) {
            ++m_removals;
            Relink();
            if (kind == -1)
                CloseSocket(sock);
        }
    }
    Wake();
    return 0;
}

void XtlScheduler::Clear()
{
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        m_nodes.clear();
        // Makes a pass that is inside a callback stop instead of using its dead iterator. m_owners
        // is untouched, so Close still works on these sockets.
        ++m_removals;
    }
    Wake();
}

int XtlScheduler::CloseAll()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // Unregister locks again, which the recursive mutex allows, and removes at least the front
    // node, so the loop ends. Adopted sockets without a node are not reached.
    while (!m_nodes.empty())
        Unregister(m_nodes.front().sock, -1);
    return 0;
}

int XtlScheduler::UnregisterAllExcept(const int* socks, int count)
{
    // A null array or a count of 0 or less gives an empty list, and then every registered socket
    // is closed.
    const std::vector<int> keep(socks, socks + (socks && count > 0 ? count : 0));
    return UnregisterAllExcept([&keep] { return keep; });
}

int XtlScheduler::UnregisterAllExcept(const std::function<std::vector<int>()>& keep)
{
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        const std::vector<int> kept = keep();
        // Collected first, because Unregister removes nodes and would break the loop over m_nodes.
        // A socket with a read and a connect node is listed once.
        std::vector<int> doomed;
        for (const auto& node : m_nodes)
            if (!Contains(kept, node.sock) && !Contains(doomed, node.sock))
                doomed.push_back(node.sock);
        for (int sock : doomed)
            Unregister(sock, -1);
    }
    return Dump();
}

// Returns what fprintf returns, the number of characters: sockets 5 and 7 give 18 + 3 + 3 + 1 =
// 25. The text is built under the lock and printed after it.
int XtlScheduler::Dump()
{
    std::string text = "socket registered:";
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        for (const auto& node : m_nodes)
            text += std::to_string(node.sock) + "  ";
    }
    text += "\n";
    return std::fprintf(stderr, "%s", text.c_str());
}

XtlRbNode* XtlScheduler::Head()
{
    // The lock ends with the return, so the pointer holds only until that node is removed.
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_nodes.empty() ? nullptr : &m_nodes.front();
}

bool XtlScheduler::IsRegistered(int sock)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return std::any_of(m_nodes.begin(), m_nodes.end(), [sock](const XtlRbNode& node) { return node.sock == sock; });
}

void XtlScheduler::WatchSets(std::vector<int>* readSet, std::vector<int>* writeSet)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    readSet->clear();
    writeSet->clear();
    if (m_nodes.empty())
        return;
    // Start each pass one node further, so sockets past the cap are not
    // starved by those before them.
    const size_t start = m_turn++ % m_nodes.size();
    auto it = std::next(m_nodes.begin(), static_cast<std::ptrdiff_t>(start));
    for (size_t i = 0; i < m_nodes.size(); ++i, ++it) {
        if (it == m_nodes.end())
            it = m_nodes.begin();
        // A node of another kind goes into neither set: it stays listed but is not watched.
        std::vector<int>* set = IsReadKind(it->kind) ? readSet : it->kind == XTL_EVENT_CONNECTED ? writeSet : nullptr;
        if (set && set->size() < kMaxPerSet && !Contains(*set, it->sock))
            set->push_back(it->sock);
    }
}

int XtlScheduler::RunPass(int timeoutMs)
{
    std::vector<int> readSet, writeSet;
    WatchSets(&readSet, &writeSet);
    std::vector<pollfd> fds;
    // Index 0 is the wake descriptor, then come the read set and the write set. With two read
    // sockets and one write socket, 1 and 2 are reads and 3 is the write.
    fds.push_back(pollfd {m_wakeFd, POLLIN, 0});
    for (int sock : readSet)
        fds.push_back(pollfd {sock, POLLIN, 0});
    for (int sock : writeSet)
        fds.push_back(pollfd {sock, POLLOUT, 0});
    const int ready = ::poll(fds.data(), fds.size(), timeoutMs);
    if (ready < 0) {
        if (errno == EINTR)
            return 0;
        // Waits on the wake descriptor alone for up to a second, so that a lasting error does not
        // spin the thread while Wake can still cut the pause short.
        std::fprintf(stderr, "select faild errno %d\n", errno);
        ::poll(fds.data(), 1, 1000);
        return 0;
    }
    if (ready == 0)
        return 0;
    if (fds[0].revents) {
        // The list changed or a stop was asked: build the sets afresh; sockets
        // that were ready still are on the next poll.
        DrainWake();
        return 0;
    }
    std::vector<int> readable, writable, invalid;
    for (size_t i = 1; i < fds.size(); ++i) {
        // Tested first, as poll reports it whatever was asked for. Hang-ups and errors count as
        // ready below, so the callback gets to see them.
        if (fds[i].revents & POLLNVAL)
            invalid.push_back(fds[i].fd);
        else if (i <= readSet.size() && fds[i].revents)
            readable.push_back(fds[i].fd);
        else if (i > readSet.size() && fds[i].revents)
            writable.push_back(fds[i].fd);
    }

    std::unique_lock<std::recursive_mutex> lock(m_mutex);
    // A socket closed behind the scheduler's back: forget it rather than spin.
    for (int sock : invalid) {
        m_owners.erase(sock);
        m_nodes.remove_if([sock](const XtlRbNode& node) { return node.sock == sock; });
        ++m_removals;
        Relink();
    }
    int calls = 0;
    for (auto it = m_nodes.begin(); it != m_nodes.end();) {
        // A copy, because the callback may remove the node while the lock is released.
        const XtlRbNode node = *it;
        const bool readDue = IsReadKind(node.kind) && Contains(readable, node.sock);
        // A socket reported in both sets gets only its read callback in this pass.
        const bool connectDue = node.kind == XTL_EVENT_CONNECTED && Contains(writable, node.sock) &&
                                !Contains(readable, node.sock);
        if (!readDue && !connectDue) {
            ++it;
            continue;
        }
        ++calls;
        const uint64_t removalsBefore = m_removals;
        // The callback runs without the list's lock (it may connect or send);
        // its socket stays open until it returns.
        ++m_uses[node.sock];
        lock.unlock();
        const int result = node.callback(node.sock, node.kind);
        lock.lock();
        // `it` is still valid only while nothing was removed meanwhile.
        const bool listKept = m_removals == removalsBefore;
        if (readDue && result == -1) {
            // The use is still counted here, so the close is put off and ReleaseLocked performs it
            // once no other user remains. The iterator is gone with the node, hence the break.
            Unregister(node.sock, -1);
            ReleaseLocked(node.sock);
            break;
        }
        // A connect node fires once: a connected socket stays writable and would otherwise come
        // due on every poll. The callback's result is not used here.
        if (connectDue) {
            if (listKept) {
                const auto next = std::next(it);
                m_nodes.erase(it);
                Relink();
                ReleaseLocked(node.sock);
                it = next;
                continue;
            }
            // `it` may be dangling, so the node is found again by socket and kind.
            Unregister(node.sock, XTL_EVENT_CONNECTED);
            ReleaseLocked(node.sock);
            break;
        }
        ReleaseLocked(node.sock);
        // Sockets not served yet are still ready and come up again on the next poll.
        if (!listKept)
            break;
        ++it;
    }
    return calls;
}

void XtlScheduler::Run()
{
    while (!m_stop.load())
        RunPass(-1);
}

unsigned long XtlScheduler::Start()
{
    if (!m_thread.joinable()) {
        // Reset before the thread exists, or a start after a Stop would leave Run at once.
        m_stop = false;
        m_thread = std::thread([this] { Run(); });
    }
    return static_cast<unsigned long>(m_thread.native_handle());
}

void XtlScheduler::Stop()
{
    if (!m_thread.joinable() || m_thread.get_id() == std::this_thread::get_id())
        return;
    // The flag goes before the wake: in the other order the thread could drain the wake, still see
    // false and wait again without limit. No lock is held, as a running pass needs it to finish.
    m_stop = true;
    Wake();
    m_thread.join();
}

void XtlEmptyRegistrationList()
{
    XtlScheduler::Instance().Clear();
}
