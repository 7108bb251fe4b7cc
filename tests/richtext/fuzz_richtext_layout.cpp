// Feeds raw bytes to a chat window's rich text as a received message (or,
// by the first byte, as a plain line, to the whole-text view, or as what the
// user pastes into the input box), then lays
// the result out and draws it on a memory DC at a narrow and a wide width:
// the next shape that crashes wx's layout, or that costs it more than its
// per-input time limit (slow inputs fail as crashes do), is found here, not by
// a colleague. Needs an X display (scripts/fuzz runs it under its own Xvfb).
// A wx assertion is a finding too: it would stop the client's GUI.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/richtext/richtextbuffer.h>

#include "DaxFaceLoader.h"
#include "DaxRichText.h"
#include "FaceSet.h"
#include "WholeTextFrame.h"

namespace {

class FuzzApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

void AbortOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond, const wxString& msg) {
    std::fprintf(stderr, "wx assertion at %s:%d in %s: %s %s\n", static_cast<const char*>(file.utf8_str()), line,
                 static_cast<const char*>(func.utf8_str()), static_cast<const char*>(cond.utf8_str()),
                 static_cast<const char*>(msg.utf8_str()));
    std::abort();
}

/// The chat window's transcript control, hidden, with the built-in faces
/// and a picture folder of its own; lives as long as the process.
struct Transcript {
    Transcript() {
        char folder[] = "/tmp/talvix-fuzz-richtext-XXXXXX";
        if (!mkdtemp(folder)) std::abort();
        root = folder;
        cache = root + "/ImageCache";
        DaxFaceLoader* loader = DaxFaceLoader::GetInstance();
        loader->SetCacheFolder(cache);
        loader->SetMessageSender([](const wxString&, const wxString&) { return true; });
        loader->SetOnlineProbe([] { return false; });
        frame = new wxFrame(nullptr, wxID_ANY, "fuzz", wxDefaultPosition, wxSize(400, 300));
        text = new DaxRichText(frame, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(380, 280));
        text->RegisteFaceInfoHandler(&faces);
        input = new DaxRichText(frame, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(380, 70));
    }
    FaceSet faces;
    wxString root, cache;
    wxFrame* frame = nullptr;
    DaxRichText* text = nullptr;
    DaxRichText* input = nullptr;  // editable, as the chat's input box
};

Transcript* TheTranscript() {
    static Transcript* transcript = new Transcript;
    return transcript;
}

/// Lays `buffer` out within `width` pixels and draws all of it.
void LayOutAndDraw(wxRichTextBuffer& buffer, wxDC& dc, int width) {
    wxRichTextDrawingContext context(&buffer);
    const wxRect rect(0, 0, width, 2000);
    buffer.Invalidate(wxRICHTEXT_ALL);
    buffer.Layout(dc, context, rect, rect, wxRICHTEXT_FIXED_WIDTH | wxRICHTEXT_VARIABLE_HEIGHT);
    buffer.Draw(dc, context, buffer.GetOwnRange(), wxRichTextSelection(), rect, 0, 0);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    wxApp::SetInstance(new FuzzApp);
    if (!wxEntryStart(*argc, *argv)) {
        std::fprintf(stderr, "fuzz_richtext_layout: no display (run it under tests/support/run-with-display)\n");
        std::exit(1);
    }
    wxTheApp->CallOnInit();
    wxSetAssertHandler(&AbortOnAssert);
    wxLog::EnableLogging(false);
    TheTranscript();
    std::atexit([] { wxFileName::Rmdir(TheTranscript()->root, wxPATH_RMDIR_RECURSIVE); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    Transcript* transcript = TheTranscript();
    const uint8_t mode = data[0] % 5;
    const wxString input = wxString::FromUTF8(reinterpret_cast<const char*>(data + 1), size - 1);
    if (mode == 3) {
        // The view a cut line's link opens: its rows as they are drawn.
        wxBitmap bitmap(400, 300);
        wxMemoryDC dc(bitmap);
        WholeTextFrame* whole = WholeTextFrame::Open(transcript->frame, "fuzz", input);
        for (size_t row = 0; row < whole->GetRowCount() && row < 64; ++row)
            dc.DrawText(whole->GetRowText(row), 0, static_cast<int>(row % 20) * 14);
        dc.SelectObject(wxNullBitmap);
        delete whole;  // at once: a fuzzer runs no idle time that would free it
        return 0;
    }
    const bool pasted = mode == 4;
    DaxRichText& text = pasted ? *transcript->input : *transcript->text;
    text.Clear();
    if (pasted) {
        // Written raw, as a paste or an input method puts it in: the control's
        // own layout admits it first.
        text.WriteText(input);
        text.LayoutContent();
    } else if (mode == 2) {
        text.AppendPlain(input);
    } else {
        text.FromXML(input, true);
    }
    wxBitmap bitmap(400, 300);
    wxMemoryDC dc(bitmap);
    for (int width : {24, 380}) LayOutAndDraw(text.GetBuffer(), dc, width);
    dc.SelectObject(wxNullBitmap);
    // The size event each message posts, and the picture cache's calls.
    wxTheApp->ProcessPendingEvents();
    // Pictures the message carried inline stay in the folder; start afresh
    // now and then so a long run does not fill the disk.
    static unsigned runs = 0;
    if (++runs % 4096 == 0) {
        wxFileName::Rmdir(transcript->cache, wxPATH_RMDIR_RECURSIVE);
        wxFileName::Mkdir(transcript->cache, 0700, wxPATH_MKDIR_FULL);
    }
    return 0;
}
