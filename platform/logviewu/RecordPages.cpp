/*
 * Serves rows by place from one held block, which is either a page loaded from the store or a
 * complete list handed in.
 */
#include "RecordPages.h"

#include <algorithm>

#include "DaxRecordManager.h"

void RecordPages::ShowConversation(const wxString& peer) {
    Clear();
    m_peer = peer;
    m_conversation = true;
    DaxRecordManager* records = DaxRecordManager::Find();
    if (records && records->IsOpen()) m_count = records->CountRecords(peer);
}

// The held page is kept: a new place past its end misses the held range, and At then loads around
// it.
void RecordPages::Recount() {
    if (!m_conversation) return;
    DaxRecordManager* records = DaxRecordManager::Find();
    if (records && records->IsOpen()) m_count = records->CountRecords(m_peer);
}

void RecordPages::ShowList(std::vector<RecordRow> rows) {
    Clear();
    m_count = static_cast<int64_t>(rows.size());
    m_held.swap(rows);
}

void RecordPages::Clear() {
    m_peer.clear();
    m_conversation = false;
    m_count = 0;
    m_first = 0;
    m_held.clear();
}

// The pointer goes into m_held, so it lasts only until another page is loaded or the contents are
// replaced.
const RecordRow* RecordPages::At(int64_t place) {
    if (place < 0 || place >= m_count) return nullptr;
    const int64_t held = static_cast<int64_t>(m_held.size());
    if (place >= m_first && place < m_first + held) return &m_held[static_cast<size_t>(place - m_first)];
    if (!m_conversation) return nullptr;
    DaxRecordManager* records = DaxRecordManager::Find();
    if (!records || !records->IsOpen()) return nullptr;
    // The page around the place: the view moves either way from there.
    m_first = std::max<int64_t>(0, place - kPage / 2);
    // With a page of 200, place 1000 loads from 900 on, and place 50 loads from 0.
    m_held = records->LoadRowsFrom(m_peer, m_first, kPage, m_rowChars);
    if (place - m_first >= static_cast<int64_t>(m_held.size())) return nullptr;  // deleted meanwhile
    return &m_held[static_cast<size_t>(place - m_first)];
}
