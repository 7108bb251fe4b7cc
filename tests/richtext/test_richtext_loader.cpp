// The picture cache without a display: the wire format, fetching a picture
// from the one peer it was asked from, hostile chunks and requests, limits.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include <wx/filename.h>

#include "DaxFaceLoader.h"
#include "PicWire.h"
#include "PictureGuiBytes.h"
#include "PictureKind.h"
#include "event_pump.h"
#include "picture_peer.h"

using namespace talvix::test;

namespace {

const wxString kBob = "bob@localhost/desk";

class PictureCache : public ::testing::Test {
protected:
    void SetUp() override {
        char folder[] = "/tmp/talvix-piccache-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        m_root = folder;
        m_cache = m_root + "/ImageCache";
        Loader()->SetCacheFolder(m_cache);
        Loader()->SetMessageSender([this](const wxString& to, const wxString& body) { return m_sent.Record(to, body); });
        Loader()->SetOnlineProbe([this] { return m_online; });
    }
    void TearDown() override {
        DaxFaceLoader::Release();
        wxFileName::Rmdir(m_root, wxPATH_RMDIR_RECURSIVE);
    }
    static DaxFaceLoader* Loader() { return DaxFaceLoader::GetInstance(); }
    wxString CachePath(const wxString& name) const { return m_cache + "/" + name; }
    /// Feeds chunk texts from `sender` and waits until the fetch of `md5` ends.
    bool FeedUntilDone(const wxString& md5, const std::vector<wxString>& chunks, const wxString& sender = kBob) {
        for (const wxString& chunk : chunks) Loader()->OnPicCome(chunk, sender);
        return PumpUntil([&] { return !Loader()->IsFetching(md5); });
    }

    /// Feeds chunks as a network would: a batch at a time, each taken in
    /// before the next (the loader's queue is bounded), then waits for the end.
    bool FeedPaced(const wxString& md5, const std::vector<wxString>& chunks) {
        const size_t batch = 1024;
        for (size_t first = 0; first < chunks.size(); first += batch) {
            const size_t end = std::min(chunks.size(), first + batch);
            for (size_t i = first; i < end; ++i) Loader()->OnPicCome(chunks[i], kBob);
            const uint64_t expected = uint64_t(end - 1) * 512;
            if (!PumpUntil([&] { return !Loader()->IsFetching(md5) || Loader()->GetReceivedBytes(md5) > expected; }))
                return false;
        }
        return PumpUntil([&] { return !Loader()->IsFetching(md5); });
    }

    wxString m_root, m_cache;
    MessageRecorder m_sent;
    bool m_online = true;
};

}  // namespace

TEST(PictureWire, ChunkTextsThatAreRefused) {
    const wxString md5 = "0123456789abcdef0123456789ABCDEF";
    const wxString good = picwire::FormatPicData(md5, true, 0, "AB", 2).Mid(16);
    picwire::PicChunk chunk;
    ASSERT_EQ(picwire::ParsePicData(good, &chunk), picwire::ChunkKind::Data);
    EXPECT_EQ(chunk.md5, md5.Lower());
    EXPECT_EQ(chunk.bytes, "AB");
    EXPECT_TRUE(chunk.last);
    const wxString head = md5 + " 1 0 ";
    struct Case {
        const char* what;
        wxString text;
        picwire::ChunkKind kind;
    } cases[] = {
        {"not available", md5 + " 0", picwire::ChunkKind::NotAvailable},
        {"short id", md5.Mid(1) + " 1 0 0000000001 0000000000 41", picwire::ChunkKind::Foreign},
        {"no id", "hello", picwire::ChunkKind::Foreign},
        {"count over 512", head + "0000000513 0000000000 " + wxString('A', 1026), picwire::ChunkKind::Malformed},
        {"count 0", head + "0000000000 0000000000 ", picwire::ChunkKind::Malformed},
        {"bad hex", head + "0000000002 0000000000 41GZ", picwire::ChunkKind::Malformed},
        {"short text", head + "0000000004 0000000000 4142", picwire::ChunkKind::Malformed},
        {"header cut", head + "00000", picwire::ChunkKind::Malformed},
        {"last mark 2", md5 + " 1 2 0000000001 0000000000 41", picwire::ChunkKind::Malformed},
        {"data mark x", md5 + " x 0 0000000001 0000000000 41", picwire::ChunkKind::Malformed},
        {"signed count", head + "-000000001 0000000000 41", picwire::ChunkKind::Malformed},
        {"offset with blank", head + "0000000001 00000 0000 41", picwire::ChunkKind::Malformed},
    };
    for (const Case& c : cases) EXPECT_EQ(picwire::ParsePicData(c.text, &chunk), c.kind) << c.what;
    // Lower-case hex is read as well as upper case.
    ASSERT_EQ(picwire::ParsePicData(head + "0000000001 0000000000 ff", &chunk), picwire::ChunkKind::Data);
    EXPECT_EQ(chunk.bytes, "\xff");
}

TEST(PictureWire, RequestIdsThatAreRefused) {
    EXPECT_EQ(picwire::ParseGetPic("0123456789ABCDEF0123456789abcdef"), "0123456789abcdef0123456789abcdef");
    for (const char* bad : {"0123456789abcdef0123456789abcde", "0123456789abcdef0123456789abcdef0", "*", "../",
                            "../../../../etc/passwd", "0123456789abcdef0123456789abcdeg", ""})
        EXPECT_TRUE(picwire::ParseGetPic(bad).empty()) << bad;
}

TEST_F(PictureCache, AThousandBytePictureLeavesAsExactlyTwoChunks) {
    const std::string picture = MakeGif(1000, 1);
    const wxString md5 = Md5(picture);
    wxFileName::Mkdir(m_cache, 0700, wxPATH_MKDIR_FULL);
    WriteBytes(CachePath(md5 + ".gif"), picture);
    Loader()->NoteSentPicture(md5, "bob@localhost");
    Loader()->SendPic(md5, kBob);
    ASSERT_TRUE(PumpUntil([&] { return m_sent.Messages().size() == 2; }));
    const std::vector<SentMessage> sent = m_sent.Messages();
    EXPECT_EQ(sent[0].to, kBob);
    EXPECT_TRUE(sent[0].body.StartsWith("msgctrl:picdata " + md5 + " 1 0 0000000512 0000000000 ")) << sent[0].body;
    EXPECT_TRUE(sent[1].body.StartsWith("msgctrl:picdata " + md5 + " 1 1 0000000488 0000000512 ")) << sent[1].body;
    EXPECT_EQ(sent[0].body.length(), 75u + 1024u);
    EXPECT_EQ(sent[1].body.length(), 75u + 976u);
    // What goes out is what a receiver reads back.
    std::vector<wxString> texts;
    for (const SentMessage& m : sent) texts.push_back(m.body.Mid(16));
    EXPECT_EQ(texts, ChunksOf(picture));
}

TEST_F(PictureCache, RequestsThatGetNoPictureOrNoAnswer) {
    const std::string picture = MakeGif(700, 2);
    const wxString md5 = Md5(picture);
    wxFileName::Mkdir(m_cache, 0700, wxPATH_MKDIR_FULL);
    WriteBytes(CachePath(md5 + ".gif"), picture);
    Loader()->NoteSentPicture(md5, "team@conference.localhost");
    const std::string other = MakeGif(300, 3);
    WriteBytes(m_root + "/secret.gif", other);
    symlink((m_root + "/secret.gif").fn_str(), CachePath(Md5(other) + ".gif").fn_str());
    Loader()->NoteSentPicture(Md5(other), "bob@localhost");

    // Malformed ids get no answer at all; nothing is looked up for them.
    for (const char* bad : {"0123456789abcdef0123456789abcde", "0123456789abcdef0123456789abcdef0", "*", "../"})
        Loader()->SendPic(bad, kBob);
    Loader()->SendPic(md5, kBob);                              // never sent to bob
    Loader()->SendPic(Md5(other), kBob);                       // a link, not a regular file
    Loader()->SendPic(Md5("never"), kBob);                     // not cached at all
    Loader()->SendPic(md5, "team@conference.localhost/bob");   // sent to bob's group chat
    ASSERT_TRUE(PumpUntil([&] { return m_sent.Messages().size() == 5; }));
    const std::vector<SentMessage> sent = m_sent.Messages();
    EXPECT_EQ(sent[0].body, "msgctrl:picdata " + md5 + " 0");
    EXPECT_EQ(sent[1].body, "msgctrl:picdata " + Md5(other) + " 0");
    EXPECT_EQ(sent[2].body, "msgctrl:picdata " + Md5("never") + " 0");
    EXPECT_TRUE(sent[3].body.StartsWith("msgctrl:picdata " + md5 + " 1 0 0000000512")) << sent[3].body;
    EXPECT_EQ(sent[3].to, "team@conference.localhost/bob");
}

TEST_F(PictureCache, OneRequestPerPictureAndForeignChunksAreIgnored) {
    const std::string picture = MakeGif(1300, 4);
    const wxString md5 = Md5(picture);
    Loader()->LoadPic(nullptr, md5, kBob);
    Loader()->LoadPic(nullptr, md5.Upper(), kBob);
    ASSERT_EQ(m_sent.Messages().size(), 1u);
    EXPECT_EQ(m_sent.Messages()[0].to, kBob);
    EXPECT_EQ(m_sent.Messages()[0].body, "msgctrl:getpic " + md5);

    const std::vector<wxString> chunks = ChunksOf(picture);
    const std::string forged = MakeGif(1300, 5);
    // Mallory's chunks for the picture, and bob's for a picture nobody asked for, are dropped.
    for (const wxString& chunk : ChunksOf(forged)) Loader()->OnPicCome(md5 + chunk.Mid(32), "mallory@localhost/x");
    Loader()->OnPicCome(md5 + " 0", "bob@localhost/other");
    for (const wxString& chunk : ChunksOf(MakeGif(600, 6))) Loader()->OnPicCome(chunk, kBob);
    // A chunk that comes twice lands in place.
    ASSERT_TRUE(FeedUntilDone(md5, {chunks[0], chunks[1], chunks[0], chunks[1], chunks[2]}));
    EXPECT_EQ(ReadBytes(CachePath(md5 + ".gif")), picture);
    EXPECT_EQ(FolderEntries(m_cache), std::vector<std::string>{std::string(md5.ToAscii()) + ".gif"});
    EXPECT_EQ(Loader()->FindCachedPicture(md5), CachePath(md5 + ".gif"));
    // Cached now: showing it again asks nobody.
    Loader()->LoadPic(nullptr, md5, kBob);
    EXPECT_EQ(m_sent.Messages().size(), 1u);
}

TEST_F(PictureCache, HostileChunksFromTheAskedPeerEndTheFetchWithNothingLeft) {
    const std::string picture = MakeGif(1500, 7);
    const wxString md5 = Md5(picture);
    const std::vector<wxString> good = ChunksOf(picture);
    const wxString head = md5 + " 1 0 ";
    const std::string wrong = MakeGif(1500, 8);
    std::vector<wxString> wrongEnd = ChunksOf(wrong);
    for (wxString& chunk : wrongEnd) chunk = md5 + chunk.Mid(32);
    struct Case {
        const char* what;
        std::vector<wxString> chunks;
    } cases[] = {
        {"count over 512", {head + "0000000513 0000000000 " + wxString('4', 1026)}},
        {"bad hex", {good[0], head + "0000000002 0000000512 4X41"}},
        {"short text", {head + "0000000100 0000000000 4142"}},
        {"a hole", {good[0], good[2]}},
        {"beyond the cap", {head + "0000000001 0008388608 41"}},
        {"wrong MD5 at the end", wrongEnd},
        {"not available", {md5 + " 0"}},
    };
    for (const Case& c : cases) {
        Loader()->LoadPic(nullptr, md5, kBob);
        ASSERT_TRUE(Loader()->IsFetching(md5)) << c.what;
        EXPECT_TRUE(FeedUntilDone(md5, c.chunks)) << c.what;
        EXPECT_TRUE(FolderEntries(m_cache).empty()) << c.what << ": " << FolderEntries(m_cache).size();
    }
    // Nothing was written beside the cache either.
    EXPECT_EQ(FolderEntries(m_root), std::vector<std::string>{"ImageCache"});
}

TEST_F(PictureCache, APictureUpToTheCapArrivesAndOneByteMoreFails) {
    const size_t cap = 8 * 1024 * 1024;
    const std::string picture = MakeGif(cap, 9);
    const wxString md5 = Md5(picture);
    Loader()->LoadPic(nullptr, md5, kBob);
    ASSERT_TRUE(FeedPaced(md5, ChunksOf(picture)));
    EXPECT_EQ(ReadBytes(CachePath(md5 + ".gif")), picture);

    const std::string larger = MakeGif(cap + 1, 10);
    const wxString largerMd5 = Md5(larger);
    Loader()->LoadPic(nullptr, largerMd5, kBob);
    ASSERT_TRUE(FeedPaced(largerMd5, ChunksOf(larger)));
    EXPECT_FALSE(wxFileName::Exists(CachePath(largerMd5 + ".gif")));
    EXPECT_FALSE(wxFileName::Exists(CachePath(largerMd5 + ".part")));
}

// A small picture padded with megabytes (a 16 x 16 GIF and its comment) is
// kept as what it shows; up to 1 MiB a picture is kept as it came.
TEST_F(PictureCache, AFetchedPictureFarLargerThanItsPixelsIsKeptAsItShows) {
    const std::string padded = MakeDecodableGif(2 * 1024 * 1024, 11);
    const wxString md5 = Md5(padded);
    Loader()->LoadPic(nullptr, md5, kBob);
    ASSERT_TRUE(FeedPaced(md5, ChunksOf(padded)));
    EXPECT_EQ(FolderEntries(m_cache), std::vector<std::string>{std::string(md5.ToAscii()) + ".gif"});
    const std::string kept = ReadBytes(CachePath(md5 + ".gif"));
    EXPECT_LT(kept.size(), 16u * 1024);
    const glyphpad::PictureHeader header =
        glyphpad::ReadPictureHeader(reinterpret_cast<const unsigned char*>(kept.data()), kept.size());
    EXPECT_EQ(header.kind, glyphpad::PictureKind::Png);
    EXPECT_TRUE(glyphpad::MayDecode(header));
    // Found by the MD5 asked for; shown again, nobody is asked.
    EXPECT_EQ(Loader()->CachedPicture(md5), CachePath(md5 + ".gif"));
    Loader()->LoadPic(nullptr, md5, kBob);
    EXPECT_EQ(m_sent.With("msgctrl:getpic").size(), 1u);

    const std::string asItCame = MakeDecodableGif(1024 * 1024, 12);
    const wxString asItCameMd5 = Md5(asItCame);
    Loader()->LoadPic(nullptr, asItCameMd5, kBob);
    ASSERT_TRUE(FeedPaced(asItCameMd5, ChunksOf(asItCame)));
    EXPECT_EQ(ReadBytes(CachePath(asItCameMd5 + ".gif")), asItCame);
}

TEST_F(PictureCache, OfflineOrWithoutSenderNothingIsRequested) {
    m_online = false;
    Loader()->LoadPic(nullptr, Md5("a"), kBob);
    Loader()->LoadPic(nullptr, Md5("b"), wxEmptyString);
    EXPECT_FALSE(Loader()->IsFetching(Md5("a")));
    EXPECT_FALSE(Loader()->IsFetching(Md5("b")));
    // The server's pictures are awaited, never requested.
    Loader()->LoadPic(nullptr, Md5("c"), "Server");
    EXPECT_TRUE(Loader()->IsFetching(Md5("c")));
    EXPECT_TRUE(m_sent.Messages().empty());
}

// Each fetch writes up to a picture's bytes beside the cache: a colleague's
// messages of pictures by MD5 start at most a message's worth at once, and
// the failure picture shows for the rest; another sender is not held back.
TEST_F(PictureCache, FetchesUnderWayAreBoundedPerSender) {
    size_t fetching = 0;
    for (unsigned i = 0; i < 100; ++i) {
        const wxString md5 = Md5("picture " + std::to_string(i));
        Loader()->LoadPic(nullptr, md5, kBob);
        fetching += Loader()->IsFetching(md5);
    }
    EXPECT_EQ(fetching, 64u);
    EXPECT_EQ(m_sent.With("msgctrl:getpic").size(), 64u);
    Loader()->LoadPic(nullptr, Md5("carol's"), "carol@localhost/desk");
    EXPECT_TRUE(Loader()->IsFetching(Md5("carol's")));
}

TEST_F(PictureCache, SilenceEndsAFetchButChunksThatKeepComingDoNot) {
    Loader()->SetLimits(3, 4);
    const wxString silent = Md5("silent");
    const auto start = std::chrono::steady_clock::now();
    Loader()->LoadPic(nullptr, silent, kBob);
    Loader()->LoadPic(nullptr, Md5("server"), "Server");
    ASSERT_TRUE(PumpUntil([&] { return !Loader()->IsFetching(silent); }));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1900));
    ASSERT_TRUE(PumpUntil([&] { return !Loader()->IsFetching(Md5("server")); }));

    // Eight chunks 0.7 s apart: the whole transfer outlasts the limit.
    const std::string picture = MakeGif(8 * 512, 11);
    const wxString md5 = Md5(picture);
    Loader()->LoadPic(nullptr, md5, kBob);
    for (const wxString& chunk : ChunksOf(picture)) {
        ASSERT_TRUE(Loader()->IsFetching(md5));
        Loader()->OnPicCome(chunk, kBob);
        PumpUntil([] { return false; }, 700);  // the peer's pace
    }
    ASSERT_TRUE(PumpUntil([&] { return !Loader()->IsFetching(md5); }));
    EXPECT_EQ(ReadBytes(CachePath(md5 + ".gif")), picture);
}

TEST_F(PictureCache, InlinePicturesAreKeptOnTheWriterAndALineNamingOneMeanwhileWaitsForIt) {
    wxFileName::Mkdir(m_cache, 0700, wxPATH_MKDIR_FULL);
    // A burst of a few messages' pictures: the last is likely still waiting for the writer.
    std::vector<std::string> pictures;
    std::vector<wxString> md5s;  // hashed here, by the message's reader
    for (unsigned seed = 0; seed < 200; ++seed) {
        pictures.push_back(MakeDecodableGif(4096, 100 + seed));
        md5s.push_back(Md5(pictures.back()));
    }
    const std::vector<wxString> chunks = ChunksOf(pictures.back());  // as a peer will read them
    const glyphpad::PictureGuiBytes before = glyphpad::GuiPictureBytes();
    for (size_t i = 0; i < pictures.size(); ++i)
        EXPECT_EQ(Loader()->KeepInlinePicture(m_cache, md5s[i], pictures[i]), CachePath(md5s[i] + ".gif"));
    // Asked for meanwhile by a peer it went to: served whole, from the
    // writer's bytes or from its file, never "not available".
    const wxString last = md5s.back();
    Loader()->NoteSentPicture(last, "bob@localhost");
    Loader()->SendPic(last, kBob);
    const wxString notAvailable = picwire::FormatNotAvailable(last);
    auto served = [&] {
        std::vector<wxString> texts;
        for (const SentMessage& m : m_sent.With("msgctrl:picdata ")) texts.push_back(m.body.Mid(16));
        return texts;
    };
    ASSERT_TRUE(PumpUntil([&] {
        const std::vector<SentMessage> sent = m_sent.With("msgctrl:picdata ");
        return sent.size() >= chunks.size() ||
               std::any_of(sent.begin(), sent.end(), [&](const SentMessage& m) { return m.body == notAvailable; });
    }));
    EXPECT_EQ(served(), chunks);
    // Named by a line meanwhile: found kept or waited for, never asked of bob.
    Loader()->LoadPic(nullptr, last, kBob);
    ASSERT_TRUE(PumpUntil([&] { return !Loader()->IsFetching(last); }));
    EXPECT_TRUE(m_sent.With("msgctrl:getpic").empty());
    EXPECT_EQ(Loader()->CachedPicture(last), CachePath(last + ".gif"));
    for (size_t i = 0; i < pictures.size(); ++i)
        ASSERT_TRUE(PumpUntil([&] { return ReadBytes(CachePath(md5s[i] + ".gif")) == pictures[i]; }));
    const glyphpad::PictureGuiBytes after = glyphpad::GuiPictureBytes();
    EXPECT_EQ(after.read - before.read, 0u);
    EXPECT_EQ(after.hashed - before.hashed, 0u);

    // Kept again: the copy the cache holds stays as it is, not written anew.
    struct stat first {}, again {};
    ASSERT_EQ(stat(CachePath(last + ".gif").fn_str(), &first), 0);
    EXPECT_EQ(Loader()->KeepInlinePicture(m_cache, last, pictures.back()), CachePath(last + ".gif"));
    // The writer keeps them in turn: once a later one is there, that one was done.
    const std::string later = MakeDecodableGif(4096, 99);
    EXPECT_EQ(Loader()->KeepInlinePicture(m_cache, Md5(later), later), CachePath(Md5(later) + ".gif"));
    ASSERT_TRUE(PumpUntil([&] { return ReadBytes(CachePath(Md5(later) + ".gif")) == later; }));
    ASSERT_EQ(stat(CachePath(last + ".gif").fn_str(), &again), 0);
    EXPECT_EQ(again.st_ino, first.st_ino);
    // No MD5, no folder: nothing is kept.
    EXPECT_TRUE(Loader()->KeepInlinePicture(m_cache, "../x", pictures.back()).empty());
    EXPECT_TRUE(Loader()->KeepInlinePicture(wxString(), last, pictures.back()).empty());
}

TEST_F(PictureCache, TheCacheFolderIsPrivate) {
    const wxString folder = Loader()->GetCacheFolder();
    struct stat st {};
    ASSERT_EQ(stat(folder.fn_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

namespace {
std::string Le16(unsigned v) { return {char(v & 0xff), char(v >> 8)}; }
std::string Be16(unsigned v) { return {char(v >> 8), char(v & 0xff)}; }
std::string Le32(uint32_t v) { return Le16(v & 0xffff) + Le16(v >> 16); }

/// A GIF with a 16 x 16 screen and the frames given (width, height), each
/// after a graphic control extension, with one byte of image data.
std::string Gif(const std::vector<std::pair<unsigned, unsigned>>& frames) {
    std::string gif = "GIF89a" + Le16(16) + Le16(16) + std::string("\x80\0\0", 3) + std::string(6, '\0');
    for (const auto& frame : frames) {
        gif += std::string("\x21\xf9\x04\x00\x05\x00\x00\x00\x00", 9);
        gif += "\x2c" + Le16(0) + Le16(0) + Le16(frame.first) + Le16(frame.second) + std::string("\0\x02\x01\x44\0", 5);
    }
    return gif + "\x3b";
}
std::string Png(uint32_t w, uint32_t h) {
    return MakePngHeader(w, h);
}
/// The headers libjpeg reads before it decodes: a frame of one component and its scan.
std::string Jpeg(unsigned marker, unsigned w, unsigned h) {
    return std::string("\xff\xd8\xff\xe0", 4) + Be16(6) + "JFIF" + "\xff\xff" + char(marker) + Be16(11) + "\x08" +
           Be16(h) + Be16(w) + std::string("\x01\x01\x11\x00", 4) + std::string("\xff\xda\x00\x08\x01\x01\x00\x00\x3f\x00", 10);
}
std::string Bmp(int32_t w, int32_t h) {
    return "BM" + std::string(12, '\0') + Le32(40) + Le32(uint32_t(w)) + Le32(uint32_t(h)) + std::string(28, '\0');
}
std::string CoreBmp(unsigned w, unsigned h) { return "BM" + std::string(12, '\0') + Le32(12) + Le16(w) + Le16(h) + std::string(4, '\0'); }

struct HeaderCase {
    const char* what;
    std::string bytes;
    bool mayDecode;
    bool oversized;
    wxSize size;
};
}  // namespace

TEST(PictureHeader, SizesAreReadWithoutDecodingAndPixelBombsAreRefused) {
    const HeaderCase cases[] = {
        {"small GIF", Gif({{16, 16}}), true, false, wxSize(16, 16)},
        // An animation over the budget shows its first frame only.
        {"GIF frame larger than its screen", Gif({{16, 16}, {20000, 20000}}), true, false, wxSize(16, 16)},
        {"GIF frames too many pixels together", Gif(std::vector<std::pair<unsigned, unsigned>>(5, {4096, 4096})), true,
         false, wxSize(16, 16)},
        {"GIF whose first frame is over the budget", Gif({{20000, 20000}}), false, true, wxSize(16, 16)},
        {"GIF cut in its first frame", Gif({{16, 16}}).substr(0, 30), false, false, wxDefaultSize},
        {"GIF with a block no GIF has", Gif({{16, 16}}).insert(19, "\x99"), false, false, wxDefaultSize},
        {"PNG at the cap", Png(4096, 4096), true, false, wxSize(4096, 4096)},
        {"PNG bomb", Png(20000, 20000), false, true, wxSize(20000, 20000)},
        {"PNG one pixel too wide", Png(4097, 1), false, true, wxSize(4097, 1)},
        {"PNG without IHDR", Png(10, 10).replace(12, 4, "IDAT"), false, false, wxDefaultSize},
        {"PNG of 2^31 pixels wide", Png(0x80000000u, 1), false, false, wxDefaultSize},
        {"JPEG after fill bytes", Jpeg(0xc0, 640, 480), true, false, wxSize(640, 480)},
        {"progressive JPEG bomb", Jpeg(0xc2, 30000, 10), false, true, wxSize(30000, 10)},
        {"JPEG cut before its frame", Jpeg(0xc0, 640, 480).substr(0, 14), false, false, wxDefaultSize},
        {"BMP", Bmp(300, 200), true, false, wxSize(300, 200)},
        {"top-down BMP bomb", Bmp(20000, -20000), false, true, wxSize(20000, 20000)},
        {"BMP of negative width", Bmp(-5, 5), false, false, wxDefaultSize},
        {"core BMP", CoreBmp(100, 50), true, false, wxSize(100, 50)},
        {"not a picture", std::string("<svg width='20000'/>"), false, false, wxDefaultSize},
    };
    for (const HeaderCase& c : cases) {
        SCOPED_TRACE(c.what);
        const glyphpad::PictureHeader header =
            glyphpad::ReadPictureHeader(reinterpret_cast<const unsigned char*>(c.bytes.data()), c.bytes.size());
        EXPECT_EQ(glyphpad::MayDecode(header), c.mayDecode);
        EXPECT_EQ(glyphpad::IsOversized(header), c.oversized);
        EXPECT_EQ(header.size, c.size);
    }
}
