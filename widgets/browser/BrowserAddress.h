#pragma once
// What the browser windows do to addresses and numbers before using them:
// the user placeholders, the page label and the dial characters.
#include <wx/string.h>

class BrowserAddress {
public:
    /// Which placeholders a caller fills in.
    enum Use {
        kPageCall,  ///< name, password, key (URL-encoded password) and session id
        kNavigate   ///< name and key (the password as kept when it is kept encrypted)
    };
    /// The address with the signed-in user's values in place of the
    /// placeholders, every occurrence, in the fixed order. Only addresses of a
    /// trusted origin get them, and only after their scheme and host, so a
    /// value can never change where the address leads; other addresses come
    /// back unchanged. The password (and the key made of it) goes only into
    /// https addresses; an http address keeps those placeholders.
    static wxString FillPlaceholders(const wxString& address, Use use);
    /// An address as the client filled it, and the form of it the client may
    /// keep or show (an address list, a history): the same address with the
    /// password and key placeholders left in.
    struct Filled {
        wxString address;
        wxString kept;
    };
    /// FillPlaceholders with the kept form beside it.
    static Filled FillKeepingForm(const wxString& address, Use use);
    /// What the client may show of `visited`: the kept form when it is the
    /// filled address as the engine reports it (normalised: its characters
    /// percent-encoded, the default port dropped, dot segments resolved, a
    /// fragment added or changed), else `visited` itself. The password is
    /// never searched for: a visited address that merely contains its
    /// characters is shown as it is.
    static wxString Shown(const wxString& visited, const Filled& filled);
    /// The same for given values (the origin check is the caller's).
    static wxString FillPlaceholders(const wxString& address, Use use, const wxString& name,
                                     const wxString& password, const wxString& key, const wxString& session);

    /// The label of an address carrying "label_id=": the text after it up to
    /// the next "&" or the end. `present` tells whether the address has one.
    static wxString LabelOf(const wxString& address, bool* present);

    /// A page's phone number reduced to dial characters: digits, "*", "#" and
    /// one leading "+"; spaces, "-", ".", "(" and ")" are dropped as layout.
    /// Empty when anything else appears or nothing is left (at most 32 kept).
    static wxString DialNumber(const wxString& text);

    /// Opens a web address in the desktop's browser; false when it is no
    /// http or https address or nothing could open it.
    static bool OpenInDesktopBrowser(const wxString& url);
};
