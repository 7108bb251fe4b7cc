#pragma once
// Received-file records: what another user offered the signed-in user, and
// which of them the record store should find, delete or keep.
#include <cstdint>

#include <wx/string.h>

/// One file another user offered; `owner` is the receiving bare JID, the
/// stream id the key.
struct FileComeRecord {
    wxString owner;
    wxString stream;
    wxString sender;     ///< the offering JID
    wxString name;       ///< the offered name (not yet made safe)
    wxString url;        ///< where it can be fetched
    int64_t size = 0;
    wxString path;       ///< the saved file, or empty
    wxString partPath;   ///< the partial download being resumed, or empty
    bool downloaded = false;
    int64_t time = 0;    ///< seconds since 1970

    wxString GetFileStream() const { return stream; }
    wxString GetFileName() const { return name; }
    wxString GetFilePath() const { return path; }
};

/// What a record-store search or execute works on.
class DaxFileComeSearchCondition {
public:
    enum Kind { NONE, ALL, BY_STREAM, DELETE_STREAM };
    /// The latest `limit` records of `owner`, oldest first.
    void SearchAllFileComeRecord(const wxString& owner, int limit) { Set(ALL, owner, wxString(), limit); }
    void SearchRecordByStreamId(const wxString& owner, const wxString& stream) { Set(BY_STREAM, owner, stream, 1); }
    /// For execute: removes the record.
    void DeleteFileComeRecord(const wxString& owner, const wxString& stream) { Set(DELETE_STREAM, owner, stream, 0); }

    Kind GetKind() const { return m_kind; }
    const wxString& GetOwner() const { return m_owner; }
    const wxString& GetStream() const { return m_stream; }
    int GetLimit() const { return m_limit; }

private:
    void Set(Kind kind, const wxString& owner, const wxString& stream, int limit) {
        m_kind = kind;
        m_owner = owner;
        m_stream = stream;
        m_limit = limit;
    }
    Kind m_kind = NONE;
    wxString m_owner, m_stream;
    int m_limit = 0;
};
