/*
 * Ties one XMPP client to the DaxFaceLoader singleton: the loader's own messages leave as chat
 * stanzas, and received bodies with a picture prefix go back into it through TakeCommand. SendRich
 * composes a line in the input control, notes its pictures for the recipient and sends the stanza.
 * Show works the other way, asking the sender for the pictures and pumping events until none is
 * waiting. Both controls share one face set and are cleared before each line, so no call sees what
 * an earlier one left.
 */
#include "testpeer_pictures.h"

#include <wx/frame.h>

#include "ChatHelpers.h"
#include "DaxFaceLoader.h"
#include "DaxRichText.h"
#include "FaceSet.h"
#include "PicWire.h"
#include "bare_xmpp_client.h"
#include "event_pump.h"
#include "testpeer_xml.h"
#include "wxKespRichTextAnimation.h"

namespace talvix::test {

namespace {
const char* const kRichNs = "urn:talvix:richtext";

std::string Utf8(const wxString& text) { return std::string(text.utf8_str()); }

/// The plain rendering of a control on one line: without blanks and line
/// ends around it, inner line ends written "\\n".
wxString PlainOf(const DaxRichText& text) {
    wxString plain = text.GetObjectsValue();
    plain.Trim(true).Trim(false);
    // Trimming comes first, so only inner line ends are left to be written out: "hi", line end,
    // "you", line end gives hi\nyou on one line.
    plain.Replace("\n", "\\n");
    return plain;
}
}  // namespace

TestPeerPictures::TestPeerPictures(BareXmppClient& client, const std::string& cacheFolder, bool display)
    : m_client(client), m_cacheFolder(cacheFolder), m_faces(std::make_unique<FaceSet>()) {
    DaxFaceLoader* loader = DaxFaceLoader::GetInstance();
    loader->SetCacheFolder(wxString::FromUTF8(cacheFolder));
    loader->SetOnlineProbe([] { return true; });
    // The loader keeps `this` through the lambda, so it must be released before this object and
    // its client go.
    loader->SetMessageSender([this](const wxString& to, const wxString& body) {
        m_client.Send("<message type='chat' to='" + EscapeXml(Utf8(to)) + "'><body>" + EscapeXml(Utf8(body)) +
                      "</body></message>");
        return true;
    });
    // The loader is set up by now, so TakeCommand works without a display; the null controls make
    // SendRich and Show answer with an error.
    if (!display) return;
    m_frame = new wxFrame(nullptr, wxID_ANY, "talvix-testpeer", wxDefaultPosition, wxSize(420, 380));
    m_input = new DaxRichText(m_frame, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(400, 120));
    m_transcript = new DaxRichText(m_frame, wxID_ANY, wxEmptyString, wxPoint(0, 130), wxSize(400, 200));
    m_input->RegisteFaceInfoHandler(m_faces.get());
    m_transcript->RegisteFaceInfoHandler(m_faces.get());
}

TestPeerPictures::~TestPeerPictures() {
    // Destroy only queues a top-level window for deletion. The pump lets it and its controls go
    // while m_faces, which they were given, still exists.
    if (m_frame) m_frame->Destroy();
    PumpPending();
    DaxFaceLoader::Release();  // its threads end before the client goes
}

bool TestPeerPictures::TakeCommand(const std::string& from, const std::string& body) {
    const wxString text = wxString::FromUTF8(body);
    if (text.StartsWith(picwire::kGetPicPrefix)) {
        DaxFaceLoader::GetInstance()->SendPic(text.Mid(wxStrlen(picwire::kGetPicPrefix)), wxString::FromUTF8(from));
        return true;
    }
    if (text.StartsWith(picwire::kPicDataPrefix)) {
        DaxFaceLoader::GetInstance()->OnPicCome(text.Mid(wxStrlen(picwire::kPicDataPrefix)), wxString::FromUTF8(from));
        return true;
    }
    return false;
}

std::string TestPeerPictures::SendRich(const std::string& jid, const std::vector<std::string>& items) {
    if (!m_input) return "error no display";
    if (jid.empty() || items.empty()) return "error usage: rich JID ITEM...";
    m_input->Clear();
    for (size_t i = 0; i < items.size(); ++i) {
        const std::string& item = items[i];
        if (i > 0) m_input->WriteText(" ");
        // A prefix counts only at the start of an item; anything else is written as text. An error
        // return sends nothing, and the next call clears the half-written input.
        if (item.rfind("face:", 0) == 0) {
            if (!m_input->InsertFace(wxString::FromUTF8(item.substr(5)))) return "error unknown face " + item.substr(5);
        } else if (item.rfind("picture:", 0) == 0) {
            if (m_input->InsertPicture(wxString::FromUTF8(item.substr(8))).empty())
                return "error not a picture " + item.substr(8);
        } else {
            m_input->WriteText(wxString::FromUTF8(item));
        }
    }
    // As the chat window sends a line with pictures: the plain rendering as the
    // body, the message XML in our element, pictures by MD5 served to this peer only.
    wxString body = m_input->GetObjectsValue();
    if (body.EndsWith("\n")) body.RemoveLast();
    std::string stanza = "<message type='chat' to='" + EscapeXml(jid) + "'><body>" + EscapeXml(Utf8(body)) + "</body>";
    // A line without pictures or faces goes out as a body alone.
    if (m_input->GetRichTextObjectNum("animation") > 0)
        stanza += std::string("<richtext xmlns='") + kRichNs + "'>" + EscapeXml(Utf8(m_input->ToXML())) + "</richtext>";
    stanza += "</message>";
    std::string answer = "ok";
    for (const wxString& md5 : m_input->GetPictureMd5s()) {
        // Noted before the stanza leaves, so a request that comes straight back finds the picture
        // already registered for this peer.
        DaxFaceLoader::GetInstance()->NoteSentPicture(md5, wxString::FromUTF8(jid));
        answer += " " + Utf8(md5);
    }
    m_client.Send(stanza);
    m_input->Clear();
    return answer;
}

std::string TestPeerPictures::Show(const std::string& from, const std::string& body, const std::string& messageXml,
                                   int ms) {
    if (!m_transcript) return "error no display";
    m_transcript->Clear();
    const wxString sender = wxString::FromUTF8(from);
    if (messageXml.empty()) {
        m_transcript->WriteText(wxString::FromUTF8(body));  // never parsed
    } else {
        const wxString xml = wxString::FromUTF8(messageXml);
        // FromXML is not told the sender, so the loads that name it are made first.
        for (const wxString& md5 : DaxRichText::ListFaceMd5s(xml)) DaxFaceLoader::GetInstance()->LoadPic(nullptr, md5, sender);
        m_transcript->FromXML(xml, true);
    }
    auto items = [this] {
        std::vector<std::string> found;
        m_transcript->ForEachAnimation([&](wxKespRichTextAnimation& animation) {
            const wxString path = animation.GetAnimationFile();
            const wxString key = m_faces->GetFaceKey(path);
            // The placeholder files are compared first; otherwise they would be reported as
            // pictures with MD5s of their own.
            if (path == DaxFaceLoader::GetLoadingAniPath()) found.push_back("waiting");
            else if (path == DaxFaceLoader::GetLoadFailedAniPath()) found.push_back("failed");
            else if (!key.empty()) found.push_back("face:" + Utf8(key));
            else found.push_back("picture:" + Utf8(GetFileMd5Value(path)));
        });
        return found;
    };
    // A failed picture counts as settled: "failed" with "face:KEY" ends the wait, "failed" with
    // "waiting" goes on. The result is not checked, because after a timeout the answer itself
    // still says "waiting".
    PumpUntil([&] {
        for (const std::string& item : items())
            if (item == "waiting") return false;
        return true;
    }, ms);
    std::string answer = "ok " + from + "\t" + Utf8(PlainOf(*m_transcript));
    for (const std::string& item : items()) answer += "\t" + item;
    return answer;
}

}  // namespace talvix::test
