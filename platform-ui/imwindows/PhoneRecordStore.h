#pragma once
// The soft phone's recent calls, kept per user.
#include <string>
#include <vector>

#include <wx/datetime.h>
#include <wx/string.h>

struct PhoneCallRecord {
    enum Direction { Incoming, Outgoing };
    wxDateTime time;
    Direction direction = Outgoing;
    wxString number;
};

/// The recent calls of the signed-in user: "phonerecords.txt" in the user
/// folder, one call a line, newest last, at most kMaxRecords; written 0600
/// under a lock (temp file renamed). GUI thread only.
class PhoneRecordStore {
public:
    static constexpr size_t kMaxRecords = 200;

    /// The file of the signed-in user; empty when nobody is signed in.
    static wxString RecordFile();
    /// Newest first; nothing when the file is missing or unreadable.
    static std::vector<PhoneCallRecord> Load();
    /// Adds a call now; false when it could not be written.
    static bool Add(PhoneCallRecord::Direction direction, const wxString& number);
    static bool Clear();

    /// The file's text as records (oldest first); bad lines are skipped.
    static std::vector<PhoneCallRecord> Parse(const std::string& text);
    /// One line of the file; tabs, line breaks and control characters in the
    /// number become spaces.
    static std::string FormatLine(const PhoneCallRecord& record);
};
