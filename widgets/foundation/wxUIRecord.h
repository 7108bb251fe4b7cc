#pragma once
// A record stamped with the time it was made.
#include "wxRecordBase.h"

/// A wxRecordBase whose "BUILD_TIME" column holds its creation time
/// (seconds since 1970-01-01 UTC). A copy is a new record with a new time;
/// an assignment takes the source's time along.
class wxUIRecord : public wxRecordBase {
public:
    static const char* const BuildTimeColumn;

    wxUIRecord();
    wxUIRecord(const wxUIRecord& other);
    wxUIRecord& operator=(const wxUIRecord& other);

    /// "BUILD_TIME" as a long, 0 when the column is missing.
    long GetTime() const;
};
