#pragma once
// The client's end of the file managers' "Send to Talvix": registers the verb
// through the shellverb library, waits for hand-off calls on the session bus,
// and sends the handed-over file.
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include <wx/dynlib.h>
#include <wx/event.h>

namespace talvix::shellverb {
class HandOffListener;
}

class ExploreMenuCenter : public wxEvtHandler {
public:
    /// The bridge, started on first use.
    static ExploreMenuCenter* GetInstance();
    ~ExploreMenuCenter() override;

    /// Ends the bridge: the listener gives its name back and its thread is
    /// joined, the verb is unregistered and the library unloaded. Not started
    /// again in this process.
    void Stop();
    bool IsLoadDll() const { return m_loaded; }

    /// A hand-off notice: reads the two values afresh and sends the file.
    void OnMenuEvent(wxCommandEvent& event);
    /// Brings the main window to the front and has the user pick the contacts.
    void SendFile(const wxString& path);
    /// The files of the last click, as the file manager passed them.
    static std::vector<std::string> HandedFiles();

private:
    /// Sends one handed file, or tells why it cannot go (a folder, no file).
    void OfferFile(const std::string& path);

    ExploreMenuCenter();
    void LoadDll();
    void PostNotice();

    static std::unique_ptr<ExploreMenuCenter> m_pInstance;

    bool m_loaded = false;
    bool m_stopped = false;
    wxDynamicLibrary m_library;
    long (*m_unregister)() = nullptr;
    std::unique_ptr<talvix::shellverb::HandOffListener> m_listener;
    /// Set from the listener's thread, cleared when the GUI thread takes the
    /// notice: calls before that fold into the one notice.
    std::atomic<bool> m_noticePending{false};
};
