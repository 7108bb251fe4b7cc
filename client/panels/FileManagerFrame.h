#pragma once
// The file-transfer manager window.
#include <wx/frame.h>

/// The one file-transfer manager. Its list of received files, the downloads
/// and their progress join with the file transfers; until then it is an
/// empty window with its title. Closing it destroys it; the next call makes
/// a fresh one.
class FileManagerFrame : public wxFrame {
public:
    static FileManagerFrame* GetInstance();
    /// The open window, or null (never creates one).
    static FileManagerFrame* Find();
    ~FileManagerFrame() override;

private:
    FileManagerFrame();
};
