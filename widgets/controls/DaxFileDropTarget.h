#pragma once
// Files dropped on a window, handed to an observer.
#include <wx/dnd.h>

/// Told which files were dropped where.
class DaxFileDropTargetObserver {
public:
    DaxFileDropTargetObserver() = default;
    DaxFileDropTargetObserver(const DaxFileDropTargetObserver&) = default;
    virtual bool OnFilesDropped(int x, int y, const wxArrayString& files) = 0;

protected:
    ~DaxFileDropTargetObserver() = default;
};

/// A file drop target that answers with its observer (not owned; it must
/// outlive the target).
class DaxFileDropTarget : public wxFileDropTarget {
public:
    explicit DaxFileDropTarget(DaxFileDropTargetObserver* observer) : m_observer(observer) {}
    bool OnDropFiles(wxCoord x, wxCoord y, const wxArrayString& files) override {
        return m_observer && m_observer->OnFilesDropped(x, y, files);
    }

private:
    DaxFileDropTargetObserver* m_observer;
};
