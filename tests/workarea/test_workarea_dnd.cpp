// Drag and drop over the real X clipboard: in-process payloads by name,
// refused foreign bytes, several kinds on one target, dropped files.
#include <gtest/gtest.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>

#include "DaxDndObject.h"
#include "DaxFileDropTarget.h"
#include "wxMutiDropTargetAdapter.h"

namespace {

/// Puts `source` on the X clipboard and reads it back into `target`.
bool RoundTrip(wxDataObject* source, wxDataObject& target) {
    if (!wxTheClipboard->Open()) return false;
    wxTheClipboard->SetData(source);  // the clipboard owns the source
    const bool got = wxTheClipboard->GetData(target);
    wxTheClipboard->Clear();
    wxTheClipboard->Close();
    return got;
}

TEST(WorkAreaDnd, PayloadsCrossTheClipboardOnlyUnderTheirOwnName) {
    int payload = 7;
    DaxDndObject received("org", nullptr);
    ASSERT_TRUE(RoundTrip(new DaxDndObject("org", &payload), received));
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
    std::vector<uint8_t> bytes(source.GetDataSize(format));
    ASSERT_TRUE(source.GetDataHere(format, bytes.data()));
    // A pointer value, as an older peer or another program would send.
    void* planted = &payload;
    EXPECT_FALSE(target.SetData(format, sizeof(planted), &planted));
    std::vector<uint8_t> forged = bytes;
    forged[0] ^= 0xFF;
    EXPECT_FALSE(target.SetData(format, forged.size(), forged.data()));
    EXPECT_EQ(target.GetDndData(), nullptr);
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
    DaxFileDropTarget target(&observer);
    wxArrayString files;
    files.Add("/tmp/one");
    files.Add("/tmp/two");
    EXPECT_TRUE(target.OnDropFiles(3, 4, files));
    EXPECT_EQ(observer.got, "3,4:/tmp/one|/tmp/two");
}

}  // namespace
