/*
 * Takes files handed over by the desktop's file manager and offers them to the user's contacts.
 * The constructor binds the event handler, then starts a listener and loads the library that
 * registers the verb. A call to the listener becomes one queued event; its handler runs later from
 * the event queue, reads the registry values, turns them into paths and passes regular files on to
 * the picker. After Stop nothing starts again, because both loading and the handler check the
 * stopped flag.
 */
#include "ExploreMenuCenter.h"

#include "ClientEventTypes.h"
#include "CoreLog.h"
#include "DaxAppProxy.h"
#include "DaxJabberJob.h"
#include "HandOff.h"
#include "HandOffListener.h"
#include "Presence.h"
#include "PresenceManager.h"
#include "RegistryStore.h"
#include "SendExtFileCenter.h"

#include <climits>
#include <cstdlib>

#include <dlfcn.h>
#include <sys/stat.h>

#include <gio/gio.h>

#include <wx/arrstr.h>
#include <wx/log.h>
#include <wx/msgdlg.h>

namespace {

wxDEFINE_EVENT(talEVT_EXTMENU_CLICK, wxCommandEvent);

/// The folder this library was loaded from: shellverb lies beside it.
wxString OwnFolder()
{
    // The address of a function in this very module makes dladdr name the file that holds this
    // code, whatever the working directory. A file "/opt/app/libx.so" gives "/opt/app"; a name
    // without a slash gives an empty string, which LoadDll refuses because it wants a leading "/".
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&OwnFolder), &info) == 0 || !info.dli_fname)
        return wxString();
    const wxString path = wxString::FromUTF8(info.dli_fname);
    return path.BeforeLast('/');
}

bool IsOnline()
{
    const Presence* own = PresenceManager::GetInstance()->GetMyPresence();
    return own && own->GetType() != PTYPE_OFFLINE;
}

std::string ReadHandOff(const char* name)
{
    // The read's result is not passed on: callers take an empty string as no value.
    std::string value;
    talvix::ReadRegistryValue(talvix::kTalvixRegistryKey, name, &value);
    return value;
}

}  // namespace

std::unique_ptr<ExploreMenuCenter> ExploreMenuCenter::m_pInstance;

ExploreMenuCenter* ExploreMenuCenter::GetInstance()
{
    if (!m_pInstance)
        m_pInstance.reset(new ExploreMenuCenter());
    return m_pInstance.get();
}

ExploreMenuCenter::ExploreMenuCenter()
{
    // Bound before the listener starts, so a notice that comes at once already finds its handler.
    Bind(talEVT_EXTMENU_CLICK, &ExploreMenuCenter::OnMenuEvent, this);
    LoadDll();
}

ExploreMenuCenter::~ExploreMenuCenter()
{
    Stop();
}

void ExploreMenuCenter::LoadDll()
{
    if (m_loaded || m_stopped)
        return;
    const wxString folder = OwnFolder();
    const wxString path = folder + "/libshellverb.so";
    if (!folder.StartsWith("/") || !wxFileExists(path)) {
        // Only the log: a message box here would greet every start (a second client, a build without it).
        chatkernel::LogWarning("Send to Talvix is off: " + path + " is missing.");
        return;
    }
    // The callback holds a bare this, so the listener must be gone before the object is; Stop sees
    // to that. It also starts before the library is loaded: if it cannot start, no verb is
    // registered that nobody would answer.
    m_listener = std::make_unique<talvix::shellverb::HandOffListener>([this] { PostNotice(); });
    std::string error;
    if (!m_listener->Start(&error)) {
        chatkernel::LogWarning("Send to Talvix is off: " + wxString::FromUTF8(error) + ".");
        m_listener.reset();
        return;
    }
    m_library.Load(path, wxDL_NOW | wxDL_QUIET);
    if (!m_library.IsLoaded()) {
        chatkernel::LogWarning("Send to Talvix is off: " + path + " cannot be loaded.");
        m_listener.reset();
        return;
    }
    using EntryPoint = long (*)();
    auto registerServer = reinterpret_cast<EntryPoint>(m_library.RawGetSymbol("DllRegisterServer"));
    // Kept for Stop, which must call it while the library is still loaded.
    m_unregister = reinterpret_cast<EntryPoint>(m_library.RawGetSymbol("DllUnregisterServer"));
    if (registerServer && registerServer() != 0)
        chatkernel::LogWarning("Send to Talvix: the file-manager actions could not be installed.");
    // Set even when the registration failed, so IsLoadDll tells that the library is loaded and not
    // that the actions are installed.
    m_loaded = true;
}

// exchange returns the old value: of three quick calls the first sees false and queues the event,
// the other two see true and return.
void ExploreMenuCenter::PostNotice()
{
    // Listener thread: only the flag and the thread-safe queue are touched.
    if (m_noticePending.exchange(true))
        return;
    QueueEvent(new wxCommandEvent(talEVT_EXTMENU_CLICK, 0));
}

void ExploreMenuCenter::Stop()
{
    if (m_stopped)
        return;
    // Set before the teardown, so the destructor's call after an explicit Stop returns at once.
    m_stopped = true;
    // The listener goes first, since its thread calls into this object. The unregister call
    // follows while its code is still mapped, and only then is the library unloaded.
    m_listener.reset();
    if (m_unregister)
        m_unregister();
    // Points into the library, so it must not outlive the unload.
    m_unregister = nullptr;
    if (m_library.IsLoaded())
        m_library.Unload();
    m_loaded = false;
}

void ExploreMenuCenter::OnMenuEvent(wxCommandEvent&)
{
    // Cleared before the values are read: a hand-off that arrives during the reading queues a
    // fresh notice instead of being folded into this one.
    m_noticePending = false;
    // A notice queued before Stop must not open the picker while the client quits.
    if (m_stopped)
        return;
    // Offline the values stay for the next click.
    if (!IsOnline())
        return;
    const std::string clickId = ReadHandOff(talvix::shellverb::kClickIdValue);
    if (clickId.empty())
        return;
    for (const std::string& path : HandedFiles())
        OfferFile(path);
}

std::vector<std::string> ExploreMenuCenter::HandedFiles()
{
    // Every file the file manager passed; a store written by an older
    // command holds only the one path.
    std::vector<std::string> paths;
    const std::string list = ReadHandOff(talvix::shellverb::kFileListValue);
    for (const wxString& uri : wxSplit(wxString::FromUTF8(list), ' ', 0)) {
        if (uri.empty())
            continue;
        // Null for anything that is not a local file URI; such an entry is skipped and the others
        // still go.
        std::unique_ptr<gchar, decltype(&g_free)> path(g_filename_from_uri(uri.utf8_str(), nullptr, nullptr), &g_free);
        if (path)
            paths.emplace_back(path.get());
    }
    // Tests the raw list and not the paths: a list whose entries were all unusable does not fall
    // back to the single path.
    if (list.empty()) {
        const std::string path = ReadHandOff(talvix::shellverb::kFilePathValue);
        if (!path.empty())
            paths.push_back(path);
    }
    return paths;
}

void ExploreMenuCenter::OfferFile(const std::string& path)
{
    // Any program of the user may leave a path: only what resolves to a
    // regular file is offered for sending.
    std::unique_ptr<char, decltype(&free)> resolved(realpath(path.c_str(), nullptr), &free);
    struct stat info {};
    // Folders are tested first to get a message of their own; pipes, devices and missing files
    // share the one below.
    if (resolved && stat(resolved.get(), &info) == 0 && S_ISDIR(info.st_mode)) {
        wxMessageBox(_("sorry! you can't choose folder, only allow send file"), _("Tip"), wxOK);
        return;
    }
    if (!resolved || stat(resolved.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        wxMessageBox(_("Only an existing file can be sent."), _("Tip"), wxOK);
        return;
    }
    // The resolved path goes on, so for a link the picker gets the target's name.
    SendFile(wxString::FromUTF8(resolved.get()));
}

void ExploreMenuCenter::SendFile(const wxString& path)
{
    wxCommandEvent front(cltEVT_MAINFRM_STAYONTOP_CHANGED, 0);
    front.SetInt(10);
    DaxJabberJob::GetInstance()->SendEvent(front, 1);
    DaxAppProxy* app = GetDaxApp();
    SendExtFileCenter::SendExtFile(app ? app->GetTopFrame() : nullptr, path);
}
