#pragma once
// Routes incoming IQs to the provider registered for their payload namespace.
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <wx/string.h>

#include "SessionIdentity.h"

class IQProvider;
class Packet_Iq;
class wxXml2Document;

/// The table from payload namespace to provider class, and the ids of the
/// requests this session sent. Each provider is made once, through its class
/// information, and lives until Clear.
///
/// Who may send what: a get or set in a registered namespace is taken from
/// the server's domain, a configured service JID, the own account or a
/// stanza without from, unless the namespace is registered as open to every
/// sender; a result or error only for an id this session sent, from the
/// address it was sent to. Everything else is logged and answered as XMPP
/// requires (a request) or dropped (a reply).
class IQProviderManager {
public:
    static IQProviderManager* GetInstance();

    /// Maps `xmlns` to the provider class `className` (a wx dynamic class
    /// derived from IQProvider). False when no such class is loaded.
    bool RegisterProvider(const wxString& xmlns, const wxString& className, bool anySender = false);
    /// The plug-ins' namespaces and provider classes, known from the start;
    /// each class is looked up when its first IQ arrives (its library may load later).
    static const std::vector<std::pair<const char*, const char*>>& BuiltInProviders();
    void UnRegisterProvider(const wxString& xmlns);
    /// The provider of `xmlns`, made on first use; null when none is registered.
    IQProvider* GetProvider(const wxString& xmlns);
    /// Deletes the providers and goes back to the built-in table (shut-down).
    void Clear();

    /// Records a request this session sent (any thread).
    void NoteSent(const wxString& id, const wxString& to, const wxString& xmlns);
    /// Forgets the sent requests (at disconnect).
    void ForgetSent();
    bool WasSent(const wxString& id) const;

    /// Who this session is, for the sender checks.
    using Identity = chatkernel::SessionIdentity;

    /// Handles one received iq stanza on the GUI thread. Answers the text to
    /// send back (a result or an error), or empty when nothing is sent.
    wxString Route(const wxString& text, const Identity& who);
    /// The same for stanza text in UTF-8 as the session received it: parsed
    /// as it stands (a reply may be a megabyte).
    wxString RouteUtf8(const std::string& text, const Identity& who);
    /// The same for a stanza the session already parsed; `chars` is the
    /// length of its text, as the limit counts it. The provider works on
    /// `doc` itself.
    wxString RouteDocument(const wxXml2Document& doc, size_t chars, const Identity& who);

    /// Largest stanza handed to a provider, unless it answers a request of
    /// this session (from where the request went), which may be as large as
    /// kMaxReplyChars (the stream's bound for replies); larger ones are
    /// refused unread.
    static const size_t kMaxStanzaChars = 1024 * 1024;
    static constexpr size_t kMaxReplyChars = 48 * 1024 * 1024;

private:
    IQProviderManager();
    /// Logs and answers true when a stanza of `chars` characters is over `limit`.
    static bool TooLarge(size_t chars, size_t limit);
    /// Routes a parsed stanza of `chars` characters; `text` gives its text
    /// for the scripts that may take it.
    wxString RouteParsed(Packet_Iq&& received, size_t chars, const std::function<wxString()>& text,
                         const Identity& who);
    struct Entry {
        wxString className;
        bool anySender = false;
        std::unique_ptr<IQProvider> provider;
        bool reported = false;  // a missing class is logged once
    };
    struct Sent {
        wxString to;
        wxString xmlns;
    };

    bool ReplyFromExpected(const wxString& from, const Sent& sent, const Identity& who) const;
    wxString RunProvider(const wxString& xmlns, Packet_Iq& packet, bool request);

    std::map<wxString, Entry> m_entries;
    mutable std::mutex m_sentMutex;
    std::map<wxString, Sent> m_sent;
};
