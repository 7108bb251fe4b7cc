#pragma once
// Bounds what a server may send before the XML parser sees it.
#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <unordered_map>

namespace chatkernel {

/// Limits on one received XMPP stream.
struct StreamLimits {
    /// Elements open at once below the stream root (a stanza is level 1).
    size_t maxDepth = 64;
    /// Bytes of one element directly below the stream root, or of the stream header.
    size_t maxElementBytes = 4 * 1024 * 1024;
    /// Bytes of a result (or error) answering a request of this client: the
    /// organisation's replies come in one stanza; one department of 100,000
    /// people is about 11 MiB of text (bench_orgpanels), and real entries
    /// carry more attributes than the bench's.
    size_t maxReplyBytes = 48 * 1024 * 1024;
    /// Bytes received before the session is signed in.
    size_t maxBytesBeforeSignIn = 1024 * 1024;
    /// Attributes of one element, namespace declarations included: parsers
    /// pay for each against the others (libxml2 walks the list at each one
    /// and checks duplicates pairwise, gloox too), and neither XMPP nor our
    /// own formats write more than a dozen.
    size_t maxElementAttributes = 256;
    /// Attributes of one element directly below the stream root (or of the
    /// stream header), in all of its elements.
    size_t maxStanzaAttributes = 4096;
    /// The same for a reply that may be maxReplyBytes large: an organisation's
    /// users carry about seven each.
    size_t maxReplyAttributes = 4 * 1024 * 1024;
};

/// A byte-level scanner that follows the element structure of a received
/// stream (tags, quoted attribute values, CDATA) without building anything,
/// so that a nesting bomb, a giant stanza or an element of countless
/// attributes (every quoted value counts) is kept from gloox's parser,
/// which recurses and copies, in constant memory. It reads the structure at
/// least as deep as gloox does: anything ambiguous counts as a tag.
///
/// Before the sign-in a broken limit refuses the stream. After it, a stanza
/// that breaks a limit costs that stanza only: any other user can have the
/// server pass one on, and that must not end the session. Stanzas are then
/// held back until they are complete, so that one skipped takes nothing of
/// its neighbours with it; only input that breaks the stream itself (markup
/// gloox does not read) still refuses it.
class StreamGuard {
public:
    /// Told of a stanza skipped after the sign-in: its sender as it said
    /// (empty when it did not get that far) and which limit it broke.
    using SkipFn = std::function<void(const std::string& from, const std::string& why)>;

    explicit StreamGuard(StreamLimits limits = {}) : m_limits(limits) {}

    /// Scans the next bytes of the stream and appends to `admitted` (when
    /// given) what gloox may parse: every byte but those of a skipped stanza
    /// and of one still held back. False once the stream is refused; Fault()
    /// then says why, and every later call is false too.
    bool Feed(const char* data, size_t size, std::string* admitted = nullptr);
    bool Feed(const std::string& data, std::string* admitted = nullptr) {
        return Feed(data.data(), data.size(), admitted);
    }

    /// The session is signed in: the total of received bytes no longer
    /// counts, and a stanza over a limit is skipped, not the stream refused.
    void SetSignedIn() {
        m_signedIn = true;
        m_restartsLeft = 0;
    }
    void SetOnSkip(SkipFn onSkip) { m_onSkip = std::move(onSkip); }

    /// This client sent an iq get or set with `id` to `to`: its result (or
    /// error) from there may be as large as maxReplyBytes.
    void ExpectReply(const std::string& id, const std::string& to);

    /// Empty while the stream keeps within the limits, else the reason, for the user.
    const std::string& Fault() const { return m_fault; }
    size_t Depth() const { return m_depth; }
    /// Bytes of an incomplete stanza held back from gloox.
    size_t HeldBytes() const { return m_held.size(); }

private:
    enum class State { Text, Lt, Bang, Name, InTag, Quoted, TagSlash, CloseTag, CData };

    void Step(char c);
    void EndTag(bool selfClosing);
    void OpenElement();
    /// A limit broken: the stanza is skipped when held, else the stream refused.
    void Breach(const std::string& why);
    void BreachDepth();
    /// A quoted value opens in a tag: one more attribute of the element and the stanza.
    void CountAttribute();
    void Fail(const std::string& why);
    void StartStanza();
    void EndStanza(std::string* admitted);
    void NoteAttributeChar(char c);
    void EndAttributeValue();
    void StartTagClosed();

    StreamLimits m_limits;
    State m_state = State::Text;
    char m_quote = 0;
    size_t m_depth = 0;            // open elements including the stream root
    bool m_closing = false;        // the tag being read is an end tag
    bool m_preamble = false;       // the tag being read is "<?...?>"
    std::string m_name;            // the tag's name while short enough to matter
    size_t m_elementBytes = 0;     // bytes of the current top-level element (or header)
    size_t m_elementLimit = 0;     // the size limit of the current top-level element
    size_t m_tagAttributes = 0;    // attributes of the tag being read
    size_t m_attributes = 0;       // attributes of the current top-level element (or header)
    size_t m_attributeLimit = 0;   // the attribute limit of the current top-level element
    size_t m_total = 0;
    size_t m_match = 0;            // progress through "[CDATA[", or "]]" seen in CDATA
    int m_restartsLeft = 2;        // new stream headers allowed below the root before sign-in
    bool m_questionMark = false;   // the last byte of a "<?...?>" tag was '?'
    bool m_signedIn = false;
    std::string m_fault;

    // The stanza in progress after the sign-in.
    bool m_holding = false;        // its bytes are held until it is complete
    bool m_skipping = false;       // it broke a limit: its bytes go nowhere
    std::string m_held;
    // Attributes of its start tag, as far as they are short enough to matter.
    std::string m_attrName;
    bool m_attrNameDone = false;
    std::string m_attrValue;
    bool m_valueTooLong = false;
    std::string m_from, m_id, m_type;

    SkipFn m_onSkip;
    std::unordered_map<std::string, std::string> m_expected;  // request id -> whom it went to
    std::deque<std::string> m_expectedOrder;                  // oldest first, to bound the map
};

}  // namespace chatkernel
