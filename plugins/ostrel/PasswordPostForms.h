#pragma once
// Handing a password to a web application by POST, never in an address.
#include <chrono>
#include <memory>
#include <vector>

#include <wx/string.h>
#include <wx/timer.h>

namespace ostrel {

/// The HTML page that posts `password` as the one field `userpassword` to
/// `action`: submitted by script on load, with a button as fallback. Both
/// values are HTML-escaped.
wxString PasswordPostPage(const wxString& action, const wxString& password);

/// Writes sign-in pages into the runtime folder (0600) and opens them with
/// the desktop's handler of https addresses, so the password reaches the
/// application in a POST body: no address, history entry, log line or
/// command line carries it. Each page is removed after its lifetime and every
/// page at destruction (the provider owning this ends at exit). GUI thread.
class PasswordPostForms {
public:
    static constexpr std::chrono::minutes kLifetime{3};

    /// `lifetime`: how long a page stays on disk.
    explicit PasswordPostForms(std::chrono::milliseconds lifetime = kLifetime);
    ~PasswordPostForms();
    PasswordPostForms(const PasswordPostForms&) = delete;
    PasswordPostForms& operator=(const PasswordPostForms&) = delete;

    /// Writes the page and opens it; false (logged, the page removed) when
    /// it could not be written or no handler of https addresses took it.
    bool Launch(const wxString& url, const wxString& password);

    /// Removes the pages older than their lifetime (the timer's work).
    void RemoveExpired();

    /// Removes the sign-in pages left in the runtime folder by runs that
    /// ended without their clean-up (a crash, a kill): those whose writer no
    /// longer runs, and any older than a page's life. The folder is shared by
    /// every client of the user, so a page another running client has just
    /// handed to a browser stays. The client calls it as it starts. Answers
    /// how many it removed.
    static int RemoveLeftovers();

private:
    struct Page {
        wxString path;
        std::chrono::steady_clock::time_point written;
    };
    class SweepTimer;

    void ScheduleSweep();

    std::chrono::milliseconds m_lifetime;
    std::vector<Page> m_pages;
    std::unique_ptr<SweepTimer> m_timer;
};

}  // namespace ostrel
