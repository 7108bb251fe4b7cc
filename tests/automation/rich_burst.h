#pragma once
// A colleague's burst of long rich lines, as our own writer makes them.
#include <string>

#include <sqlite3.h>

#include <wx/arrstr.h>
#include <wx/dir.h>

namespace talvix::test {

/// Characters of each line's text: a rich line near the server's stanza bound.
inline constexpr size_t kRichBurstChars = 192 * 1024;
/// Lines of the burst.
inline constexpr int kRichBurstLines = 200;

/// The body of rich line `i` of a burst (what the records keep as its text).
inline std::string RichBurstBody(int i) { return "rich burst " + std::to_string(i); }

/// Rich line `i` to `to`: a paragraph of `chars` characters of words, in
/// the element that carries a line's rich text.
inline std::string RichBurstStanza(const std::string& to, int i, size_t chars = kRichBurstChars) {
    std::string text;
    text.reserve(chars);
    while (text.size() < chars) text += "word" + std::to_string(text.size() % 97) + ' ';
    text.resize(chars);
    // The message XML escaped once, as it travels in our element.
    const std::string open = "&lt;?xml version=\"1.0\" encoding=\"UTF-8\"?&gt;&lt;richtext version=\"1.0.0.0\" "
                             "xmlns=\"http://www.wxwidgets.org\"&gt;&lt;paragraphlayout&gt;&lt;paragraph&gt;&lt;text&gt;";
    const std::string close = "&lt;/text&gt;&lt;/paragraph&gt;&lt;/paragraphlayout&gt;&lt;/richtext&gt;";
    return "<message type='chat' id='rich-burst-" + std::to_string(i) + "' to='" + to + "'><body>" + RichBurstBody(i) +
           "</body><richtext xmlns='urn:talvix:richtext'>" + open + text + close + "</richtext></message>";
}

/// Lines of a burst stored under the client home `home` with their rich text.
inline int StoredRichBurstLines(const std::string& home) {
    int count = 0;
    wxArrayString stores;
    wxDir::GetAllFiles(home, &stores, "Msg.db");
    for (const wxString& path : stores) {
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(path.utf8_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_busy_timeout(db, 1000);
            sqlite3_stmt* query = nullptr;
            if (sqlite3_prepare_v2(db,
                                   "SELECT count(*) FROM records WHERE outgoing = 0 AND body LIKE 'rich burst %' "
                                   "AND substr(extension, 1, 9) = '<richtext'",
                                   -1, &query, nullptr) == SQLITE_OK &&
                sqlite3_step(query) == SQLITE_ROW)
                count += sqlite3_column_int(query, 0);
            sqlite3_finalize(query);
        }
        sqlite3_close(db);
    }
    return count;
}

}  // namespace talvix::test
