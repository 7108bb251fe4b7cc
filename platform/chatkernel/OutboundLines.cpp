/*
 * Keeps one queue in which sent lines, which carry a number, stand ahead of unsent ones, whose
 * number is 0. New lines join at the back and confirmed ones leave from the front. Nothing here
 * assigns a nonzero number; that is left to whoever takes a line from NextUnsent.
 */
#include "OutboundLines.h"

namespace chatkernel {

std::vector<OutboundLines::Line> OutboundLines::Add(std::string id, std::string xml) {
    m_lines.push_back(Line{std::move(id), std::move(xml), 0});
    std::vector<Line> pushedOut;
    while (m_lines.size() > kMaxKept) {
        pushedOut.push_back(std::move(m_lines.front()));
        m_lines.pop_front();
    }
    return pushedOut;
}

// With numbers 4, 5, 0, 0 the backward scan stops at 5 and answers the first 0.
OutboundLines::Line* OutboundLines::NextUnsent() {
    // Sent in order: the unsent ones follow every sent one.
    for (auto it = m_lines.rbegin(); it != m_lines.rend(); ++it)
        if (it->number != 0) return it == m_lines.rbegin() ? nullptr : &*(it - 1);
    return m_lines.empty() ? nullptr : &m_lines.front();
}

std::vector<OutboundLines::Line> OutboundLines::Confirm(uint64_t number) {
    std::vector<Line> confirmed;
    // The test for 0 stops at the unsent lines, which would otherwise pass as covered by any
    // number.
    while (!m_lines.empty() && m_lines.front().number != 0 && m_lines.front().number <= number) {
        confirmed.push_back(std::move(m_lines.front()));
        m_lines.pop_front();
    }
    return confirmed;
}

void OutboundLines::StreamEnded() {
    for (Line& line : m_lines) line.number = 0;
}

std::vector<OutboundLines::Line> OutboundLines::TakeAll() {
    std::vector<Line> all(std::make_move_iterator(m_lines.begin()), std::make_move_iterator(m_lines.end()));
    m_lines.clear();
    return all;
}

}  // namespace chatkernel
