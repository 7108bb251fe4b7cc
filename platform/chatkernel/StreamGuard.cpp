#include "StreamGuard.h"

namespace chatkernel {

namespace {

const char kCData[] = "[CDATA[";
const char kStreamHeader[] = "stream:stream";
const size_t kNameKept = sizeof kStreamHeader;  // longer names are never the header

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string MiB(size_t bytes) { return std::to_string(bytes / (1024 * 1024)) + " MiB"; }

}  // namespace

bool StreamGuard::Feed(const char* data, size_t size) {
    for (size_t i = 0; i < size && m_fault.empty(); ++i) {
        const char c = data[i];
        if (!m_signedIn && ++m_total > m_limits.maxBytesBeforeSignIn) {
            Fail("the server sent more than " + MiB(m_limits.maxBytesBeforeSignIn) + " before the sign-in completed");
            break;
        }
        // A '<' between stanzas starts the next top-level element (or a header).
        if (m_state == State::Text && c == '<' && m_depth <= 1) m_elementBytes = 0;
        if ((m_depth >= 2 || m_state != State::Text || c == '<') && ++m_elementBytes > m_limits.maxElementBytes) {
            Fail("the server sent an element larger than " + MiB(m_limits.maxElementBytes));
            break;
        }
        Step(c);
    }
    return m_fault.empty();
}

void StreamGuard::Step(char c) {
    switch (m_state) {
        case State::Text:
            if (c == '<') m_state = State::Lt;
            return;
        case State::Lt:
            m_closing = false;
            m_preamble = false;
            m_questionMark = false;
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
            } else if (c == '/' && !m_preamble) {
                m_state = State::TagSlash;
            } else if (c == '>') {
                if (m_preamble && !m_questionMark) return Fail("the server sent a malformed XML declaration");
                EndTag(false);
            }
            m_questionMark = c == '?';
            return;
        case State::Quoted:
            if (c == m_quote) m_state = State::InTag;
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

void StreamGuard::EndTag(bool selfClosing) {
    m_state = State::Text;
    if (m_preamble) return;
    if (!selfClosing) {
        OpenElement();
        return;
    }
    // A self-closed element below the root still has to fit the depth limit.
    if (m_depth > m_limits.maxDepth) Fail("the server sent elements nested more than " +
                                          std::to_string(m_limits.maxDepth) + " deep");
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
    if (++m_depth - 1 > m_limits.maxDepth)
        Fail("the server sent elements nested more than " + std::to_string(m_limits.maxDepth) + " deep");
}

void StreamGuard::Fail(const std::string& why) {
    if (m_fault.empty()) m_fault = why;
}

}  // namespace chatkernel
