// Pictures in a colleague's message, built as an attacker would, through the
// import a received message takes (the chat's rich text, and the picture
// cache for pictures sent by MD5): what shows, the GUI thread's longest stall
// and the resident memory left behind.
#include <gtest/gtest.h>

#include "wait_limits.h"

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/richtext/richtextbuffer.h>

#include "DaxFaceLoader.h"
#include "DaxRichText.h"
#include "FaceSet.h"
#include "PictureKind.h"
#include "PictureScaler.h"
#include "PictureStore.h"
#include "event_pump.h"
#include "picture_peer.h"
#include "wxKespRichTextAnimation.h"
#include "wx_guards.h"

using namespace talvix::test;

namespace {

const wxString kHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><richtext version=\"1.0.0.0\" "
                       "xmlns=\"http://www.wxwidgets.org\"><paragraphlayout><paragraph>";
const wxString kTail = "</paragraph></paragraphlayout></richtext>";

// Far above what the pictures cost now, on a machine busy with other tests,
// and far below what they cost when decoded as their bytes asked (seconds
// per picture, hundreds of megabytes); the benchmark holds the real targets.
constexpr long kMaxStallMs = 1500L * talvix::test::kStallLimitScale;
constexpr long kMaxRiseKb = 96 * 1024;

wxString HexOf(const std::string& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (unsigned char b : bytes) {
        hex += digits[b >> 4];
        hex += digits[b & 15];
    }
    return wxString::FromAscii(hex.c_str());
}

std::vector<wxKespRichTextAnimation*> Animations(DaxRichText& text) {
    std::vector<wxKespRichTextAnimation*> found;
    text.ForEachAnimation([&](wxKespRichTextAnimation& a) { found.push_back(&a); });
    return found;
}

/// wx's own image objects left in the buffer (wx decodes those itself).
size_t WxImages(DaxRichText& text) {
    size_t images = 0;
    for (auto p = text.GetBuffer().GetChildren().GetFirst(); p; p = p->GetNext())
        if (auto* paragraph = dynamic_cast<wxRichTextParagraph*>(p->GetData()))
            for (auto o = paragraph->GetChildren().GetFirst(); o; o = o->GetNext())
                images += dynamic_cast<wxRichTextImage*>(o->GetData()) != nullptr;
    return images;
}

enum class Shows { Picture, Animation, FirstFrameOnly, Placeholder, SomeThenPlaceholders };

struct HostileCase {
    const char* what;
    std::function<std::vector<std::string>()> pictures;
    Shows shows;
    bool byMd5 = false;  // sent by MD5 and taken from the picture cache
};

template <typename Make>
std::vector<std::string> Copies(size_t count, Make make) {
    std::vector<std::string> pictures;
    for (size_t i = 0; i < count; ++i) pictures.push_back(make(static_cast<unsigned>(i)));
    return pictures;
}

class RichTextPictures : public ::testing::Test {
protected:
    void SetUp() override {
        char folder[] = "/tmp/talvix-richpictures-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        m_root = folder;
        m_cache = m_root + "/ImageCache";
        DaxFaceLoader* loader = DaxFaceLoader::GetInstance();
        loader->SetCacheFolder(m_cache);
        loader->SetMessageSender([](const wxString&, const wxString&) { return true; });
        loader->SetOnlineProbe([] { return true; });
        m_frame = new wxFrame(nullptr, wxID_ANY, "pictures", wxDefaultPosition, wxSize(600, 500));
        m_frame->Show();
    }
    void TearDown() override {
        m_frame->Destroy();
        PumpPending();
        glyphpad::PictureStore::Release();
        DaxFaceLoader::Release();
        wxFileName::Rmdir(m_root, wxPATH_RMDIR_RECURSIVE);
    }
    DaxRichText* MakeText() {
        auto* text = new DaxRichText(m_frame, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(580, 480));
        text->RegisteFaceInfoHandler(&m_faces);
        return text;
    }
    /// The message a colleague's client writes for `pictures`: inline, or by
    /// MD5 with the pictures already in the cache.
    wxString Message(const std::vector<std::string>& pictures, bool byMd5) {
        wxString xml = kHead + "<text>look</text>";
        for (const std::string& picture : pictures) {
            xml += "<animation>";
            if (byMd5) {
                const wxString md5 = Md5(picture);
                WriteBytes(DaxFaceLoader::GetInstance()->GetCacheFolder() + "/" + md5 + ".gif", picture);
                xml += "<animationface><facemd5>" + md5 + "</facemd5></animationface>";
            } else {
                xml += "<data>" + HexOf(picture) + "</data>";
            }
            xml += "<animationType>17</animationType></animation>";  // as the client writes any picture
        }
        return xml + kTail;
    }
    /// The message a colleague's client writes for `pictures` as wx's own
    /// image objects: each inline, with the type its bytes are.
    wxString ImageMessage(const std::vector<std::string>& pictures) {
        wxString xml = kHead + "<text>look</text>";
        for (const std::string& picture : pictures) {
            const auto kind = glyphpad::SniffPicture(reinterpret_cast<const unsigned char*>(picture.data()), picture.size());
            xml += wxString::Format("<image imagetype=\"%d\"><data>", int(glyphpad::BitmapTypeOf(kind)));
            xml += HexOf(picture) + "</data></image>";
        }
        return xml + kTail;
    }
    /// Shows `xml` as a received message from inside the event loop and
    /// pumps until every picture is decoded or refused.
    bool Receive(DaxRichText& text, const wxString& xml) {
        bool loaded = false;
        text.CallAfter([&] {
            loaded = text.FromXML(xml, false);
            text.Update();
        });
        const bool settled = PumpUntil([&] {
            if (!loaded) return false;
            const auto animations = Animations(text);
            return glyphpad::PictureStore::Get().Pending() == 0 &&
                   std::none_of(animations.begin(), animations.end(), [](auto* a) { return a->IsPending(); });
        });
        text.Update();
        return loaded && settled;
    }

    AssertGuard m_asserts;
    wxString m_root, m_cache;
    wxFrame* m_frame = nullptr;
    FaceSet m_faces;
};

}  // namespace

TEST_F(RichTextPictures, HostilePicturesCostTheirBudgetAtMostAndLeaveTheWindowAnswering) {
    const HostileCase cases[] = {
        {"JPEG whose stuffed bytes hide a 16000 x 16000 frame, 20 times",
         [] { return std::vector<std::string>(20, MakeLyingJpeg(16000, 16000)); }, Shows::Placeholder},
        {"GIFs of a 4096 x 4096 screen and 256 one-pixel frames",
         [] { return Copies(15, [](unsigned i) { return MakeGifFrames(4096, 4096, 256, 1, 1, i); }); },
         Shows::FirstFrameOnly},
        {"GIF of 540,000 one-pixel frames from the picture cache",
         [] { return std::vector<std::string>{MakeGifFrames(16, 16, 540000, 1, 1, 7)}; }, Shows::FirstFrameOnly,
         true},
        {"GIFs of 240 x 240 and 300 frames",
         [] { return Copies(15, [](unsigned i) { return MakeGifFrames(240, 240, 300, 240, 240, i); }); },
         Shows::FirstFrameOnly},
        {"55 PNGs of 4096 x 4096",
         [] { return Copies(55, [](unsigned i) { return MakeLargePngVariant(4096, 4096, i); }); },
         Shows::SomeThenPlaceholders},
        {"animated PNGs whose frames claim 4096 x 4096",
         [] { return Copies(2, [](unsigned i) { return MakeAnimatedPng(400, 4096, i); }); }, Shows::Picture},
        {"progressive JPEG", [] { return std::vector<std::string>{MakeJpeg(1000, 800, true)}; }, Shows::Picture},
        {"progressive JPEG claiming 4000 x 4000",
         [] { return std::vector<std::string>{WithJpegSize(MakeJpeg(64, 64, true), 4000, 4000)}; },
         Shows::Placeholder},
        {"baseline JPEG claiming 4096 x 4096",
         [] { return std::vector<std::string>{WithJpegSize(MakeJpeg(64, 64, false), 4096, 4096)}; }, Shows::Picture},
        {"BMP claiming 20000 x 20000", [] { return std::vector<std::string>{MakeBmpHeader(20000, 20000)}; },
         Shows::Placeholder},
        {"PNG claiming 20000 x 20000", [] { return std::vector<std::string>{MakePngHeader(20000, 20000)}; },
         Shows::Placeholder},
        {"GIF of 10 frames within the budget",
         [] { return std::vector<std::string>{MakeGifFrames(64, 64, 10, 64, 64, 3)}; }, Shows::Animation},
    };
    // The first message of a window lays out fonts and styles once: not the pictures' cost.
    ASSERT_TRUE(Receive(*MakeText(), Message({MakeGifFrames(8, 8, 1, 8, 8, 1)}, false)));
    for (const HostileCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::string> pictures = c.pictures();
        const wxString xml = Message(pictures, c.byMd5);
        ASSERT_TRUE(DaxRichText::IsAcceptableMessage(xml)) << xml.length() << " characters";
        DaxRichText* text = MakeText();
        const long before = ResidentKb();
        long stall = 0;
        {
            StallMeter meter;
            ASSERT_TRUE(Receive(*text, xml));
            stall = meter.LongestMs();
        }
        const long rise = ResidentKb() - before;
        std::printf("%s: stall %ld ms, resident +%ld KB\n", c.what, stall, rise);
        EXPECT_LT(stall, kMaxStallMs);
        EXPECT_LT(rise, kMaxRiseKb);
        const auto animations = Animations(*text);
        ASSERT_EQ(animations.size(), pictures.size());
        const auto loaded = std::count_if(animations.begin(), animations.end(), [](auto* a) { return a->IsLoaded(); });
        const auto refused = std::count_if(animations.begin(), animations.end(), [](auto* a) { return a->IsRefused(); });
        switch (c.shows) {
            case Shows::Picture:
                EXPECT_EQ(loaded, long(pictures.size()));
                for (auto* a : animations) EXPECT_EQ(a->GetFrameCount(), 1u);
                break;
            case Shows::Animation:
                EXPECT_EQ(loaded, long(pictures.size()));
                for (auto* a : animations) EXPECT_GT(a->GetFrameCount(), 1u);
                break;
            case Shows::FirstFrameOnly:
                EXPECT_EQ(loaded, long(pictures.size()));
                for (auto* a : animations) EXPECT_EQ(a->GetFrameCount(), 1u);
                break;
            case Shows::Placeholder:
                EXPECT_EQ(refused, long(pictures.size()));
                for (auto* a : animations) EXPECT_TRUE(a->GetPlaceholder().StartsWith("[picture not shown")) << a->GetPlaceholder();
                break;
            case Shows::SomeThenPlaceholders:
                EXPECT_GT(loaded, 0);
                EXPECT_GT(refused, 0);
                EXPECT_EQ(loaded + refused, long(pictures.size()));
                break;
        }
        text->Destroy();
        PumpPending();
    }
}

TEST_F(RichTextPictures, TheSamePictureIsDecodedOnceAndShared) {
    const std::string png = MakeLargePngVariant(1024, 1024, 1);
    DaxRichText* first = MakeText();
    ASSERT_TRUE(Receive(*first, Message(std::vector<std::string>(8, png), false)));
    DaxRichText* second = MakeText();
    ASSERT_TRUE(Receive(*second, Message({png}, false)));
    std::vector<wxKespRichTextAnimation*> all = Animations(*first);
    all.push_back(Animations(*second).at(0));
    ASSERT_TRUE(all[0]->IsLoaded());
    for (auto* a : all) EXPECT_EQ(a->GetPicture(), all[0]->GetPicture());
}

TEST_F(RichTextPictures, TheDecodedPicturesKeptStayWithinTheirBytes) {
    // Two pictures of 64 x 64 are 16 KB each to keep: room for one.
    glyphpad::PictureStore store(1, 20 * 1024);
    const auto alive = std::make_shared<int>(0);
    std::vector<std::string> keys;
    for (unsigned i = 0; i < 2; ++i) {
        const std::string png = MakeLargePngVariant(64, 64, i);
        keys.push_back(glyphpad::PictureKey(png));
        bool done = false;
        store.Decode(keys.back(), png, alive, [&](const glyphpad::DecodeOutcome& outcome) {
            EXPECT_TRUE(outcome.picture);
            done = true;
        });
        ASSERT_TRUE(PumpUntil([&] { return done; }));
    }
    EXPECT_FALSE(store.Find(keys[0])) << "the older picture, shown nowhere, is let go";
    EXPECT_TRUE(store.Find(keys[1]));
}

TEST_F(RichTextPictures, AWindowClosedWhileItsPicturesDecodeIsLeftAlone) {
    DaxRichText* text = MakeText();
    ASSERT_TRUE(text->FromXML(
        Message(Copies(20, [](unsigned i) { return MakeLargePngVariant(4096, 4096, 100 + i); }), false), false));
    text->Destroy();
    ASSERT_TRUE(PumpUntil([] { return glyphpad::PictureStore::Get().Pending() == 0; }));
    // And a store ended while it decodes joins its workers.
    DaxRichText* again = MakeText();
    ASSERT_TRUE(again->FromXML(
        Message(Copies(20, [](unsigned i) { return MakeLargePngVariant(4096, 4096, 200 + i); }), false), false));
    glyphpad::PictureStore::Release();
    PumpPending();
    for (auto* a : Animations(*again)) EXPECT_FALSE(a->IsLoaded() && a->GetFrameCount() == 0);
}

TEST_F(RichTextPictures, PastedPicturesGetTheCheckOfAMessage) {
    MakeText();  // registers the handler of copied and pasted rich text
    const wxString xml = kHead + "<text>pasted</text><image imagetype=\"17\"><data>" +
                         HexOf(MakeLyingJpeg(16000, 16000)) + "</data></image>" + kTail;
    const wxScopedCharBuffer utf8 = xml.utf8_str();
    wxRichTextBufferDataObject pasted;
    ASSERT_TRUE(pasted.SetData(utf8.length(), utf8.data()));
    std::unique_ptr<wxRichTextBuffer> buffer(pasted.GetRichTextBuffer());
    ASSERT_TRUE(buffer);
    bool image = false;
    for (auto p = buffer->GetChildren().GetFirst(); p; p = p->GetNext())
        if (auto* paragraph = dynamic_cast<wxRichTextParagraph*>(p->GetData()))
            for (auto o = paragraph->GetChildren().GetFirst(); o; o = o->GetNext())
                image |= dynamic_cast<wxRichTextImage*>(o->GetData()) != nullptr;
    EXPECT_FALSE(image);
    EXPECT_NE(buffer->GetText().Find("16000 x 16000"), wxNOT_FOUND) << buffer->GetText();
}

// wx's own image objects of a colleague's message take the path of the
// message's other pictures: our decoders on the workers, within the budgets,
// kept at the size shown. Before, wx decoded them whole on the GUI thread:
// the GIF crashed it, the bombs cost seconds there.
TEST_F(RichTextPictures, ImagesOfAMessageTakeThePicturePathOfItsAnimations) {
    enum class Expect { Shown, NotShown };
    const struct {
        const char* what;
        std::vector<std::string> pictures;
        Expect expect;
        wxSize size = wxDefaultSize;  // the size shown, when it is known
    } cases[] = {
        {"64 copies of an 81-byte GIF whose LZW data holds a code beyond the table",
         std::vector<std::string>(64, MakeBadCodeGif(1)), Expect::Shown, wxSize(16, 16)},
        {"8 x 8 PNG carrying 115 text chunks of 1 MB each", {MakeTextBombPng(115, 1 << 20)}, Expect::Shown,
         wxSize(8, 8)},
        {"progressive JPEG of 6,072 scans", {MakeManyScanJpeg(6072)}, Expect::NotShown},
        {"4 PNGs of 256 x 4096", Copies(4, [](unsigned i) { return MakeLargePngVariant(256, 4096, 300 + i); }),
         Expect::Shown, wxSize(15, 240)},
        {"a JPEG of 64 x 48", {MakeJpeg(64, 48, false)}, Expect::Shown, wxSize(64, 48)},
    };
    ASSERT_EQ(cases[0].pictures[0].size(), 81u);
    ASSERT_TRUE(Receive(*MakeText(), ImageMessage({MakeGifFrames(8, 8, 1, 8, 8, 1)})));
    // The import and a layout, all the GUI thread does before the workers
    // answer, in ms of its CPU time; the text once the workers are done.
    auto import = [&](DaxRichText* text, const wxString& xml, double* guiMs) {
        bool loaded = false;
        text->CallAfter([&] {
            const double start = ThreadCpuMs();
            loaded = text->FromXML(xml, false);
            text->Update();
            *guiMs = ThreadCpuMs() - start;
        });
        ASSERT_TRUE(PumpUntil([&] { return loaded; }));
        ASSERT_TRUE(PumpUntil([&] {
            const auto all = Animations(*text);
            return glyphpad::PictureStore::Get().Pending() == 0 &&
                   std::none_of(all.begin(), all.end(), [](auto* a) { return a->IsPending(); });
        }));
        text->Update();
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const wxString xml = ImageMessage(c.pictures);
        ASSERT_TRUE(DaxRichText::IsAcceptableMessage(xml));
        // What the process pays once, at its first message of a kind and
        // size, is not the message's: the allocator's first blocks of that
        // size are fresh pages from the system (most of the GUI thread's
        // time when this case ran alone), code is paged in. The same message
        // once before, its pictures then forgotten, so that the workers
        // decode them again.
        double firstMs = 0;
        DaxRichText* first = MakeText();
        ASSERT_NO_FATAL_FAILURE(import(first, xml, &firstMs));
        first->Destroy();
        PumpPending();
        glyphpad::PictureStore::Release();

        DaxRichText* text = MakeText();
        double guiMs = 0;
        ASSERT_NO_FATAL_FAILURE(import(text, xml, &guiMs));
        std::printf("%s: GUI thread %.1f ms (%.1f ms the first time)\n", c.what, guiMs, firstMs);
        EXPECT_LT(guiMs, 150.0 * talvix::test::kStallLimitScale) << "the GUI thread decoded or inflated";
        EXPECT_EQ(WxImages(*text), 0u);
        const auto animations = Animations(*text);
        ASSERT_EQ(animations.size(), c.pictures.size());
        for (auto* a : animations) {
            EXPECT_EQ(a->IsLoaded(), c.expect == Expect::Shown);
            if (a->IsLoaded() && c.size != wxDefaultSize) EXPECT_EQ(a->GetPicture()->Size(), c.size);
        }
        // Copies of one picture are decoded once and shared.
        if (c.pictures.size() > 1 && c.pictures[0] == c.pictures[1] && animations[0]->IsLoaded())
            for (auto* a : animations) EXPECT_EQ(a->GetPicture(), animations[0]->GetPicture());
        text->Destroy();
        PumpPending();
    }
}

// Resizing a window lays its pictures out again from the bitmaps kept; it
// never decodes them again (each resize decoded and scaled every one).
TEST_F(RichTextPictures, AResizeRedrawsFromTheKeptPicturesWithoutDecoding) {
    DaxRichText* text = MakeText();
    for (unsigned i = 0; i < 30; ++i)
        ASSERT_TRUE(Receive(*text, ImageMessage({MakeLargePngVariant(2048, 2048, 500 + i)})));
    std::vector<std::shared_ptr<const glyphpad::DecodedPicture>> shown;
    for (auto* a : Animations(*text)) shown.push_back(a->GetPicture());
    ASSERT_EQ(shown.size(), 30u);
    for (const auto& picture : shown) ASSERT_TRUE(picture);
    for (int width : {300, 580, 200, 560}) {
        const double start = ThreadCpuMs();
        text->SetSize(wxSize(width, 480));
        text->LayoutContent();
        text->Update();
        const double ms = ThreadCpuMs() - start;
        std::printf("resize to %d: GUI thread %.1f ms\n", width, ms);
        EXPECT_LT(ms, 500.0 * talvix::test::kStallLimitScale);
        EXPECT_EQ(glyphpad::PictureStore::Get().Pending(), 0u) << "a resize decoded again";
        const auto animations = Animations(*text);
        ASSERT_EQ(animations.size(), shown.size());
        for (size_t i = 0; i < shown.size(); ++i) EXPECT_EQ(animations[i]->GetPicture(), shown[i]);
    }
}

// Each window keeps its pictures within its own budget; all windows together
// keep theirs within one budget of the process, so that every colleague's
// window does not add another.
TEST_F(RichTextPictures, AllWindowsTogetherKeepTheirPicturesWithinOneBudget) {
    // 64 different pictures of 240 x 240 a message: 14 MB to keep, within a message's budget.
    unsigned seed = 1000;
    auto message = [&] {
        return ImageMessage(Copies(64, [&](unsigned) { return MakeLargePngVariant(240, 240, seed++); }));
    };
    std::vector<DaxRichText*> windows;
    std::vector<size_t> refused;
    for (int w = 0; w < 3; ++w) {
        windows.push_back(MakeText());
        for (int m = 0; m < 5; ++m) ASSERT_TRUE(Receive(*windows.back(), message()));
        const auto all = Animations(*windows.back());
        refused.push_back(std::count_if(all.begin(), all.end(), [](auto* a) { return a->IsRefused(); }));
        unsigned long long kept = 0;
        for (auto* a : all)
            if (a->IsLoaded()) kept += a->GetPicture()->Bytes();
        EXPECT_LE(kept, glyphpad::kMaxWindowKeptBytes);
        EXPECT_LE(glyphpad::PictureStore::Get().ShownBytes(), glyphpad::kMaxShownKeptBytes);
    }
    EXPECT_GT(refused[0], 0u) << "the window's own budget holds";
    EXPECT_LT(refused[0], 64u * 5);
    EXPECT_GT(refused[2], refused[0]) << "the third window meets the budget of all windows";
    // Pictures of a window closed are given back to the others.
    windows[0]->Destroy();
    PumpPending();
    DaxRichText* next = MakeText();
    ASSERT_TRUE(Receive(*next, message()));
    const auto all = Animations(*next);
    EXPECT_TRUE(std::all_of(all.begin(), all.end(), [](auto* a) { return a->IsLoaded(); }));
}

// The picture cache on disk keeps within its budget: the pictures used
// longest ago go first, the ones just shown stay.
TEST_F(RichTextPictures, ThePictureCacheKeepsWithinItsBudgetOldestFirst) {
    constexpr size_t kFiles = 40;
    DaxFaceLoader::GetInstance()->SetCacheBudget(64 * 1024, kFiles);
    DaxRichText* text = MakeText();
    // A message's pictures are kept on the picture writer's thread: the
    // folder is looked at once it has kept them.
    auto receiveKept = [&](const std::vector<std::string>& pictures) {
        return Receive(*text, ImageMessage(pictures)) && PumpUntil([&] {
                   return std::none_of(pictures.begin(), pictures.end(), [](const std::string& picture) {
                       return DaxFaceLoader::GetInstance()->IsKeeping(Md5(picture));
                   });
               });
    };
    const std::string first = MakeLargePngVariant(32, 32, 7000);
    ASSERT_TRUE(receiveKept({first}));
    for (unsigned m = 0; m < 20; ++m) {
        ASSERT_TRUE(receiveKept(Copies(8, [&](unsigned i) { return MakeLargePngVariant(32, 32, 7001 + m * 8 + i); })));
        // The first picture, sent again now and then, is in use: it stays.
        if (m % 4 == 3) ASSERT_TRUE(receiveKept({first}));
        const std::vector<std::string> files = FolderEntries(m_cache);
        EXPECT_LE(files.size(), kFiles);
    }
    uint64_t bytes = 0;
    for (const std::string& name : FolderEntries(m_cache)) bytes += ReadBytes(m_cache + "/" + name).size();
    EXPECT_LE(bytes, 64u * 1024);
    const std::vector<std::string> files = FolderEntries(m_cache);
    auto cached = [&](const std::string& picture) {
        const std::string md5(Md5(picture).mb_str());
        return std::any_of(files.begin(), files.end(), [&](const std::string& f) { return f.rfind(md5, 0) == 0; });
    };
    EXPECT_TRUE(cached(first));
    EXPECT_TRUE(cached(MakeLargePngVariant(32, 32, 7001 + 19 * 8 + 7))) << "the newest picture";
    EXPECT_FALSE(cached(MakeLargePngVariant(32, 32, 7001))) << "the oldest picture";
}
