// A second X client for the drag-and-drop tests: it puts bytes on the
// clipboard under a format name it is given, says "ready" on standard output
// and keeps offering them until its standard input closes.
//   dnd_offerer FORMAT HEXBYTES
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/timer.h>

namespace {

std::vector<unsigned char> FromHex(const std::string& hex) {
    std::vector<unsigned char> bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<unsigned char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

class Offerer : public wxApp {
public:
    bool OnInit() override {
        if (argc != 3) return false;
        const std::vector<unsigned char> bytes = FromHex(argv[2].ToStdString());
        auto* offered = new wxCustomDataObject(wxDataFormat(argv[1]));
        offered->SetData(bytes.size(), bytes.data());
        if (!wxTheClipboard->Open()) return false;
        wxTheClipboard->SetData(offered);  // the clipboard owns it
        wxTheClipboard->Close();
        std::printf("ready\n");
        std::fflush(stdout);
        fcntl(0, F_SETFL, fcntl(0, F_GETFL) | O_NONBLOCK);
        m_watch.Bind(wxEVT_TIMER, [](wxTimerEvent&) {
            char c;
            if (read(0, &c, 1) == 0) wxTheApp->ExitMainLoop();  // the test is done with us
        });
        m_watch.Start(50);
        return true;
    }

private:
    wxTimer m_watch;
};

}  // namespace

wxIMPLEMENT_APP(Offerer);
