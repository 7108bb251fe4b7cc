#pragma once
// Bounds what a server may send before the XML parser sees it.
#include <cstddef>
#include <string>

namespace chatkernel {

/// Limits on one received XMPP stream.
struct StreamLimits {
    /// Elements open at once below the stream root (a stanza is level 1).
    size_t maxDepth = 64;
    /// Bytes of one element directly below the stream root, or of the stream header.
    size_t maxElementBytes = 4 * 1024 * 1024;
    /// Bytes received before the session is signed in.
    size_t maxBytesBeforeSignIn = 1024 * 1024;
};

/// A byte-level scanner that follows the element structure of a received
/// stream (tags, quoted attribute values, CDATA) without building anything,
/// so that a nesting bomb or a giant stanza is refused in constant memory
/// before gloox's parser, which recurses and copies, gets it. It reads the
/// structure at least as deep as gloox does: anything ambiguous counts as a tag.
class StreamGuard {
public:
    explicit StreamGuard(StreamLimits limits = {}) : m_limits(limits) {}

    /// Scans the next bytes of the stream. False once a limit is passed;
    /// Fault() then says which, and every later call is false too.
    bool Feed(const char* data, size_t size);
    bool Feed(const std::string& data) { return Feed(data.data(), data.size()); }

    /// The session is signed in: the total of received bytes no longer counts.
    void SetSignedIn() {
        m_signedIn = true;
        m_restartsLeft = 0;
    }

    /// Empty while the stream keeps within the limits, else the reason, for the user.
    const std::string& Fault() const { return m_fault; }
    size_t Depth() const { return m_depth; }

private:
    enum class State { Text, Lt, Bang, Name, InTag, Quoted, TagSlash, CloseTag, CData };

    void Step(char c);
    void EndTag(bool selfClosing);
    void OpenElement();
    void Fail(const std::string& why);

    StreamLimits m_limits;
    State m_state = State::Text;
    char m_quote = 0;
    size_t m_depth = 0;            // open elements including the stream root
    bool m_closing = false;        // the tag being read is an end tag
    bool m_preamble = false;       // the tag being read is "<?...?>"
    std::string m_name;            // the tag's name while short enough to matter
    size_t m_elementBytes = 0;     // bytes of the current top-level element (or header)
    size_t m_total = 0;
    size_t m_match = 0;            // progress through "[CDATA[", or "]]" seen in CDATA
    int m_restartsLeft = 2;        // new stream headers allowed below the root before sign-in
    bool m_questionMark = false;   // the last byte of a "<?...?>" tag was '?'
    bool m_signedIn = false;
    std::string m_fault;
};

}  // namespace chatkernel
