#pragma once
// The chat pictures of talvix-testpeer: the same rich-text control and
// picture cache as the client's chat window, on a window nobody sees, so the
// peer writes, shows, fetches and serves faces and pictures as the client does.
#include <memory>
#include <string>
#include <vector>

class DaxRichText;
class FaceSet;
class wxFrame;

namespace talvix::test {

class BareXmppClient;

class TestPeerPictures {
public:
    /// `cacheFolder` holds the pictures it inserts and the ones it fetches.
    /// Without a display only the cache works (serving and fetching).
    TestPeerPictures(BareXmppClient& client, const std::string& cacheFolder, bool display);
    ~TestPeerPictures();
    TestPeerPictures(const TestPeerPictures&) = delete;
    TestPeerPictures& operator=(const TestPeerPictures&) = delete;

    /// Hands a received "msgctrl:" command to the cache; true when `body` was one.
    /// Any thread.
    bool TakeCommand(const std::string& from, const std::string& body);

    /// Writes `items` in the input (words; "face:KEY" a built-in face;
    /// "picture:PATH" a picture file) and sends it to `jid` as the chat window
    /// does. Answers "ok [MD5...]" with the pictures' MD5s, or "error ...".
    std::string SendRich(const std::string& jid, const std::vector<std::string>& items);

    /// Shows a received chat line in the transcript (alone) as the chat
    /// window does: its pictures are asked from `from` first. Waits up to `ms`
    /// for the pictures to arrive, then answers
    ///   "ok FROM<TAB>PLAIN TEXT<TAB>ITEM<TAB>..." with one item per picture:
    ///   "face:KEY", "picture:MD5" (the shown file's own MD5), "waiting" or "failed".
    std::string Show(const std::string& from, const std::string& body, const std::string& messageXml, int ms);

private:
    BareXmppClient& m_client;
    std::string m_cacheFolder;
    std::unique_ptr<FaceSet> m_faces;
    wxFrame* m_frame = nullptr;  // owns the two controls; destroyed by us
    DaxRichText* m_input = nullptr;
    DaxRichText* m_transcript = nullptr;
};

}  // namespace talvix::test
