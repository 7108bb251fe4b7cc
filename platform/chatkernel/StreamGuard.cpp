#include "StreamGuard.h"

#include <strings.h>

#include <algorithm>

namespace chatkernel {

namespace {

const char kCData[] = "[CDATA[";
const char kStreamHeader[] = "stream:stream";
const size_t kNameKept = sizeof kStreamHeader;  // longer names are never the header
const size_t kAttributeNameKept = 8;            // longer than "from", "id" and "type"
const size_t kAttributeValueKept = 3071;        // a JID's longest
const size_t kRepliesExpected = 4096;           // requests remembered for their replies
const size_t kHeldCapacityKept = 1024 * 1024;   // a larger buffer goes once its stanza did

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string MiB(size_t bytes) { return std::to_string(bytes / (1024 * 1024)) + " MiB"; }

void Release(std::string& s) {
    if (s.capacity() > kHeldCapacityKept) std::string().swap(s);
    s.clear();
}

}  // namespace

bool StreamGuard::Feed(const char* data, size_t size, std::string* admitted) {
    if (!m_fault.empty()) return false;
    size_t passFrom = 0;  // first byte of the run that goes to gloox as it came
    size_t heldFrom = 0;  // first byte of the held stanza in these bytes
    size_t i = 0;
    for (; i < size; ++i) {
        const char c = data[i];
        if (!m_signedIn && ++m_total > m_limits.maxBytesBeforeSignIn) {
            Fail("the server sent more than " + MiB(m_limits.maxBytesBeforeSignIn) + " before the sign-in completed");
            break;
        }
        // A '<' between stanzas starts the next top-level element (or a header).
        if (m_state == State::Text && c == '<' && m_depth <= 1) {
            m_elementBytes = 0;
            m_elementLimit = m_limits.maxElementBytes;
            m_attributes = 0;
            m_attributeLimit = m_limits.maxStanzaAttributes;
            if (m_signedIn && m_depth == 1) {
                if (admitted) admitted->append(data + passFrom, i - passFrom);
                StartStanza();
                heldFrom = i;
            }
        }
        if (!m_skipping && (m_depth >= 2 || m_state != State::Text || c == '<') &&
            ++m_elementBytes > m_elementLimit) {
            Breach("an element larger than " + MiB(m_elementLimit));
            if (!m_fault.empty()) break;
        }
        Step(c);
        if (!m_fault.empty()) break;
        if (m_holding && m_state == State::Text && m_depth <= 1) {
            if (!m_skipping) m_held.append(data + heldFrom, i + 1 - heldFrom);
            EndStanza(admitted);
            passFrom = i + 1;
        }
    }
    if (!m_fault.empty()) {
        Release(m_held);
    } else if (m_holding && !m_skipping) {
        m_held.append(data + heldFrom, i - heldFrom);  // the rest comes with the next bytes
    }
    if (!m_holding && admitted && i > passFrom) admitted->append(data + passFrom, i - passFrom);
    return m_fault.empty();
}

void StreamGuard::ExpectReply(const std::string& id, const std::string& to) {
    if (id.empty()) return;
    if (m_expected.emplace(id, to).second) m_expectedOrder.push_back(id);
    while (m_expectedOrder.size() > kRepliesExpected) {
        m_expected.erase(m_expectedOrder.front());
        m_expectedOrder.pop_front();
    }
}

void StreamGuard::StartStanza() {
    m_holding = true;
    m_skipping = false;
    m_held.clear();
    m_attrName.clear();
    m_attrNameDone = false;
    m_attrValue.clear();
    m_valueTooLong = false;
    m_from.clear();
    m_id.clear();
    m_type.clear();
}

void StreamGuard::EndStanza(std::string* admitted) {
    if (!m_skipping && admitted) admitted->append(m_held);
    Release(m_held);
    m_holding = false;
    m_skipping = false;
}

void StreamGuard::Step(char c) {
    // The start tag of a held stanza: its sender, id and type are noted.
    const bool noting = m_holding && !m_skipping && m_depth == 1 && !m_closing;
    switch (m_state) {
        case State::Text:
            if (c == '<') m_state = State::Lt;
            return;
        case State::Lt:
            m_closing = false;
            m_preamble = false;
            m_questionMark = false;
            m_tagAttributes = 0;
            m_name.clear();
            if (c == '/') {
                m_closing = true;
                m_state = State::CloseTag;
            } else if (c == '?') {
                // The XML declaration, before a stream header; XMPP allows no other.
                if (m_depth > 1) return Fail("the server sent a processing instruction");
                m_preamble = true;
                m_state = State::InTag;
            } else if (c == '!') {
                m_match = 0;
                m_state = State::Bang;
            } else {
                m_name.push_back(c);
                m_state = State::Name;
            }
            return;
        case State::Bang:
            // gloox reads "<!" only as the start of a CDATA section.
            if (c != kCData[m_match]) return Fail("the server sent a comment or a document type");
            if (kCData[++m_match] == '\0') {
                m_match = 0;
                m_state = State::CData;
            }
            return;
        case State::CData:
            if (c == '>' && m_match == 2) {
                m_state = State::Text;
            } else if (c == ']') {
                m_match = m_match < 2 ? m_match + 1 : 2;
            } else {
                m_match = 0;
            }
            return;
        case State::Name:
            if (IsSpace(c)) {
                m_state = State::InTag;
            } else if (c == '/') {
                m_state = State::TagSlash;
            } else if (c == '>') {
                EndTag(false);
            } else if (m_name.size() < kNameKept) {
                m_name.push_back(c);
            }
            return;
        case State::InTag:
            if (c == '"' || c == '\'') {
                m_quote = c;
                m_state = State::Quoted;
                if (!m_preamble) CountAttribute();
                if (!m_fault.empty()) return;
            } else if (c == '/' && !m_preamble) {
                m_state = State::TagSlash;
            } else if (c == '>') {
                if (m_preamble && !m_questionMark) return Fail("the server sent a malformed XML declaration");
                EndTag(false);
            } else if (noting) {
                NoteAttributeChar(c);
            }
            m_questionMark = c == '?';
            return;
        case State::Quoted:
            if (c == m_quote) {
                if (noting) EndAttributeValue();
                m_state = State::InTag;
            } else if (noting) {
                if (m_attrValue.size() < kAttributeValueKept)
                    m_attrValue.push_back(c);
                else
                    m_valueTooLong = true;
            }
            return;
        case State::TagSlash:
            // Only "/>" closes the element it opens; anything else keeps it open.
            if (c == '>') {
                EndTag(true);
            } else {
                m_state = State::InTag;
            }
            return;
        case State::CloseTag:
            if (c == '>') {
                if (m_depth > 0) --m_depth;
                m_state = State::Text;
            }
            return;
    }
}

void StreamGuard::NoteAttributeChar(char c) {
    if (IsSpace(c) || c == '=') {
        if (!m_attrName.empty()) m_attrNameDone = true;
        return;
    }
    if (m_attrNameDone) {
        m_attrName.clear();
        m_attrNameDone = false;
    }
    if (m_attrName.size() <= kAttributeNameKept) m_attrName.push_back(c);
}

void StreamGuard::EndAttributeValue() {
    if (!m_valueTooLong) {
        if (m_attrName == "from") m_from = m_attrValue;
        else if (m_attrName == "id") m_id = m_attrValue;
        else if (m_attrName == "type") m_type = m_attrValue;
    }
    m_attrName.clear();
    m_attrNameDone = false;
    m_attrValue.clear();
    m_valueTooLong = false;
}

void StreamGuard::StartTagClosed() {
    if (m_name != "iq" || (m_type != "result" && m_type != "error")) return;
    const auto it = m_expected.find(m_id);
    // The reply must come from where the request went (the server stamps the sender).
    if (it == m_expected.end() || strcasecmp(it->second.c_str(), m_from.c_str()) != 0) return;
    m_elementLimit = std::max(m_limits.maxElementBytes, m_limits.maxReplyBytes);
    m_attributeLimit = std::max(m_limits.maxStanzaAttributes, m_limits.maxReplyAttributes);
    m_expected.erase(it);  // its place in the order goes when it comes round
}

void StreamGuard::EndTag(bool selfClosing) {
    m_state = State::Text;
    if (m_preamble) return;
    if (!selfClosing) {
        if (m_holding && !m_skipping && m_depth == 1) StartTagClosed();
        OpenElement();
        return;
    }
    // A self-closed element below the root still has to fit the depth limit.
    if (m_depth > m_limits.maxDepth) BreachDepth();
}

void StreamGuard::OpenElement() {
    if (m_depth == 0) {
        m_depth = 1;  // the stream header
        return;
    }
    // A new header where stanzas go: the restart after authentication.
    if (m_depth == 1 && m_restartsLeft > 0 && m_name == kStreamHeader) {
        --m_restartsLeft;
        return;
    }
    if (++m_depth - 1 > m_limits.maxDepth) BreachDepth();
}

void StreamGuard::BreachDepth() {
    // A skipped stanza may open millions of elements: no text is made for each.
    if (m_skipping) return;
    Breach("elements nested more than " + std::to_string(m_limits.maxDepth) + " deep");
}

void StreamGuard::CountAttribute() {
    // A skipped stanza may hold millions: no text is made for each.
    if (m_skipping) return;
    if (++m_tagAttributes > m_limits.maxElementAttributes)
        return Breach("an element with more than " + std::to_string(m_limits.maxElementAttributes) + " attributes");
    if (++m_attributes > m_attributeLimit)
        Breach("more than " + std::to_string(m_attributeLimit) + " attributes in one stanza");
}

void StreamGuard::Breach(const std::string& what) {
    if (!m_holding) return Fail("the server sent " + what);
    if (m_skipping) return;
    m_skipping = true;
    Release(m_held);
    if (m_onSkip) m_onSkip(m_from, what);
}

void StreamGuard::Fail(const std::string& why) {
    if (m_fault.empty()) m_fault = why;
}

}  // namespace chatkernel
