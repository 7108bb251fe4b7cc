#pragma once
// The built-in faces shipped in the install folder's "locale/faces".
#include <wx/arrstr.h>

#include "FaceInfoHandle.h"

/// The shipped face set: the key of a face is its file name in the face
/// folder; only regular files directly inside that folder are faces.
class FaceSet : public FaceInfoHandle {
public:
    /// `folder` empty: the install folder's "locale/faces".
    explicit FaceSet(const wxString& folder = wxEmptyString);

    wxString GetFacePath(const wxString& faceKey) override;
    wxString GetFaceKey(const wxString& picturePath) override;
    /// Every face key, sorted.
    wxArrayString GetFaceKeys() const;
    const wxString& GetFolder() const { return m_folder; }

    /// Whether `key` is a plain file name (no separator, not "." or "..").
    static bool IsPlainName(const wxString& key);

private:
    wxString m_folder;
};
