// The chat's rich text under a display: faces and pictures written to and
// read from message XML, the plain rendering, and hostile message XML.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/richtext/richtextbuffer.h>

#include "DaxFaceLoader.h"
#include "DaxRichText.h"
#include "FaceSet.h"
#include "event_pump.h"
#include "picture_peer.h"
#include "wxKespRichTextAnimation.h"

using namespace talvix::test;

namespace {

// The fetch tests pass this one address both to LoadPic and to OnPicCome, so the answering peer is
// the one that was asked.
const wxString kBob = "bob@localhost/desk";
// Opens three elements and stops inside the paragraph; a test adds the paragraph's content and
// then kTail, which closes the same three in reverse order.
const wxString kHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><richtext version=\"1.0.0.0\" "
                       "xmlns=\"http://www.wxwidgets.org\"><paragraphlayout><paragraph>";
const wxString kTail = "</paragraph></paragraphlayout></richtext>";

// Writes two capital digits per byte, so "GIF" becomes 474946. The loop variable must be unsigned:
// where char is signed, a byte from 0x80 up would be widened to a negative int and print as eight
// digits. The letter case matters too, since the inline test looks for this exact string in the
// writer's XML.
wxString HexOf(const std::string& bytes) {
    wxString hex;
    for (unsigned char b : bytes) hex << wxString::Format("%02X", b);
    return hex;
}

// The pointers are borrowed from the text's own buffer, in the order ForEachAnimation visits them.
// The waits call this anew on each poll rather than holding a pointer while events run.
std::vector<wxKespRichTextAnimation*> Animations(DaxRichText& text) {
    std::vector<wxKespRichTextAnimation*> found;
    text.ForEachAnimation([&](wxKespRichTextAnimation& a) { found.push_back(&a); });
    return found;
}

// Gives each test a temporary folder, a frame to hold the texts, and the loader singleton set up
// to use that folder and to record messages instead of sending them. No network is involved: a
// test plays the peer by calling OnPicCome itself.
class RichText : public ::testing::Test {
protected:
    void SetUp() override {
        // An array and not a pointer to a literal, because mkdtemp writes the chosen name over the
        // X's in place.
        char folder[] = "/tmp/talvix-richtext-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        m_root = folder;
        // Named here but not created: a test that needs a picture in the cache beforehand makes
        // the folder itself.
        m_cache = m_root + "/ImageCache";
        DaxFaceLoader* loader = DaxFaceLoader::GetInstance();
        loader->SetCacheFolder(m_cache);
        // The lambda holds this fixture and records into m_sent, while the loader is a singleton
        // that does not end with the test by itself. TearDown therefore releases it before the
        // fixture's members go.
        loader->SetMessageSender([this](const wxString& to, const wxString& body) { return m_sent.Record(to, body); });
        loader->SetOnlineProbe([] { return true; });
        m_frame = new wxFrame(nullptr, wxID_ANY, "rich text", wxDefaultPosition, wxSize(400, 300));
        m_faces = std::make_unique<FaceSet>();
        // Stops here, naming the folder searched, when the face files are not found; otherwise the
        // path comparisons in the tests would fail with less telling messages.
        ASSERT_FALSE(m_faces->GetFacePath("smile.gif").empty()) << m_faces->GetFolder();
    }
    // The order matters. Destroying a frame is deferred by wxWidgets, so the pump lets it and its
    // child texts really go while the loader and the face set they were given still exist. The
    // loader is released next, and the folder it was pointed at is removed last. m_faces outlives
    // all this as a member.
    void TearDown() override {
        m_frame->Destroy();
        PumpPending();
        DaxFaceLoader::Release();
        wxFileName::Rmdir(m_root, wxPATH_RMDIR_RECURSIVE);
    }
    // The text is a child of m_frame, which deletes it, so callers may drop the pointer. Without
    // faces no face set is registered, and a face key in a message then ends in the failure
    // picture.
    DaxRichText* MakeText(bool withFaces = true) {
        auto* text = new DaxRichText(m_frame, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(380, 140));
        if (withFaces) text->RegisteFaceInfoHandler(m_faces.get());
        return text;
    }
    /// Files in the picture folder whose name starts with "daxface".
    std::vector<std::string> Leftovers() const {
        std::vector<std::string> temps;
        // Searching backwards from position 0 can match only at the very start, which makes this a
        // prefix test.
        for (const std::string& name : FolderEntries(m_cache))
            if (name.rfind("daxface", 0) == 0) temps.push_back(name);
        return temps;
    }
    // Writes into m_root and not into the cache, so a copy found in the cache was put there by the
    // code under test. The suffix is .gif whatever the bytes are.
    wxString PictureFile(const std::string& bytes) {
        const wxString path = m_root + "/" + Md5(bytes) + ".gif";
        WriteBytes(path, bytes);
        return path;
    }

    wxString m_root, m_cache;
    MessageRecorder m_sent;
    wxFrame* m_frame = nullptr;
    std::unique_ptr<FaceSet> m_faces;
};

// Bytes of a face that really decodes. Tests that expect a refusal can use them to make sure that
// the picture itself is not the reason.
std::string RealGif() {
    return ReadBytes(FaceSet().GetFacePath("wink.gif"));
}

}  // namespace

TEST_F(RichText, AFaceTravelsByItsKeyAndMd5AndShowsThroughTheFaceSet) {
    DaxRichText* writer = MakeText();
    writer->WriteText("hi ");
    ASSERT_TRUE(writer->InsertFace("smile.gif"));
    const wxString xml = writer->ToXML();
    const wxString md5 = Md5(ReadBytes(m_faces->GetFacePath("smile.gif")));
    EXPECT_NE(xml.Find("<animationKey>smile.gif</animationKey>"), wxNOT_FOUND) << xml;
    EXPECT_NE(xml.Find("<animationface><facekey>smile.gif</facekey><facemd5>" + md5 + "</facemd5></animationface>"),
              wxNOT_FOUND) << xml;
    // GetFolder is the local directory of the faces; finding it in the XML would mean a path of
    // this machine goes out with the message.
    EXPECT_EQ(xml.Find(m_faces->GetFolder()), wxNOT_FOUND) << "no local path leaves the client";
    EXPECT_EQ(xml.Find("<data>"), wxNOT_FOUND);

    DaxRichText* reader = MakeText();
    ASSERT_TRUE(reader->FromXML(xml, true));
    ASSERT_EQ(Animations(*reader).size(), 1u);
    // The file name is set as soon as FromXML returns, while decoding goes on in the background,
    // so the name is compared directly and loading is waited for.
    EXPECT_EQ(Animations(*reader)[0]->GetAnimationFile(), m_faces->GetFacePath("smile.gif"));
    // Decoded by the picture store's workers, shown when done.
    EXPECT_TRUE(PumpUntil([&] { return Animations(*reader)[0]->IsLoaded(); }));
    // No face set: the failure picture.
    DaxRichText* bare = MakeText(false);
    // The same XML also carries the face's MD5, but this picture is not in the test's cache and no
    // fetch is running for it, so neither way leads to a file.
    ASSERT_TRUE(bare->FromXML(xml, true));
    EXPECT_EQ(Animations(*bare)[0]->GetAnimationFile(), DaxFaceLoader::GetLoadFailedAniPath());
    EXPECT_TRUE(m_sent.Messages().empty());
}

TEST_F(RichText, TheInlineSwitchCarriesOnePictureAndIsUsedUp) {
    DaxRichText* writer = MakeText();
    const std::string gif = RealGif();
    ASSERT_FALSE(writer->InsertPicture(PictureFile(gif)).empty());
    ASSERT_TRUE(writer->InsertFace("sad.gif"));
    // Must come before ToXML, which uses the switch up: the first call writes the picture as data
    // and the second call, further down, writes none. The face inserted after the picture still
    // goes by its key.
    writer->ShowAnimation(true);
    const wxString xml = writer->ToXML();
    const int data = xml.Find("<data>" + HexOf(gif) + "</data>");
    ASSERT_NE(data, wxNOT_FOUND) << xml;
    // Cuts at the end of the first animation. The closing bracket in the sought tag keeps it from
    // matching the end of an animationface or animationKey element. The first part must hold data
    // and no key, the rest the face's key.
    const wxString first = xml.Mid(0, xml.find("</animation>"));
    EXPECT_EQ(first.Find("facemd5"), wxNOT_FOUND);
    EXPECT_EQ(first.Find("animationKey"), wxNOT_FOUND);
    const wxString second = xml.Mid(xml.find("</animation>"));
    EXPECT_NE(second.Find("<facekey>sad.gif</facekey>"), wxNOT_FOUND);
    EXPECT_EQ(writer->ToXML().Find("<data>"), wxNOT_FOUND) << "one message only";

    // The reader keeps the picture under its MD5 (on the picture writer's
    // thread, waited for), with no temporary file left.
    wxFileName::Rmdir(m_cache, wxPATH_RMDIR_RECURSIVE);
    // The cache folder was removed just before because InsertPicture had already put a copy there.
    // With that copy left in place, the file check below would pass even if the reader had kept
    // nothing.
    DaxRichText* reader = MakeText();
    ASSERT_TRUE(reader->FromXML(xml, true));
    ASSERT_EQ(Animations(*reader).size(), 2u);
    const wxString kept = m_cache + "/" + Md5(gif) + ".gif";
    EXPECT_EQ(Animations(*reader)[0]->GetAnimationFile(), kept);
    // The animation names its file before the writer thread has finished, so the bytes can be
    // compared only once IsKeeping turns false.
    EXPECT_TRUE(PumpUntil([&] { return !DaxFaceLoader::GetInstance()->IsKeeping(Md5(gif)); }));
    EXPECT_EQ(ReadBytes(kept), gif);
    EXPECT_TRUE(Leftovers().empty());
}

TEST_F(RichText, AnimationChildNamesAndTheirLetterCase) {
    const std::string gif = RealGif();
    const wxString md5 = Md5(gif);
    wxFileName::Mkdir(m_cache, 0700, wxPATH_MKDIR_FULL);
    // With this file in the cache, the table has three distinct outcomes: the face's path when the
    // key was read, the cached path when the MD5 or the data was read, and the failure picture
    // when neither led anywhere.
    WriteBytes(m_cache + "/" + md5 + ".gif", gif);
    const wxString face = m_faces->GetFacePath("smile.gif");
    const wxString cached = m_cache + "/" + md5 + ".gif";
    const wxString failed = DaxFaceLoader::GetLoadFailedAniPath();
    // The animation field is what goes inside a single animation element. Where a row gives both a
    // capitalised MD5 and a key, showing the face proves that the MD5 was passed over, since that
    // MD5 is in the cache and would have led to another file.
    struct Case {
        const char* what;
        wxString animation;
        wxString shows;
    } cases[] = {
        {"key in capitals", "<ANIMATIONKEY>smile.gif</ANIMATIONKEY>", face},
        {"face element in mixed case", "<AnimationFace><facemd5>" + md5 + "</facemd5></AnimationFace>", cached},
        {"md5 in capitals is not read",
         "<animationface><FACEMD5>" + md5 + "</FACEMD5></animationface><animationKey>smile.gif</animationKey>", face},
        {"facekey in capitals is not read", "<animationface><FACEKEY>smile.gif</FACEKEY></animationface>", failed},
        {"inline data in capitals", "<DATA>" + HexOf(gif) + "</DATA><AnimationType>" +
                                        wxString::Format("%d", int(wxBITMAP_TYPE_GIF)) + "</AnimationType>", cached},
        {"a later element replaces an earlier one",
         "<animationKey>nothing.gif</animationKey><animationKey>smile.gif</animationKey>", face},
        {"md5 only, neither cached nor fetched", "<animationface><facemd5>" + Md5("elsewhere") + "</facemd5></animationface>",
         failed},
    };
    for (const Case& c : cases) {
        DaxRichText* reader = MakeText();
        ASSERT_TRUE(reader->FromXML(kHead + "<animation>" + c.animation + "</animation>" + kTail, false)) << c.what;
        ASSERT_EQ(Animations(*reader).size(), 1u) << c.what;
        EXPECT_EQ(Animations(*reader)[0]->GetAnimationFile(), c.shows) << c.what;
    }
    EXPECT_TRUE(m_sent.Messages().empty()) << "reading a message never asks anyone";
}

TEST_F(RichText, PlainRenderingTextsAndFallback) {
    DaxRichText* text = MakeText();
    text->WriteText("see this");
    ASSERT_TRUE(text->InsertFace("wink.gif"));
    wxImage image(8, 8);
    text->WriteImage(image);
    // Each object is rendered as a bracketed word in its place and the paragraph ends in a
    // newline. The face counts as an animation and the written image as an image, hence one of
    // each.
    EXPECT_EQ(text->GetObjectsValue(), wxString::FromUTF8("see this[表情][图片]\n"));
    EXPECT_EQ(text->GetRichTextObjectNum("animation"), 1);
    EXPECT_EQ(text->GetRichTextObjectNum("image"), 1);

    // Words that are no XML: a new line, the words, a space.
    DaxRichText* fallback = MakeText();
    wxString output;
    EXPECT_FALSE(fallback->FromXML("just <words", true, &output));
    EXPECT_EQ(output, "just <words");
    EXPECT_EQ(fallback->GetValue(), "\njust <words ");
    // With false as the second argument the words stay out of the control, and the trailing space
    // is all that is written.
    DaxRichText* silent = MakeText();
    EXPECT_FALSE(silent->FromXML("just <words", false, &output));
    EXPECT_EQ(silent->GetValue(), " ");

    // Text and CDATA pieces make one plain-text object without indentation.
    DaxRichText* pieces = MakeText();
    // Three pieces make one string: the quotes around the first are dropped but keep its trailing
    // blank, the CDATA gives "two", and " three" brings its own leading blank. The left indent of
    // 300 must not survive, as checked at the end.
    ASSERT_TRUE(pieces->FromXML(kHead + "<text leftindent=\"300\">\"one \"<![CDATA[two]]> three</text>" + kTail, false));
    EXPECT_EQ(pieces->GetObjectsValue().BeforeFirst('\n'), "one two three ");
    auto* paragraph = dynamic_cast<wxRichTextParagraph*>(pieces->GetBuffer().GetChildren().GetFirst()->GetData());
    ASSERT_NE(paragraph, nullptr);
    auto* first = dynamic_cast<wxRichTextPlainText*>(paragraph->GetChildren().GetFirst()->GetData());
    ASSERT_NE(first, nullptr);
    // If the pieces had become separate objects, this first one would read just "one". Trim works
    // on a copy and takes off the trailing space.
    EXPECT_EQ(wxString(first->GetText()).Trim(), "one two three");
    EXPECT_EQ(first->GetAttributes().GetLeftIndent(), 0);
}

TEST_F(RichText, HostileMessageXmlShowsTheFailurePictureOrPlainText) {
    // A face folder of the test's own, since the FIFO and the link must lie inside a face folder
    // under plain names. Their keys hold no path, so the kind of file has to be what rules them
    // out. Opening a FIFO for reading normally blocks until a writer comes, which would hang the
    // test.
    const wxString faces = m_root + "/faces";
    wxFileName::Mkdir(faces, 0700, wxPATH_MKDIR_FULL);
    WriteBytes(faces + "/smile.gif", RealGif());
    ASSERT_EQ(mkfifo((faces + "/pipe.gif").fn_str(), 0600), 0);
    ASSERT_EQ(symlink("/etc/passwd", (faces + "/link.gif").fn_str()), 0);
    FaceSet local(faces);
    const std::string gif = RealGif();
    const wxString gifType = wxString::Format("<animationType>%d</animationType>", int(wxBITMAP_TYPE_GIF));
    wxString nine;
    nine.reserve(9 * 1024 * 1024 * 2 + 64);
    nine << "<data>";
    // 18,874,368 digits stand for 9,437,184 bytes. The count is even, so the refusal is about
    // size; the row with odd hex, by contrast, is parsed and shows the failure picture.
    nine << wxString('4', 9 * 1024 * 1024 * 2);
    nine << "</data>" << gifType;
    // The tags are balanced, so depth is the one thing wrong: 200 levels below the three that
    // kHead opens.
    wxString deep = kHead;
    for (int i = 0; i < 200; ++i) deep << "<b>";
    for (int i = 0; i < 200; ++i) deep << "</b>";
    deep << kTail;
    // Closing marks hidden where no tag is, then 35,000 real levels: far
    // past the limit, under the size cap, and deep enough to exhaust the
    // stack of a recursive walk over the document.
    auto hiddenClosers = [](const wxString& open, const wxString& close) {
        // A scan that counted the hidden marks would go 35,000 levels down and then 35,000 up, and
        // see almost no depth where the document really reaches 35,001. The whole string is about
        // 315,000 characters.
        wxString xml = "<richtext>" + open;
        for (int i = 0; i < 35000; ++i) xml << "</";
        xml << close;
        for (int i = 0; i < 35000; ++i) xml << "<b>";
        for (int i = 0; i < 35000; ++i) xml << "</b>";
        return xml + "</richtext>";
    };
    // Grows tenfold per entity: a is 10 characters, b 100, c 1,000, so the text would be 3,000.
    // That is small enough to expand without trouble, so the row tests the refusal and not the
    // cost.
    const wxString bomb = "<?xml version=\"1.0\"?><!DOCTYPE richtext [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b "
                          "\"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">]>"
                          "<richtext><paragraphlayout><paragraph><text>&c;&c;&c;</text></paragraph></paragraphlayout></richtext>";
    // A parsed message must hold one animation showing the failure picture. One that is not parsed
    // must hold no animation and hand its XML back unchanged through the output argument.
    struct Case {
        const char* what;
        wxString xml;
        bool parsed;  // else shown as plain text
    } cases[] = {
        {"absolute key", kHead + "<animation><animationKey>/etc/passwd</animationKey></animation>" + kTail, true},
        {"key with ..", kHead + "<animation><animationKey>../../../etc/passwd</animationKey></animation>" + kTail, true},
        {"device key", kHead + "<animation><animationKey>/dev/zero</animationKey></animation>" + kTail, true},
        {"FIFO face", kHead + "<animation><animationKey>pipe.gif</animationKey></animation>" + kTail, true},
        {"linked face", kHead + "<animation><animationKey>link.gif</animationKey></animation>" + kTail, true},
        {"9 MiB of data", kHead + "<animation>" + nine + "</animation>" + kTail, false},
        {"odd hex", kHead + "<animation><data>474</data>" + gifType + "</animation>" + kTail, true},
        {"no picture", kHead + "<animation><data>" + HexOf("hello there") + "</data>" + gifType + "</animation>" + kTail, true},
        {"unknown type", kHead + "<animation><data>" + HexOf(gif) + "</data><animationType>999</animationType></animation>" + kTail, true},
        {"deep nesting", deep, false},
        {"deep behind closers in CDATA", hiddenClosers("<![CDATA[", "]]>"), false},
        {"deep behind closers in a comment", hiddenClosers("<!--", "-->"), false},
        {"deep behind a closer in an attribute", hiddenClosers("<x a='", "'/>"), false},
        {"entity bomb", bomb, false},
        {"not UTF-8", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><richtext>" + wxString::From8BitData("\xff\xfe\xfd") + "</x>", false},
    };
    for (const Case& c : cases) {
        DaxRichText* reader = MakeText(false);
        // Registers the test's own folder in place of the usual faces. The set is a local
        // variable, so each reader is destroyed at the end of its round, before the set goes out
        // of scope.
        reader->RegisteFaceInfoHandler(&local);
        wxString output;
        EXPECT_EQ(reader->FromXML(c.xml, true, &output), c.parsed) << c.what;
        if (c.parsed) {
            ASSERT_EQ(Animations(*reader).size(), 1u) << c.what;
            EXPECT_EQ(Animations(*reader)[0]->GetAnimationFile(), DaxFaceLoader::GetLoadFailedAniPath()) << c.what;
        } else {
            EXPECT_TRUE(Animations(*reader).empty()) << c.what;
            EXPECT_EQ(output, c.xml) << c.what;
        }
        EXPECT_TRUE(Leftovers().empty()) << c.what;
        reader->Destroy();
    }
    // Only the inline pictures that were pictures could have reached the cache: none did.
    EXPECT_TRUE(FolderEntries(m_cache).empty());
    EXPECT_TRUE(m_sent.Messages().empty());
}

// Counterpart to the nesting rows above: here a count of opening marks would be high while the
// real depth stays at a few levels, so the messages must be accepted.
TEST_F(RichText, MarkupThatOpensNothingIsNoNesting) {
    wxString empties, opensInCdata;
    for (int i = 0; i < 70; ++i) empties << "<text/>";
    // Never closed, so it would not be well formed as markup. Inside CDATA it is plain text, and
    // the second row expects all 140 characters shown.
    for (int i = 0; i < 70; ++i) opensInCdata << "<i";
    struct Case {
        const char* what;
        wxString body;
        wxString shows;
    } cases[] = {
        {"seventy empty elements", "<text>a</text>" + empties, "a"},
        {"seventy opening marks in CDATA", "<text><![CDATA[" + opensInCdata + "]]></text>", opensInCdata},
        {"seventy opening marks in a comment, an attribute with '/>'",
         "<!--" + opensInCdata + "--><text a=\"x/>\">b</text>", "b"},
    };
    for (const Case& c : cases) {
        const wxString xml = kHead + c.body + kTail;
        // Asks the check by itself first, so a failure tells whether the check or the reading
        // refused the message.
        EXPECT_TRUE(DaxRichText::IsAcceptableMessage(xml)) << c.what;
        DaxRichText* reader = MakeText();
        ASSERT_TRUE(reader->FromXML(xml, false)) << c.what;
        // Cuts off the newline that ends the paragraph and trims the trailing space, leaving the
        // words to compare.
        EXPECT_EQ(reader->GetObjectsValue().BeforeFirst('\n').Trim(), c.shows) << c.what;
    }
}

TEST_F(RichText, PastedRichTextShowsOnlyFacesOfTheFaceFolder) {
    MakeText();  // registers the handler of copied and pasted rich text
    DaxRichText* writer = MakeText();
    ASSERT_TRUE(writer->InsertFace("smile.gif"));
    // Copying writes the face by its key, never the file's path.
    wxRichTextBufferDataObject copied(new wxRichTextBuffer(writer->GetBuffer()));
    const size_t size = copied.GetDataSize();
    std::string bytes(size, '\0');
    ASSERT_TRUE(copied.GetDataHere(bytes.data()));
    // Reading through c_str stops at the first null byte, so a terminator counted in the data size
    // does not become part of the XML.
    const wxString copiedXml = wxString::FromUTF8(bytes.c_str());
    EXPECT_NE(copiedXml.Find("<animationKey>smile.gif</animationKey>"), wxNOT_FOUND) << copiedXml;
    EXPECT_EQ(copiedXml.Find(m_faces->GetFolder()), wxNOT_FOUND);

    const wxString secret = m_root + "/secret.gif";
    // A picture that would decode if its path were followed, so an empty result in the rows below
    // can only come from refusing the path.
    WriteBytes(secret, RealGif());
    struct Case {
        const char* what;
        wxString key;
        // Empty where the key is refused: a pasted picture then names no file at all, whereas a
        // message read by FromXML shows the failure picture.
        wxString shows;
    } cases[] = {
        {"a face key", "smile.gif", m_faces->GetFacePath("smile.gif")},
        {"a local path", secret, ""},
        {"a path out of the face folder", "../../../../../../" + secret, ""},
        {"a device", "/dev/zero", ""},
    };
    for (const Case& c : cases) {
        const wxString xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><richtext version=\"1.0.0.0\" "
                             "xmlns=\"http://www.wxwidgets.org\"><paragraphlayout><paragraph><animation><animationKey>" +
                             c.key + "</animationKey><animationType>" +
                             wxString::Format("%d", int(wxBITMAP_TYPE_GIF)) +
                             "</animationType></animation></paragraph></paragraphlayout></richtext>";
        const wxScopedCharBuffer utf8 = xml.utf8_str();
        wxRichTextBufferDataObject pasted;
        ASSERT_TRUE(pasted.SetData(utf8.length(), utf8.data())) << c.what;
        // The caller owns the buffer it gets here and deletes it at the end of the round. The
        // animations collected below point into it and are used before that.
        wxRichTextBuffer* buffer = pasted.GetRichTextBuffer();
        ASSERT_NE(buffer, nullptr) << c.what;
        std::vector<wxKespRichTextAnimation*> found;
        for (auto p = buffer->GetChildren().GetFirst(); p; p = p->GetNext())
            if (auto* paragraph = dynamic_cast<wxRichTextParagraph*>(p->GetData()))
                for (auto o = paragraph->GetChildren().GetFirst(); o; o = o->GetNext())
                    if (auto* a = dynamic_cast<wxKespRichTextAnimation*>(o->GetData())) found.push_back(a);
        ASSERT_EQ(found.size(), 1u) << c.what;
        EXPECT_EQ(found[0]->GetAnimationFile(), c.shows) << c.what;
        // No events are pumped between pasting and this check, so a pasted face has to be loaded
        // already, unlike one read by FromXML.
        EXPECT_EQ(found[0]->IsLoaded(), !c.shows.empty()) << c.what;
        delete buffer;
    }
}

TEST_F(RichText, InsertedPicturesAreCopiedUnderTheirMd5) {
    DaxRichText* text = MakeText();
    const std::string gif = RealGif();
    const wxString md5 = text->InsertPicture(PictureFile(gif));
    EXPECT_EQ(md5, Md5(gif));
    // Read without a wait: the copy must be complete when InsertPicture returns.
    EXPECT_EQ(ReadBytes(m_cache + "/" + md5 + ".gif"), gif);
    EXPECT_EQ(text->GetPictureMd5s(), wxArrayString(1, &md5));
    WriteBytes(m_root + "/notes.gif", "plain words, no picture");
    // The name ends in .gif but the content is words, so the content has to decide. The device in
    // the next check never reaches an end, so reading it to the end would not return.
    EXPECT_TRUE(text->InsertPicture(m_root + "/notes.gif").empty());
    EXPECT_TRUE(text->InsertPicture("/dev/zero").empty());
    // The converting insertion writes an image object under a new name.
    wxImage png(12, 12);
    ASSERT_TRUE(png.SaveFile(m_root + "/square.png", wxBITMAP_TYPE_PNG));
    EXPECT_TRUE(text->TransImageToWrite(m_root + "/square.png", wxBITMAP_TYPE_PNG));
    // Still one image although a picture was inserted earlier: InsertPicture does not add to this
    // count, while the converting insertion does.
    EXPECT_EQ(text->GetRichTextObjectNum("image"), 1);
    EXPECT_FALSE(text->TransImageToWrite(m_root + "/notes.gif", wxBITMAP_TYPE_PNG));
}

TEST_F(RichText, OneRequestForTwoWaitersAndAClosedWindowIsLeftAlone) {
    const std::string gif = RealGif();
    const wxString md5 = Md5(gif);
    const wxString xml = kHead + "<animation><animationface><facemd5>" + md5 + "</facemd5></animationface>" +
                         wxString::Format("<animationType>%d</animationType>", int(wxBITMAP_TYPE_GIF)) +
                         "</animation>" + kTail;
    DaxRichText* kept = MakeText();
    DaxRichText* closed = MakeText();
    // As the chat window does: the fetch starts from the writer, then the text shows it.
    for (DaxRichText* text : {kept, closed}) {
        // Has to come before FromXML. An MD5 that is neither cached nor being fetched shows the
        // failure picture; with the fetch under way, the text shows the loading picture and waits.
        // The second round joins the fetch already running, which is why a single request is
        // expected.
        DaxFaceLoader::GetInstance()->LoadPic(nullptr, md5, kBob);
        ASSERT_TRUE(text->FromXML(xml, false));
        EXPECT_EQ(Animations(*text)[0]->GetAnimationFile(), DaxFaceLoader::GetLoadingAniPath());
    }
    ASSERT_EQ(m_sent.With("msgctrl:getpic ").size(), 1u);
    EXPECT_EQ(DaxFaceLoader::GetInstance()->IsHasPicLoading(closed), 1);
    closed->Destroy();
    PumpPending();
    // The window is gone by now and its old address serves only to ask the loader, which must have
    // dropped it from the waiters before the chunks arrive.
    EXPECT_EQ(DaxFaceLoader::GetInstance()->IsHasPicLoading(closed), 0);
    for (const wxString& chunk : ChunksOf(gif)) DaxFaceLoader::GetInstance()->OnPicCome(chunk, kBob);
    // Two steps for the remaining text: first the file name changes from the loading picture to
    // the cached file, then that file is decoded.
    ASSERT_TRUE(PumpUntil([&] { return Animations(*kept)[0]->GetAnimationFile() == m_cache + "/" + md5 + ".gif"; }));
    EXPECT_TRUE(PumpUntil([&] { return Animations(*kept)[0]->IsLoaded(); }));
    EXPECT_EQ(DaxFaceLoader::GetInstance()->IsHasPicLoading(kept), 0);
}

TEST_F(RichText, ANotAvailableAnswerShowsTheFailurePictureAtOnce) {
    const wxString md5 = Md5("gone");
    DaxRichText* text = MakeText();
    DaxFaceLoader::GetInstance()->LoadPic(nullptr, md5, kBob);
    ASSERT_TRUE(text->FromXML(kHead + "<animation><animationface><facemd5>" + md5 +
                              "</facemd5></animationface></animation>" + kTail, false));
    // An MD5 followed by 0 is the peer's answer that it does not have the picture. The text is
    // already waiting at this point, so the answer has to reach it and replace the loading
    // picture.
    DaxFaceLoader::GetInstance()->OnPicCome(md5 + " 0", kBob);
    EXPECT_TRUE(PumpUntil([&] { return Animations(*text)[0]->GetAnimationFile() == DaxFaceLoader::GetLoadFailedAniPath(); },
                          5000));
}
