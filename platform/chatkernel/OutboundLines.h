#pragma once
// The user's lines on their way to the server, kept until it confirms them.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace chatkernel {

/// The lines (messages with a body) sent and not yet confirmed by the
/// server, in the order they were written. A stream numbers what it sends
/// (as the server counts it); the server's confirmation of a number covers
/// every line sent up to it. A stream that ends leaves its unconfirmed
/// lines to the next one, which sends them again in the same order.
/// Session thread only.
class OutboundLines {
public:
    /// Lines kept at most; beyond, the oldest are given up.
    static constexpr size_t kMaxKept = 2000;

    struct Line {
        std::string id;   ///< the stanza's id
        std::string xml;  ///< the stanza as sent
        uint64_t number = 0;  ///< its number on the current stream; 0 while not sent on it
    };

    /// Keeps a new line, not yet sent on any stream; the lines the bound
    /// pushed out (given up).
    std::vector<Line> Add(std::string id, std::string xml);
    /// The oldest line not sent on the current stream, null when none.
    Line* NextUnsent();
    /// The server has everything up to `number` of the current stream: the
    /// lines it covers, which are kept no more.
    std::vector<Line> Confirm(uint64_t number);
    /// The stream ended: whatever it did not confirm goes on the next one.
    void StreamEnded();
    /// Gives up every line kept; they are returned.
    std::vector<Line> TakeAll();
    size_t Size() const { return m_lines.size(); }
    bool Empty() const { return m_lines.empty(); }

private:
    std::deque<Line> m_lines;
};

}  // namespace chatkernel
