// Alice's client on a private prosody, bob and carol on plain XMPP clients
// that speak the picture commands, and dave on talvix-testpeer (a second
// client of ours): pictures fetched from their sender in chunks, served only
// to the peer they were sent to, never shown as chat lines; lines written in
// one client's chat window shown the same in the other's.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <time.h>
#include <memory>

#include "DaxChatRoom.h"
#include "DaxFaceLoader.h"
#include "DaxRecordManager.h"
#include "DaxRichText.h"
#include "FaceSet.h"
#include "MessageManager.h"
#include "PicWire.h"
#include "PictureGuiBytes.h"
#include "PictureKind.h"
#include "PictureStore.h"
#include "bare_xmpp_client.h"
#include "event_pump.h"
#include "picture_peer.h"
#include "signed_in_topframe.h"
#include "test_peer_process.h"
#include "wxKespRichTextAnimation.h"
#include "wxXml2.h"
#include "wx_guards.h"

using namespace talvix::test;

namespace {

const char* const kHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><richtext version=\"1.0.0.0\" "
                          "xmlns=\"http://www.wxwidgets.org\"><paragraphlayout><paragraph>";
const char* const kTail = "</paragraph></paragraphlayout></richtext>";

/// A chat message of bob's showing picture `md5` by reference, as our client writes it.
std::string PictureMessage(const std::string& to, const wxString& md5, const std::string& words) {
    const std::string xml = std::string(kHead) + "<text>" + words + "</text><animation><animationface><facemd5>" +
                            std::string(md5.ToAscii()) + "</facemd5></animationface><animationType>13</animationType>" +
                            "</animation>" + kTail;
    return "<message to='" + to + "' type='chat'><body>" + words + " [picture]</body><richtext xmlns='urn:talvix:richtext'>" +
           std::string(wxXml2Escape(wxString::FromUTF8(xml)).utf8_str()) + "</richtext></message>";
}

/// A chat message of bob's whose rich text is `xml` as it is.
std::string RichMessage(const std::string& to, const wxString& xml, const std::string& words) {
    return "<message to='" + to + "' type='chat'><body>" + words + "</body><richtext xmlns='urn:talvix:richtext'>" +
           std::string(wxXml2Escape(xml).utf8_str()) + "</richtext></message>";
}

/// A chat message of bob's with rich-text `inner` (inside the paragraph) as it is.
std::string ParagraphMessage(const std::string& to, const std::string& inner, const std::string& words) {
    const std::string xml = std::string(kHead) + inner + kTail;
    return "<message to='" + to + "' type='chat'><body>" + words + "</body><richtext xmlns='urn:talvix:richtext'>" +
           std::string(wxXml2Escape(wxString::FromUTF8(xml)).utf8_str()) + "</richtext></message>";
}

/// Bytes as upper-case hexadecimal, as wx's image data and our inline pictures carry them.
std::string Hex(const std::string& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string hex;
    for (unsigned char b : bytes) hex += {digits[b >> 4], digits[b & 15]};
    return hex;
}

/// The process's peak resident memory so far, in kB.
long PeakResidentKb() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

std::string ChatBody(const std::string& to, const wxString& body) {
    return "<message to='" + to + "' type='chat'><body>" + std::string(wxXml2Escape(body).utf8_str()) + "</body></message>";
}

/// The text of every <body> in a stanza, unescaped.
std::string BodyOf(const std::string& stanza) {
    wxXml2Document doc;
    if (!doc.LoadFromString(wxString::FromUTF8(stanza))) return std::string();
    for (wxXml2Node c = doc.GetRoot().GetFirstChildElement(); c; c = c.GetNextElement())
        if (c.GetName() == "body") return std::string(c.GetNodeContent().utf8_str());
    return std::string();
}

}  // namespace

class RichTextPeers : public SignedInTopFrame<RichTextPeers> {
public:
    static ProsodyOptions ServerOptions() { return SuiteServerOptions({"alice", "bob", "carol", "dave"}, kFixture); }

protected:
    void ClosePages() override {
        SignedInTopFrame::ClosePages();
        PumpPending();
        DaxFaceLoader::Release();
    }
    /// Waits (GUI loop running) until `peer` received a message with a body starting `prefix`.
    static std::string PumpForBody(BareXmppClient& peer, const std::string& prefix, int timeoutMs = kSlowWaitMs) {
        std::string found;
        PumpUntil([&] {
            found = peer.WaitForMessage([&](const std::string& m) { return BodyOf(m).rfind(prefix, 0) == 0; }, 0);
            return !found.empty();
        }, timeoutMs);
        return found;
    }
    /// The bodies starting `prefix` received so far, in order.
    static std::vector<std::string> Bodies(BareXmppClient& peer, const std::string& prefix) {
        std::vector<std::string> bodies;
        for (const std::string& m : peer.Messages()) {
            const std::string body = BodyOf(m);
            if (body.rfind(prefix, 0) == 0) bodies.push_back(body);
        }
        return bodies;
    }
    /// dave: talvix-testpeer, signed in.
    std::unique_ptr<TestPeerProcess> Dave() {
        auto dave = std::make_unique<TestPeerProcess>(*s_server, "dave", "secret");
        EXPECT_TRUE(dave->Start()) << dave->Error();
        return dave->Jid().empty() ? nullptr : std::move(dave);
    }
    /// A command to the peer, alice's GUI loop running until its answer.
    static std::string Ask(TestPeerProcess& peer, const std::string& command, int timeoutMs = kSlowWaitMs) {
        peer.Send(command);
        std::string answer;
        PumpUntil([&] { return peer.ReadLine(0, &answer); }, timeoutMs);
        return answer;
    }
    /// A picture file for a chat window to insert (outside any cache).
    wxString PictureFile(const std::string& bytes, const std::string& name) {
        const wxString file = DaxFaceLoader::GetInstance()->GetCacheFolder() + "/../" + name;
        WriteBytes(file, bytes);
        return file;
    }
    static void Serve(BareXmppClient& peer, const std::string& picture) {
        for (const wxString& chunk : ChunksOf(picture))
            peer.Send(ChatBody("alice@localhost/DAXJABBER", picwire::kPicDataPrefix + chunk));
    }
    static DaxChatRoom* Room(const wxString& jid) { return MessageManager::GetInstance()->FindSingleRoom(jid); }
    static std::vector<wxString> Shown(DaxChatRoom* room) {
        std::vector<wxString> paths;
        if (room) {
            room->GetTranscript();
            room->GetTranscriptCtrl()->ForEachAnimation(
                [&](wxKespRichTextAnimation& a) { paths.push_back(a.GetAnimationFile()); });
        }
        return paths;
    }
    static wxString CacheFile(const wxString& md5) { return DaxFaceLoader::GetInstance()->GetCacheFolder() + "/" + md5 + ".gif"; }
};

TEST_F(RichTextPeers, BobsPictureIsFetchedOnceForTwoMessagesAndNeverShownAsALine) {
    auto bob = Peer("bob");
    ASSERT_TRUE(bob);
    const std::string picture = ReadBytes(DaxFaceLoader::GetLoadingAniPath());  // a real GIF
    const std::string larger = MakeDecodableGif(1024 * 1024, 21);
    const wxString md5 = Md5(picture), largeMd5 = Md5(larger);
    bob->Send(PictureMessage("alice@localhost", md5, "first"));
    bob->Send(PictureMessage("alice@localhost", md5, "second"));
    const std::string request = PumpForBody(*bob, "msgctrl:getpic ");
    ASSERT_EQ(BodyOf(request), "msgctrl:getpic " + std::string(md5.ToAscii()));
    ASSERT_TRUE(PumpUntil([] { return Shown(Room("bob@localhost")).size() == 2; }));
    EXPECT_EQ(Shown(Room("bob@localhost"))[0], DaxFaceLoader::GetLoadingAniPath());

    // A stranger's chunks for it are dropped; bob's complete it.
    auto carol = Peer("carol");
    ASSERT_TRUE(carol);
    for (const wxString& chunk : ChunksOf(MakeGif(picture.size(), 22)))
        carol->Send(ChatBody("alice@localhost/DAXJABBER", picwire::kPicDataPrefix + md5 + chunk.Mid(32)));
    Serve(*bob, picture);
    ASSERT_TRUE(PumpUntil([&] {
        const std::vector<wxString> shown = Shown(Room("bob@localhost"));
        return shown.size() == 2 && shown[0] == CacheFile(md5) && shown[1] == CacheFile(md5);
    })) << Shown(Room("bob@localhost"))[0];
    EXPECT_EQ(ReadBytes(CacheFile(md5)), picture);
    EXPECT_EQ(Bodies(*bob, "msgctrl:getpic ").size(), 1u);

    // 1 MB arrives intact.
    bob->Send(PictureMessage("alice@localhost", largeMd5, "large"));
    ASSERT_FALSE(PumpForBody(*bob, "msgctrl:getpic " + std::string(largeMd5.ToAscii())).empty());
    Serve(*bob, larger);
    ASSERT_TRUE(PumpUntil([&] { return Shown(Room("bob@localhost")).size() == 3 && !DaxFaceLoader::GetInstance()->IsFetching(largeMd5); }));
    EXPECT_EQ(ReadBytes(CacheFile(largeMd5)), larger);

    // The commands were no chat lines: none shown, none recorded.
    DaxChatRoom* room = Room("bob@localhost");
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(room->GetLines().size(), 3u);
    EXPECT_EQ(Room("carol@localhost"), nullptr);
    for (const MessageRecord& record : DaxRecordManager::GetInstance()->LoadRecords("bob@localhost", 50))
        EXPECT_FALSE(record.body.StartsWith("msgctrl:")) << record.body;
    EXPECT_TRUE(DaxRecordManager::GetInstance()->LoadRecords("carol@localhost", 50).empty());
}

TEST_F(RichTextPeers, AlicesPictureIsServedToBobOnlyInTwoChunks) {
    auto bob = Peer("bob");
    auto carol = Peer("carol");
    ASSERT_TRUE(bob && carol);
    DaxChatRoom* room = MessageManager::GetInstance()->CreateSingleUserChatRoom("bob@localhost");
    ASSERT_NE(room, nullptr);
    const std::string picture = MakeDecodableGif(1000, 23);
    const wxString md5 = Md5(picture);
    const wxString file = DaxFaceLoader::GetInstance()->GetCacheFolder() + "/../outside.gif";
    WriteBytes(file, picture);
    room->SetInput("have a look ");
    room->GetInputCtrl()->SetInsertionPointEnd();
    ASSERT_TRUE(room->InsertPicture(file));
    ASSERT_TRUE(room->SendInput());
    const std::string message = PumpForBody(*bob, "have a look");
    ASSERT_FALSE(message.empty());
    EXPECT_EQ(BodyOf(message), wxString::FromUTF8("have a look [表情]").utf8_str());
    EXPECT_NE(message.find("urn:talvix:richtext"), std::string::npos);
    EXPECT_NE(message.find(std::string(md5.ToAscii())), std::string::npos);
    EXPECT_EQ(message.find("<data"), std::string::npos) << "pictures leave by MD5, never inline";

    // Refused ids get no answer; carol, who was never sent it, gets "not available".
    for (const char* bad : {"0123456789abcdef0123456789abcde", "0123456789abcdef0123456789abcdef0", "*", "../"})
        bob->Send(ChatBody("alice@localhost/DAXJABBER", wxString("msgctrl:getpic ") + bad));
    carol->Send(ChatBody("alice@localhost/DAXJABBER", "msgctrl:getpic " + md5));
    EXPECT_EQ(BodyOf(PumpForBody(*carol, "msgctrl:picdata ")), "msgctrl:picdata " + std::string(md5.ToAscii()) + " 0");
    bob->Send(ChatBody("alice@localhost/DAXJABBER", "msgctrl:getpic " + md5));
    ASSERT_TRUE(PumpUntil([&] { return Bodies(*bob, "msgctrl:picdata ").size() == 2; }));
    const std::vector<std::string> chunks = Bodies(*bob, "msgctrl:picdata ");
    EXPECT_EQ(chunks[0], std::string(picwire::FormatPicData(md5, false, 0, picture.data(), 512).ToAscii()));
    EXPECT_EQ(chunks[1], std::string(picwire::FormatPicData(md5, true, 512, picture.data() + 512, 488).ToAscii()));
    // Nothing more comes for the refused ids.
    EXPECT_FALSE(PumpUntil([&] { return Bodies(*bob, "msgctrl:picdata ").size() > 2; }, 1000));
}

namespace {
/// Pictures of the two-client cases: one that travels as two chunks, and 1 MB.
struct PictureCase {
    const char* what;
    size_t size;
};
const PictureCase kPictureCases[] = {{"1,000 bytes", 1000}, {"1 MB", 1024 * 1024}};
}  // namespace

TEST_F(RichTextPeers, ALineWrittenInTheChatWindowShowsTheSameInTheSecondClient) {
    auto dave = Dave();
    ASSERT_TRUE(dave);
    DaxChatRoom* room = MessageManager::GetInstance()->CreateSingleUserChatRoom("dave@localhost");
    ASSERT_NE(room, nullptr);
    unsigned seed = 40;
    for (const PictureCase& c : kPictureCases) {
        SCOPED_TRACE(c.what);
        const std::string picture = MakeDecodableGif(c.size, ++seed);
        const std::string md5(Md5(picture).ToAscii());
        room->SetInput("hello ");
        room->GetInputCtrl()->SetInsertionPointEnd();
        ASSERT_TRUE(room->InsertFace("smile.gif"));
        room->GetInputCtrl()->WriteText(" ");
        ASSERT_TRUE(room->InsertPicture(PictureFile(picture, "inserted.gif")));
        ASSERT_TRUE(room->SendInput());
        // dave shows the line as alice's window wrote it; the picture came from alice.
        EXPECT_EQ(Ask(*dave, "show 60000", 90000),
                  "ok alice@localhost/DAXJABBER\t" + std::string(wxString::FromUTF8("hello [表情] [表情]").utf8_str()) +
                      "\tface:smile.gif\tpicture:" + md5);
        EXPECT_EQ(ReadBytes(wxString::FromUTF8(dave->PictureCache() + "/" + md5 + ".gif")), picture);
    }
    for (const std::string& name : FolderEntries(wxString::FromUTF8(dave->PictureCache())))
        EXPECT_EQ(name.find(".part"), std::string::npos) << name;
}

TEST_F(RichTextPeers, APictureFromTheSecondClientShowsInTheChatWindow) {
    auto dave = Dave();
    ASSERT_TRUE(dave);
    const wxString smile = FaceSet().GetFacePath("smile.gif");
    unsigned seed = 50;
    size_t lines = 0;
    for (const PictureCase& c : kPictureCases) {
        SCOPED_TRACE(c.what);
        const std::string picture = MakeDecodableGif(c.size, ++seed);
        const wxString md5 = Md5(picture);
        const wxString file = PictureFile(picture, "from-dave.gif");
        EXPECT_EQ(Ask(*dave, "rich alice@localhost look face:smile.gif picture:" + std::string(file.fn_str())),
                  "ok " + std::string(md5.ToAscii()));
        ++lines;
        ASSERT_TRUE(PumpUntil([&] {
            const std::vector<wxString> shown = Shown(Room("dave@localhost"));
            return shown.size() == 2 * lines && shown[2 * lines - 2] == smile && shown[2 * lines - 1] == CacheFile(md5);
        }, 90000));
        EXPECT_EQ(ReadBytes(CacheFile(md5)), picture);
        EXPECT_EQ(Room("dave@localhost")->GetLines().back().text, wxString::FromUTF8("look [表情] [表情]"));
    }
}

// Edge cases between the two clients.
TEST_F(RichTextPeers, APictureTheSenderNoLongerHasShowsTheFailurePictureAtOnce) {
    auto dave = Dave();
    ASSERT_TRUE(dave);
    DaxChatRoom* room = MessageManager::GetInstance()->CreateSingleUserChatRoom("dave@localhost");
    ASSERT_NE(room, nullptr);
    const std::string picture = MakeDecodableGif(3000, 61);
    room->SetInput("gone ");
    room->GetInputCtrl()->SetInsertionPointEnd();
    ASSERT_TRUE(room->InsertPicture(PictureFile(picture, "gone.gif")));
    ASSERT_TRUE(room->SendInput());
    // Alice's copy goes before dave asks (alice's GUI thread answers him only below).
    ASSERT_EQ(remove(CacheFile(Md5(picture)).fn_str()), 0);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(Ask(*dave, "show 60000", 90000),
              "ok alice@localhost/DAXJABBER\t" + std::string(wxString::FromUTF8("gone [表情]").utf8_str()) + "\tfailed");
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30)) << "not the 60 s limit";
    EXPECT_TRUE(FolderEntries(wxString::FromUTF8(dave->PictureCache())).empty());
}

TEST_F(RichTextPeers, AChatWindowClosedWhileItsPictureArrivesIsLeftAlone) {
    auto dave = Dave();
    ASSERT_TRUE(dave);
    const std::string picture = MakeDecodableGif(1024 * 1024, 71);
    const wxString md5 = Md5(picture);
    EXPECT_EQ(Ask(*dave, "rich alice@localhost closing picture:" + std::string(PictureFile(picture, "closing.gif").fn_str())),
              "ok " + std::string(md5.ToAscii()));
    DaxFaceLoader* loader = DaxFaceLoader::GetInstance();
    ASSERT_TRUE(PumpUntil([&] {
        return Room("dave@localhost") && (loader->GetReceivedBytes(md5) > 0 || !loader->IsFetching(md5));
    }));
    Room("dave@localhost")->CloseRoom();
    // (A window may open again later for the unread line; this one is gone.)
    ASSERT_TRUE(PumpUntil([&] { return !loader->IsFetching(md5); }, 90000));
    EXPECT_EQ(ReadBytes(CacheFile(md5)), picture) << "the fetch went on into the cache";
    // The next line showing it takes it from the cache.
    EXPECT_EQ(Ask(*dave, "rich alice@localhost again picture:" + std::string(PictureFile(picture, "closing.gif").fn_str())),
              "ok " + std::string(md5.ToAscii()));
    ASSERT_TRUE(PumpUntil([&] {
        const std::vector<wxString> shown = Shown(Room("dave@localhost"));
        return !shown.empty() && shown.back() == CacheFile(md5);
    }));
}

// What a colleague's rich text may hold beyond what our writer makes: layout
// boxes nested in paragraphs and tables (they crash wx's layout) and font
// sizes and weights out of range (wx's assertion dialog stopped the GUI).
TEST_F(RichTextPeers, HostileShapesAndStyleValuesFromBobLeaveTheWindowAnswering) {
    AssertGuard asserts;
    auto bob = Peer("bob");
    ASSERT_TRUE(bob);
    const wxString root = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><richtext version=\"1.0.0.0\" "
                          "xmlns=\"http://www.wxwidgets.org\">";
    const struct {
        const char* words;
        wxString xml;
    } messages[] = {
        {"nested", root + "<paragraphlayout><paragraph><text>nested</text><paragraphlayout><paragraph><paragraphlayout>"
                          "<paragraph><paragraphlayout><paragraph><text>x</text></paragraph></paragraphlayout>"
                          "</paragraph></paragraphlayout></paragraph></paragraphlayout></paragraph></paragraphlayout>"
                          "</richtext>"},
        {"table", root + "<paragraphlayout><paragraph><text>table</text><table rows=\"9\" cols=\"9\"><cell><paragraph>"
                         "<text>x</text></paragraph></cell></table></paragraph></paragraphlayout></richtext>"},
        {"huge", root + "<paragraphlayout fontpointsize=\"-2147483647\"><paragraph fontpointsize=\"99999999\">"
                        "<text fontpointsize=\"2147483647\" fontweight=\"3\" fontstyle=\"1\">huge</text>"
                        "</paragraph></paragraphlayout></richtext>"},
        {"negative", root + "<paragraphlayout><paragraph leftindent=\"-2147483647\" linespacing=\"-9\">"
                            "<text fontpointsize=\"-12\" textcolor=\"no colour\">negative</text></paragraph>"
                            "</paragraphlayout></richtext>"},
    };
    for (const auto& m : messages) bob->Send(RichMessage("alice@localhost", m.xml, m.words));
    bob->Send(ChatBody("alice@localhost", "after"));
    // Each line laid out and shown, the later plain line too: the GUI went on.
    ASSERT_TRUE(PumpUntil([] {
        DaxChatRoom* room = Room("bob@localhost");
        return room && room->GetTranscript().Contains("after");
    }));
    DaxChatRoom* room = Room("bob@localhost");
    room->ShowRoom();
    room->Update();
    const wxString transcript = room->GetTranscript();
    for (const auto& m : messages) EXPECT_TRUE(transcript.Contains(m.words)) << m.words << "\n" << transcript;
    EXPECT_EQ(room->GetLines().size(), 5u);
}

// A picture bomb: a few dozen kilobytes of PNG that decode to 20,000 x 20,000
// pixels, in each place a chat picture can come from.
TEST_F(RichTextPeers, PictureBombsFromBobShowAPlaceholderLineAndAreNeverDecoded) {
    auto bob = Peer("bob");
    ASSERT_TRUE(bob);
    const std::string bomb = MakeLargePng(20000, 20000);
    ASSERT_LT(bomb.size(), 64u * 1024);
    const std::string hex = Hex(bomb);
    const long before = PeakResidentKb();
    bob->Send(ParagraphMessage("alice@localhost",
                               "<text>image</text><image imagetype=\"15\"><data>" + hex + "</data></image>", "image"));
    bob->Send(ParagraphMessage("alice@localhost",
                               "<text>inline</text><animation><data>" + hex + "</data><animationType>15</animationType></animation>",
                               "inline"));
    // Another bomb (the inline one is in the cache now), fetched from bob by its MD5.
    const std::string fetched = MakeLargePng(19999, 20000);
    bob->Send(PictureMessage("alice@localhost", Md5(fetched), "fetched"));
    ASSERT_FALSE(PumpForBody(*bob, "msgctrl:getpic ").empty());
    Serve(*bob, fetched);

    const wxString placeholder = "[picture not shown: 20000 x 20000 pixels is too large]";
    const wxString fetchedPlaceholder = "[picture not shown: 19999 x 20000 pixels is too large]";
    auto refusedAnimations = [] {
        std::vector<wxString> shown;
        if (DaxChatRoom* room = Room("bob@localhost")) {
            room->GetTranscript();
            room->GetTranscriptCtrl()->ForEachAnimation([&](wxKespRichTextAnimation& a) {
                if (a.IsRefused()) shown.push_back(a.GetPlaceholder());
            });
        }
        return shown;
    };
    // wx's own image takes the path of the other pictures: the same placeholder, drawn in its place.
    ASSERT_TRUE(PumpUntil([&] {
        return refusedAnimations().size() == 3 && !DaxFaceLoader::GetInstance()->IsFetching(Md5(fetched));
    })) << refusedAnimations().size();
    EXPECT_EQ(refusedAnimations(), (std::vector<wxString>{placeholder, placeholder, fetchedPlaceholder}));
    DaxChatRoom* room = Room("bob@localhost");
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(room->GetLines().size(), 3u);
    room->GetTranscriptCtrl()->Update();
    PumpPending();
    EXPECT_LT(PeakResidentKb() - before, 200 * 1024) << "kB";
}

// wx's own image objects in bob's messages: a GIF that crashed wx's decoder,
// 64 times in one message, and pictures whose header or decode costs seconds
// of inflating or scanning. Alice's window shows them through our decoders
// and keeps answering.
TEST_F(RichTextPeers, ImagesFromBobAreDecodedByOurDecodersOffTheGuiThread) {
    auto bob = Peer("bob");
    ASSERT_TRUE(bob);
    DaxChatRoom* room = MessageManager::GetInstance()->CreateSingleUserChatRoom("bob@localhost");
    ASSERT_NE(room, nullptr);
    auto image = [](int type, const std::string& bytes) {
        return "<image imagetype=\"" + std::to_string(type) + "\"><data>" + Hex(bytes) + "</data></image>";
    };
    std::string gifs = "<text>gifs</text>";
    for (int i = 0; i < 64; ++i) gifs += image(wxBITMAP_TYPE_GIF, MakeBadCodeGif(2));
    const std::string chunkBomb = MakeTextBombPng(115, 1 << 20), scanBomb = MakeManyScanJpeg(6072);
    // The window keeps its newest lines within its bound of characters: the
    // larger messages are looked at one by one, each near the server's stanza
    // bound, and each bomb beside a harmless picture of its size.
    const struct {
        std::string words, inner;
        size_t pictures;
        bool shown;
    } messages[] = {
        {"gifs", gifs, 64, true},
        // The window's first line this long costs it a second, whatever it holds.
        {"first long line", "<text>first long line</text>" + image(wxBITMAP_TYPE_PNG, MakePaddedLike(chunkBomb, 3)), 1,
         true},
        {"chunks", "<text>chunks</text>" + image(wxBITMAP_TYPE_PNG, chunkBomb), 1, true},
        {"harmless png", "<text>harmless png</text>" + image(wxBITMAP_TYPE_PNG, MakePaddedLike(chunkBomb, 1)), 1, true},
        {"scans", "<text>scans</text>" + image(wxBITMAP_TYPE_JPEG, scanBomb), 1, false},
        {"harmless jpeg", "<text>harmless jpeg</text>" + image(wxBITMAP_TYPE_JPEG, MakePaddedLike(scanBomb, 2)), 1, true},
    };
    std::map<std::string, double> guiMs;
    for (const auto& m : messages) {
        SCOPED_TRACE(m.words);
        bob->Send(ParagraphMessage("alice@localhost", m.inner, m.words));
        std::vector<wxKespRichTextAnimation*> shown;
        const double start = ThreadCpuMs();
        ASSERT_TRUE(PumpUntil([&] {
            const std::vector<ChatLine>& lines = room->GetLines();
            return !lines.empty() && lines.back().text == wxString::FromUTF8(m.words);
        }));
        room->GetTranscript();  // shows the lines waiting
        ASSERT_TRUE(PumpUntil([&] {
            shown.clear();
            room->GetTranscriptCtrl()->ForEachAnimation([&](wxKespRichTextAnimation& a) { shown.push_back(&a); });
            return shown.size() >= m.pictures &&
                   std::none_of(shown.begin(), shown.end(), [](auto* a) { return a->IsPending(); });
        }));
        room->GetTranscriptCtrl()->Update();
        guiMs[m.words] = ThreadCpuMs() - start;
        std::printf("%s: GUI thread %.0f ms\n", m.words.c_str(), guiMs[m.words]);
        const std::vector<wxKespRichTextAnimation*> last(shown.end() - m.pictures, shown.end());
        for (auto* a : last) {
            EXPECT_EQ(a->IsLoaded(), m.shown);
            EXPECT_TRUE(a->IsImage());
            EXPECT_EQ(a->GetPicture(), last[0]->GetPicture()) << "one decode for the copies";
        }
    }
    // What the GUI thread spent on a bomb beyond a harmless picture of its
    // size: wx's decode and the header's inflating took over a second (the
    // scans three); a line this long varies by a few hundred ms on a busy
    // machine. The benchmark holds the real target.
    EXPECT_LT(guiMs["chunks"] - guiMs["harmless png"], 600.0 * talvix::test::kStallLimitScale);
    EXPECT_LT(guiMs["scans"] - guiMs["harmless jpeg"], 600.0 * talvix::test::kStallLimitScale);
}

// Messages of bob's, each with 55 different 4096 x 4096 PNGs (the most one
// message can carry), into alice's open chat window: the window keeps
// answering, each message shows what its budget allows and placeholder lines
// for the rest, and every message is in the records.
TEST_F(RichTextPeers, ManyPicturesInOpenWindowKeepItAnsweringAndReachTheRecords) {
    auto bob = Peer("bob");
    ASSERT_TRUE(bob);
    DaxChatRoom* room = MessageManager::GetInstance()->CreateSingleUserChatRoom("bob@localhost");
    ASSERT_NE(room, nullptr);
    room->ShowRoom();
    PumpPending();
    constexpr int kMessages = 3;
    std::vector<std::string> sent;
    for (int m = 0; m < kMessages; ++m) {
        std::string inner = "<text>pictures " + std::to_string(m) + "</text>";
        for (unsigned i = 0; i < 55; ++i)
            inner += "<animation><data>" + Hex(MakeLargePngVariant(4096, 4096, 1000 * m + i)) +
                     "</data><animationType>15</animationType></animation>";
        sent.push_back(ParagraphMessage("alice@localhost", inner, "pictures " + std::to_string(m)));
    }
    const long before = ResidentKb();
    long stall = 0;
    {
        StallMeter meter;
        for (const std::string& message : sent) bob->Send(message);
        ASSERT_TRUE(PumpUntil([&] {
            // The window holds only its newest lines within its bound: the last message stands for all.
            const std::vector<ChatLine>& lines = room->GetLines();
            if (lines.empty() || !lines.back().text.StartsWith("pictures " + std::to_string(kMessages - 1)))
                return false;
            bool pending = false;
            room->GetTranscriptCtrl()->ForEachAnimation([&](wxKespRichTextAnimation& a) { pending |= a.IsPending(); });
            return !pending;
        }));
        room->Update();
        stall = meter.LongestMs();
    }
    // Decoded on the GUI thread, the 165 pictures took it away for many
    // seconds; the bound leaves room for a machine busy with other tests (the
    // benchmark holds the real target).
    EXPECT_LT(stall, 5000 * talvix::test::kStallLimitScale);
    EXPECT_LT(ResidentKb() - before, 150 * 1024) << "kB";
    size_t shown = 0, refused = 0;
    room->GetTranscriptCtrl()->ForEachAnimation([&](wxKespRichTextAnimation& a) {
        shown += a.IsLoaded();
        refused += a.IsRefused();
    });
    EXPECT_GT(shown, 0u);
    EXPECT_GT(refused, 0u);
    auto recorded = [](int m) {
        const std::vector<MessageRecord> records = DaxRecordManager::GetInstance()->LoadRecords("bob@localhost", 50);
        return std::any_of(records.begin(), records.end(), [&](const MessageRecord& r) {
            return r.body.StartsWith("pictures " + std::to_string(m));
        });
    };
    for (int m = 0; m < kMessages; ++m) EXPECT_TRUE(PumpUntil([&] { return recorded(m); })) << m;
}

// Bob's lines naming pictures, in each way alice's window comes to show them:
// arriving in the open window, written when the window opens later, read
// back with Ctrl+Home, and the first line after the client's picture state
// starts afresh (its cache's index and decoded pictures, as after a restart).
// A picture named by MD5 (an 8 MiB file in the cache, one bob never sends,
// one among 4,000 cached files) costs the GUI thread no byte read or hashed:
// the cache's index finds it, the picture workers read it. An inline
// picture's bytes come with the line: they are hashed once per line shown,
// never read back. The GUI keeps answering throughout.
TEST_F(RichTextPeers, PicturesOfBobsLinesAreNeitherReadNorHashedOnTheGuiThread) {
    auto bob = Peer("bob");
    ASSERT_TRUE(bob);
    DaxFaceLoader* loader = DaxFaceLoader::GetInstance();
    const wxString cache = loader->GetCacheFolder();
    ASSERT_FALSE(cache.empty());
    // A 16 x 16 GIF carrying 8 MiB, fetched from bob before.
    const std::string large = MakeDecodableGif(glyphpad::kMaxPictureBytes, 91);
    const wxString largeMd5 = Md5(large);
    WriteBytes(CacheFile(largeMd5), large);
    loader->NoteCachedPicture(CacheFile(largeMd5));
    const std::string small = MakeDecodableGif(1000, 92);
    const wxString unknownMd5 = Md5(MakeDecodableGif(1000, 93));
    // A cache of 4,000 pictures, as a client used for long has.
    wxString amongMany;
    for (unsigned i = 0; i < 4000; ++i) {
        const std::string picture = MakeDecodableGif(200, 10000 + i);
        const wxString md5 = Md5(picture);
        WriteBytes(CacheFile(md5), picture);
        if (i == 2000) amongMany = md5;
    }
    DaxFaceLoader::Release();  // the cache's files are found by the next loader's index
    loader = DaxFaceLoader::GetInstance();

    auto byReference = [](const wxString& md5) {
        std::string inner;
        for (int i = 0; i < 64; ++i)
            inner += "<animation><animationface><facemd5>" + std::string(md5.ToAscii()) +
                     "</facemd5></animationface><animationType>13</animationType></animation>";
        return inner;
    };
    std::string inlinePictures;
    for (int i = 0; i < 8; ++i)
        inlinePictures += "<animation><data>" + Hex(small) + "</data><animationType>13</animationType></animation>";
    struct Row {
        const char* what;
        std::string pictures;
        size_t hashedPerLine;  // an inline picture's bytes, hashed once per line written
    };
    // The inline row last: the lines read back by the rows before it hold no inline picture.
    const Row rows[] = {
        {"cached 8 MiB", byReference(largeMd5), 0},
        {"unknown", byReference(unknownMd5), 0},
        {"among 4,000", byReference(amongMany), 0},
        {"inline", inlinePictures, 8 * small.size()},
    };
    constexpr int kClosedLines = 20;
    int sent = 0;
    size_t inlineLines = 0;
    auto send = [&](const Row& row, const std::string& words) {
        bob->Send(ParagraphMessage("alice@localhost", "<text>" + words + "</text>" + row.pictures, words));
        ++sent;
        if (row.hashedPerLine) ++inlineLines;
    };
    auto settled = [](DaxChatRoom* room, const std::string& last) {
        if (!room || !room->IsShown() || room->HasPendingText() || room->IsReading()) return false;
        const std::vector<ChatLine>& lines = room->GetLines();
        if (lines.empty() || (!last.empty() && lines.back().text != wxString::FromUTF8(last))) return false;
        bool pending = false;
        room->GetTranscriptCtrl()->ForEachAnimation([&](wxKespRichTextAnimation& a) { pending |= a.IsPending(); });
        return !pending;
    };
    auto stored = [&] { return DaxRecordManager::GetInstance()->LoadRecords("bob@localhost", 4 * sent).size() ==
                               static_cast<size_t>(sent); };
    auto open = [] {
        DaxChatRoom* room = MessageManager::GetInstance()->CreateSingleUserChatRoom("bob@localhost");
        if (room) room->ShowRoom();
        return room;
    };
    auto closeRoom = [] {
        if (DaxChatRoom* room = Room("bob@localhost")) room->CloseRoom();
        PumpPending();
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // One cell: `act`, then the window settled; what the GUI thread did meanwhile.
        auto cell = [&](const char* column, const std::function<DaxChatRoom*()>& act, const std::string& last) {
            SCOPED_TRACE(column);
            const glyphpad::PictureGuiBytes before = glyphpad::GuiPictureBytes();
            StallMeter meter;
            DaxChatRoom* room = act();
            ASSERT_TRUE(PumpUntil([&] { return settled(Room("bob@localhost"), last); }, kSlowWaitMs)) << column;
            Room("bob@localhost")->Update();
            PumpPending();
            const glyphpad::PictureGuiBytes after = glyphpad::GuiPictureBytes();
            std::printf("%s, %s: longest GUI gap %ld ms, read %llu, hashed %llu bytes\n", row.what, column,
                        meter.LongestMs(), after.read - before.read, after.hashed - before.hashed);
            (void)room;
            // Shown: the picture, or the picture of one awaited from bob.
            size_t shown = 0, all = 0;
            Room("bob@localhost")->GetTranscriptCtrl()->ForEachAnimation([&](wxKespRichTextAnimation& a) {
                ++all;
                shown += a.IsLoaded();
            });
            EXPECT_GT(all, 0u);
            EXPECT_EQ(shown, all);
            EXPECT_EQ(after.read - before.read, 0u) << "bytes of pictures read on the GUI thread";
            EXPECT_LE(after.hashed - before.hashed, row.hashedPerLine ? inlineLines * row.hashedPerLine : 0u)
                << "bytes of pictures hashed on the GUI thread";
            // Before, each line of the 8 MiB picture took the GUI away for seconds; a
            // generous bound for a busy machine (the benchmark holds the targets).
            EXPECT_LT(meter.LongestMs(), 3000 * talvix::test::kStallLimitScale);
        };
        const std::string words = std::string(row.what) + " ";
        cell("arrival in the open window", [&] {
            DaxChatRoom* room = open();
            PumpPending();
            send(row, words + "arrives");
            return room;
        }, words + "arrives");
        closeRoom();
        for (int i = 0; i < kClosedLines; ++i) send(row, words + "closed " + std::to_string(i));
        ASSERT_TRUE(PumpUntil(stored, kSlowWaitMs));
        cell("opening the window afterwards", open, words + "closed " + std::to_string(kClosedLines - 1));
        cell("Ctrl+Home read-back", [&] {
            DaxChatRoom* room = Room("bob@localhost");
            wxKeyEvent key(wxEVT_KEY_DOWN);
            key.m_keyCode = WXK_HOME;
            key.SetControlDown(true);
            key.SetEventObject(static_cast<wxRichTextCtrl*>(room->GetTranscriptCtrl()));
            room->GetTranscriptCtrl()->GetEventHandler()->ProcessEvent(key);
            return room;
        }, std::string());
        closeRoom();
        ASSERT_TRUE(PumpUntil([] { return glyphpad::PictureStore::Get().Pending() == 0; }));
        DaxFaceLoader::Release();
        glyphpad::PictureStore::Release();
        cell("first line after a restart", [&] {
            DaxChatRoom* room = open();
            PumpPending();
            send(row, words + "after a restart");
            return room;
        }, words + "after a restart");
        closeRoom();
    }
}
