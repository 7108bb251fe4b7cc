#include "FileManagerFrame.h"

#include <atomic>

#include <wx/intl.h>
#include <wx/thread.h>

namespace {
std::atomic<FileManagerFrame*> g_instance{nullptr};
wxMutex g_creation;
}  // namespace

FileManagerFrame::FileManagerFrame()
    : wxFrame(nullptr, wxID_ANY, _("File Manager"), wxDefaultPosition, wxSize(760, 440)) {}

FileManagerFrame::~FileManagerFrame() { g_instance = nullptr; }

FileManagerFrame* FileManagerFrame::GetInstance() {
    if (FileManagerFrame* open = g_instance) return open;
    wxMutexLocker lock(g_creation);
    if (!g_instance) g_instance = new FileManagerFrame;
    return g_instance;
}

FileManagerFrame* FileManagerFrame::Find() { return g_instance; }
