#pragma once
// How the chat windows map built-in faces between keys and picture files.
#include <wx/object.h>
#include <wx/string.h>

/// Built-in faces: a face key names one picture file of the face folder.
class FaceInfoHandle : public wxObject {
public:
    /// The picture file of a face key; empty for an unknown key.
    virtual wxString GetFacePath(const wxString& faceKey) = 0;
    /// The face key of a picture file; empty when it is no built-in face.
    virtual wxString GetFaceKey(const wxString& picturePath) = 0;
};
