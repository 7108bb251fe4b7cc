/*
 * Passes a password to a web application through a short-lived local HTML page that posts it.
 * Launch builds the page, writes it to a private file, opens it in the browser and records it in
 * m_pages. From there a one-shot timer removes each page when its lifetime is over, and the
 * destructor removes the rest. RemoveLeftovers works without that list: it judges the files of
 * earlier runs by the process id in their name and by their age.
 */
#include "PasswordPostForms.h"

#include <gio/gio.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/log.h>

#include "ChatConfig.h"
#include "CoreLog.h"

namespace ostrel {

namespace {

// The values land inside double-quoted attributes, where a bare quote would end the value. Each
// character is replaced once, so an ampersand made by an earlier replacement is not escaped again:
// a"b&c becomes a&quot;b&amp;c.
wxString HtmlEscape(const wxString& text) {
    wxString out;
    out.reserve(text.length());
    for (wxUniChar c : text) {
        switch (c.GetValue()) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default: out += c;
        }
    }
    return out;
}

// WritePrivateFile builds names from these two, RemoveLeftovers searches with them and WriterOf
// cuts the prefix off by its length. They must change together with those uses.
const char* const kPagePrefix = "other-password-";
const char* const kPageSuffix = ".html";

/// Writes `text` as UTF-8 into a new file of its own (0600) in `folder`; the
/// path, or empty. The name carries the writer's process id: every client
/// of the user shares the folder, and a page is another's while it runs.
wxString WritePrivateFile(const wxString& folder, const wxString& text) {
    std::string path = std::string(folder.fn_str()) + "/" + kPagePrefix + std::to_string(getpid()) + "-XXXXXX" +
                       kPageSuffix;
    // The 5 is the length of kPageSuffix; mkstemps needs it to find the six X in front of the
    // suffix.
    const int fd = mkstemps(path.data(), 5);  // 0600, never an existing file
    if (fd < 0) return wxString();
    const wxScopedCharBuffer utf8 = text.utf8_str();
    size_t done = 0;
    while (done < utf8.length()) {
        // write may take fewer bytes than asked, so the loop goes on from the first byte not yet
        // written.
        const ssize_t n = write(fd, utf8.data() + done, utf8.length() - done);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    const bool ok = done == utf8.length() && close(fd) == 0;
    if (!ok) {
        // A page written only in part is removed, not opened.
        unlink(path.c_str());
        return wxString();
    }
    return wxString(path.c_str(), wxConvFile);
}

/// Opens the local page with the desktop's handler of https addresses.
bool OpenWithHttpsHandler(const wxString& path) {
    // The default application for HTML files may be an editor; the handler of https is the one
    // that opens web pages.
    GAppInfo* app = g_app_info_get_default_for_uri_scheme("https");
    if (!app) {
        chatkernel::LogWarning("no application handles https addresses; the web application was not opened");
        return false;
    }
    GError* error = nullptr;
    gchar* uri = g_filename_to_uri(path.fn_str(), nullptr, &error);
    bool ok = false;
    if (uri) {
        GList* uris = g_list_append(nullptr, uri);
        ok = g_app_info_launch_uris(app, uris, nullptr, &error);
        // Frees only the list's links; the uri string in it is freed on its own.
        g_list_free(uris);
        g_free(uri);
    }
    if (error) {
        chatkernel::LogWarning("cannot open the web application: " + wxString::FromUTF8(error->message));
        g_error_free(error);
    }
    g_object_unref(app);
    return ok;
}

/// The process id in a page's name ("other-password-<pid>-XXXXXX.html"), or 0.
pid_t WriterOf(const wxString& name) {
    // For "other-password-4211-Ab3dEf.html" this leaves "4211". The length and range checks keep a
    // number that does not fit a pid_t from turning into some other process's id.
    const wxString rest = name.Mid(std::strlen(kPagePrefix)).BeforeFirst('-');
    unsigned long pid = 0;
    if (rest.empty() || rest.length() > 10 || !rest.IsNumber() || !rest.ToULong(&pid) || pid == 0 ||
        pid > static_cast<unsigned long>(std::numeric_limits<pid_t>::max()))
        return 0;
    return static_cast<pid_t>(pid);
}

// Signal 0 delivers nothing and only tests that the process exists. EPERM means that it does, but
// belongs to another user.
bool IsRunning(pid_t pid) { return kill(pid, 0) == 0 || errno == EPERM; }

/// A page that may be handed to a browser still: its writer runs and it is
/// younger than a page's life. A page of no known writer is judged by age alone.
bool MayBeInUse(const wxString& path, std::chrono::milliseconds lifetime) {
    const wxFileName file(path);
    const pid_t writer = WriterOf(file.GetFullName());
    // A writer that has ended settles it at once. A running one does not, as its id may have been
    // reused, so the age still counts.
    if (writer != 0 && !IsRunning(writer)) return false;
    struct stat st {};
    if (lstat(path.fn_str(), &st) != 0) return false;
    // The file's time is wall-clock time, hence system_clock here. With a life of 3 minutes, a
    // page dated 2 minutes ago or 1 minute ahead may be in use; one dated 4 minutes ago or 10
    // minutes ahead is not.
    const auto written = std::chrono::system_clock::from_time_t(st.st_mtime);
    const auto age = std::chrono::system_clock::now() - written;
    return age < lifetime && age > -lifetime;  // a clock set back makes no page immortal
}

}  // namespace

// The declared charset must match the UTF-8 that WritePrivateFile writes, or passwords with other
// than ASCII characters would be posted wrongly.
wxString PasswordPostPage(const wxString& action, const wxString& password) {
    wxString page;
    page << "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Signing in</title></head>\n"
         << "<body onload=\"document.forms[0].submit()\">\n"
         << "<form method=\"post\" action=\"" << HtmlEscape(action) << "\">\n"
         << "<input type=\"hidden\" name=\"userpassword\" value=\"" << HtmlEscape(password) << "\">\n"
         << "<input type=\"submit\" value=\"Continue\">\n"
         << "</form>\n</body></html>\n";
    return page;
}

// The reference stays valid because the owner holds the timer and can be neither copied nor moved.
class PasswordPostForms::SweepTimer : public wxTimer {
public:
    explicit SweepTimer(PasswordPostForms& owner) : m_owner(owner) {}
    void Notify() override { m_owner.RemoveExpired(); }

private:
    PasswordPostForms& m_owner;
};

PasswordPostForms::PasswordPostForms(std::chrono::milliseconds lifetime)
    : m_lifetime(lifetime), m_timer(std::make_unique<SweepTimer>(*this)) {}

PasswordPostForms::~PasswordPostForms() {
    m_timer->Stop();
    for (const Page& p : m_pages) wxRemoveFile(p.path);
}

bool PasswordPostForms::Launch(const wxString& url, const wxString& password) {
    const wxString folder = talGetRuntimeFolder();
    const wxString path = folder.empty() ? wxString() : WritePrivateFile(folder, PasswordPostPage(url, password));
    if (path.empty()) {
        chatkernel::LogWarning("cannot write the sign-in page of the web application");
        return false;
    }
    if (!OpenWithHttpsHandler(path)) {
        wxRemoveFile(path);
        return false;
    }
    // Only pages that were opened are recorded. Appending keeps m_pages oldest first, which
    // ScheduleSweep relies on. The steady clock keeps the lifetime unaffected by changes of the
    // system time.
    m_pages.push_back(Page{path, std::chrono::steady_clock::now()});
    ScheduleSweep();
    return true;
}

void PasswordPostForms::RemoveExpired() {
    const auto now = std::chrono::steady_clock::now();
    auto expired = [&](const Page& p) { return now - p.written >= m_lifetime; };
    // The files go first, while their paths are still in the list; remove_if then keeps the order
    // of the remaining pages.
    for (const Page& p : m_pages)
        if (expired(p)) wxRemoveFile(p.path);
    m_pages.erase(std::remove_if(m_pages.begin(), m_pages.end(), expired), m_pages.end());
    ScheduleSweep();
}

int PasswordPostForms::RemoveLeftovers() {
    const wxString folder = talGetRuntimeFolder();
    if (folder.empty() || !wxDirExists(folder)) return 0;
    wxArrayString pages;
    {
        wxLogNull quiet;
        // Without wxDIR_DIRS the search stays in this folder and does not enter subfolders.
        wxDir::GetAllFiles(folder, &pages, wxString(kPagePrefix) + "*" + kPageSuffix, wxDIR_FILES | wxDIR_HIDDEN);
    }
    int removed = 0;
    for (const wxString& page : pages)
        if (!MayBeInUse(page, kLifetime) && wxRemoveFile(page)) ++removed;
    if (removed > 0)
        chatkernel::LogWarning(wxString::Format("removed %d sign-in page(s) of web applications left by an earlier run",
                                                removed));
    return removed;
}

void PasswordPostForms::ScheduleSweep() {
    // A running timer is already set for the oldest page, and a newer one expires later, so it
    // need not be restarted.
    if (m_pages.empty() || m_timer->IsRunning()) return;
    const auto left = m_pages.front().written + m_lifetime - std::chrono::steady_clock::now();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(left).count();
    // If the oldest page was written 50 seconds ago and lives 3 minutes, the timer waits 130000
    // ms. An overdue page gives zero or less, which is raised to 1 ms.
    m_timer->StartOnce(static_cast<int>(std::max<long long>(ms, 1)));
}

}  // namespace ostrel
