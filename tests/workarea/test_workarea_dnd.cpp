// Drag and drop over the real X clipboard: in-process payloads by name,
// refused foreign bytes, several kinds on one target, dropped files.
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>

#include "DaxDndObject.h"
#include "DaxFileDropTarget.h"
#include "wait_limits.h"
#include "wxMutiDropTargetAdapter.h"

// POSIX leaves this declaration to the program. The spawned offerer gets the same environment, and
// with it the same X display.
extern char** environ;

namespace {

/// Another X client offering `bytes` on the clipboard under `format` for as
/// long as the object lives.
class ForeignOffer {
public:
    // Starts the offerer with its standard input and output on two pipes. Errors are not thrown:
    // m_pid stays 0, Ready() then answers false, and the test fails at its own assertion.
    ForeignOffer(const wxString& format, const std::vector<uint8_t>& bytes) {
        std::string hex;
        for (uint8_t b : bytes) {
            char two[3];
            // Two digits for each byte and the closing zero, which is why the buffer holds three
            // characters: 0x5a becomes "5a". The offerer reads the text back in pairs.
            std::snprintf(two, sizeof two, "%02x", b);
            hex += two;
        }
        int out[2], in[2];
        if (pipe(out) != 0 || pipe(in) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        // The child must not keep the writing end of its own input. If it did, it would never see
        // end of file, and the destructor would wait for it forever.
        posix_spawn_file_actions_addclose(&actions, in[1]);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        // posix_spawn wants writable char pointers, so the arguments are held in local strings
        // that live until the call returns.
        std::string program = DND_OFFERER, name = format.ToStdString();
        char* argv[] = {program.data(), name.data(), hex.data(), nullptr};
        if (posix_spawn(&m_pid, argv[0], &actions, nullptr, argv, environ) != 0) m_pid = 0;
        posix_spawn_file_actions_destroy(&actions);
        close(in[0]);
        // With the parent's copy of the writing end closed, an offerer that dies early gives end
        // of file in Ready() and does not use up the whole wait.
        close(out[1]);
        m_stdin = in[1];
        m_stdout = out[0];
    }
    // The input has to be closed before waitpid. The offerer checks its input every 50 ms and
    // leaves its main loop at end of file; waiting first would hang.
    ~ForeignOffer() {
        if (m_stdin >= 0) close(m_stdin);  // the offerer ends when its input closes
        if (m_stdout >= 0) close(m_stdout);
        if (m_pid > 0) waitpid(m_pid, nullptr, 0);
    }
    // A copy would close the same pipes and wait for the same child a second time.
    ForeignOffer(const ForeignOffer&) = delete;
    ForeignOffer& operator=(const ForeignOffer&) = delete;

    /// True once the offerer owns the clipboard.
    bool Ready() {
        if (m_pid <= 0) return false;
        pollfd p{m_stdout, POLLIN, 0};
        // Reads byte by byte up to the newline. The limit applies to each byte and not to the
        // line; a time-out or end of file leaves the line incomplete, and the comparison fails.
        std::string line;
        char c;
        while (line.find('\n') == std::string::npos && poll(&p, 1, talvix::test::kSlowWaitMs) == 1 &&
               read(m_stdout, &c, 1) == 1)
            line += c;
        return line == "ready\n";
    }

private:
    pid_t m_pid = 0;
    int m_stdin = -1;
    int m_stdout = -1;
};

/// Puts `source` on the X clipboard and reads it back into `target`.
bool RoundTrip(wxDataObject* source, wxDataObject& target) {
    if (!wxTheClipboard->Open()) return false;
    wxTheClipboard->SetData(source);  // the clipboard owns the source
    const bool got = wxTheClipboard->GetData(target);
    // Drops the source while the clipboard is still open, so the next round trip cannot find it.
    // The target already has its answer.
    wxTheClipboard->Clear();
    wxTheClipboard->Close();
    return got;
}

TEST(WorkAreaDnd, PayloadsCrossTheClipboardOnlyUnderTheirOwnName) {
    int payload = 7;
    DaxDndObject received("org", nullptr);
    ASSERT_TRUE(RoundTrip(new DaxDndObject("org", &payload), received));
    // Compares addresses, not values: the receiver must get the very object that was offered.
    EXPECT_EQ(received.GetDndData(), &payload);

    DaxDndObject other("group", nullptr);
    EXPECT_FALSE(RoundTrip(new DaxDndObject("org", &payload), other));
    EXPECT_EQ(other.GetDndData(), nullptr);
    EXPECT_TRUE(DaxDndObject::GetDndFormat("org").EndsWith("-org"));
}

TEST(WorkAreaDnd, BytesThatNoWindowOfThisClientOfferedAreRefused) {
    int payload = 1;
    DaxDndObject source("org", &payload);
    DaxDndObject target("org", nullptr);
    const wxDataFormat format = source.GetFormat();
    // Takes the bytes the source would give the clipboard and feeds them to SetData directly, so
    // each refusal below comes from the target itself.
    std::vector<uint8_t> bytes(source.GetDataSize(format));
    ASSERT_TRUE(source.GetDataHere(format, bytes.data()));
    // A pointer value, as an older peer or another program would send.
    void* planted = &payload;
    EXPECT_FALSE(target.SetData(format, sizeof(planted), &planted));
    std::vector<uint8_t> forged = bytes;
    // Flipping all bits of one byte surely changes it while the length stays right, so the refusal
    // cannot be due to the size.
    forged[0] ^= 0xFF;
    EXPECT_FALSE(target.SetData(format, forged.size(), forged.data()));
    EXPECT_EQ(target.GetDndData(), nullptr);
    // The untouched bytes are accepted by the same target, which shows that the refusals above
    // came from the content.
    EXPECT_TRUE(target.SetData(format, bytes.size(), bytes.data()));
    EXPECT_EQ(target.GetDndData(), &payload);
}

TEST(WorkAreaDnd, AdapterServesEachRegisteredKindAndRefusesUnknownFormats) {
    wxMutiDropObjectAdapter adapter;
    auto* text = new wxTextDataObject;
    auto* files = new wxFileDataObject;
    adapter.RegisterObject(text);
    adapter.RegisterObject(files);
    EXPECT_EQ(adapter.GetFormatCount(), text->GetFormatCount() + files->GetFormatCount());
    EXPECT_EQ(adapter.GetPreferredFormat().GetType(), wxDF_INVALID);

    wxFileDataObject dropped;
    dropped.AddFile("/tmp/a file.txt");
    const size_t size = dropped.GetDataSize(wxDF_FILENAME);
    std::vector<char> bytes(size);
    ASSERT_TRUE(dropped.GetDataHere(wxDF_FILENAME, bytes.data()));
    ASSERT_TRUE(adapter.SetData(wxDF_FILENAME, size, bytes.data()));
    // GetDataObject names the object that took the last data. After the unknown format below it
    // must be null, or a receiver would handle the previous drop again.
    EXPECT_EQ(adapter.GetDataObject(), files);
    ASSERT_EQ(files->GetFilenames().size(), 1u);
    EXPECT_EQ(files->GetFilenames()[0], "/tmp/a file.txt");

    EXPECT_FALSE(adapter.SetData(wxDataFormat("talvix-unknown"), 1, "x"));
    EXPECT_EQ(adapter.GetDataObject(), nullptr);
    EXPECT_EQ(adapter.GetDataSize(wxDataFormat("talvix-unknown")), 0u);

    wxMutiDropTargetAdapter target;
    EXPECT_FALSE(target.AppendObject(nullptr));
    EXPECT_TRUE(target.AppendObject(new wxTextDataObject));
}

TEST(WorkAreaDnd, DroppedFilesReachTheObserver) {
    struct Observer : DaxFileDropTargetObserver {
        bool OnFilesDropped(int x, int y, const wxArrayString& files) override {
            got = wxString::Format("%d,%d:", x, y) + wxJoin(files, '|');
            return true;
        }
        wxString got;
    } observer;
    // The target gets a pointer to the observer, which is declared first and therefore outlives
    // it.
    DaxFileDropTarget target(&observer);
    wxArrayString files;
    files.Add("/tmp/one");
    files.Add("/tmp/two");
    EXPECT_TRUE(target.OnDropFiles(3, 4, files));
    EXPECT_EQ(observer.got, "3,4:/tmp/one|/tmp/two");
}

}  // namespace

TEST(WorkAreaDnd, BytesAnotherProgramOffersInOurFormatReachNoReceiver) {
    int payload = 3;
    void* pointer = &payload;
    // Holds the address of a payload that really exists in this process, so a receiver that simply
    // used the bytes as a pointer would appear to work.
    std::vector<uint8_t> asPointer(sizeof pointer);
    std::memcpy(asPointer.data(), &pointer, sizeof pointer);
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"a token this client never made", std::vector<uint8_t>(DaxDndObject::Token().size(), 0x5a)},
        {"a pointer into this client", asPointer},
    };
    DaxDndObject mine("org", &payload);  // a live offer of our own: its token is not guessed
    const wxString format = DaxDndObject::GetDndFormat("org");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Lives for one round of the loop, so each offerer has ended before the next one takes the
        // clipboard.
        ForeignOffer offer(format, c.bytes);
        ASSERT_TRUE(offer.Ready());
        ASSERT_TRUE(wxTheClipboard->Open());
        // The bytes do arrive under our format name...
        EXPECT_TRUE(wxTheClipboard->IsSupported(wxDataFormat(format)));
        // The braces matter: with round brackets this line would declare a function.
        wxCustomDataObject raw{wxDataFormat(format)};
        ASSERT_TRUE(wxTheClipboard->GetData(raw));
        // Must hold before the comparison below, which reads as many bytes as the case has.
        ASSERT_EQ(raw.GetSize(), c.bytes.size());
        EXPECT_EQ(std::memcmp(raw.GetData(), c.bytes.data(), c.bytes.size()), 0);
        // ...and name no payload.
        DaxDndObject received("org", nullptr);
        // The return value is left open on purpose; what counts is that no payload comes out.
        wxTheClipboard->GetData(received);
        wxTheClipboard->Close();
        EXPECT_EQ(received.GetDndData(), nullptr);
    }
}
