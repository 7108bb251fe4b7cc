// Proves that a skin resolves every id the client's windows ask for: each
// colour is valid, each picture loads, each window and panel description
// exists and each panel has the buttons and points asked of it.
//
// Usage: talvix-skinlint DATA_FOLDER IDS_FILE
// DATA_FOLDER holds "skins/"; IDS_FILE lists the ids (see scripts/skinlint-ids.txt).
#include <cstdio>

#include <wx/app.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/init.h>
#include <wx/textfile.h>
#include <wx/tokenzr.h>

#include "BitmapPanelRenderer.h"
#include "DaxSkinManager.h"
#include "DaxSkinResource.h"
#include "SkinWindowEngine.h"

namespace {

// "A-B" gives A..B; "A" gives A. False for text that is not a number or range.
bool ExpandIds(const wxString& token, std::vector<long>& ids) {
    long first = 0, last = 0;
    // Without a '-' the first part is the whole text and the second is empty, so "1001" gives one
    // id. "1001-" is read the same way.
    const wxString a = token.BeforeFirst('-'), b = token.AfterFirst('-');
    if (!a.ToLong(&first)) return false;
    last = first;
    if (!b.empty() && !b.ToLong(&last)) return false;
    // Refuses reversed ranges and limits the span, so a typing slip cannot fill the list: 1-1001
    // passes with 1001 ids, 1-1002 does not. `first` has no sign, as it is the text before the
    // first '-', so the subtraction cannot overflow.
    if (last < first || last - first > 1000) return false;
    for (long id = first; id <= last; ++id) ids.push_back(id);
    return true;
}

// A wxApp is needed because panels are checked through real windows. OnInit just lets wxEntry go
// on to OnRun, which does the work without starting an event loop; its result becomes the exit
// code.
class LintApp : public wxApp {
public:
    bool OnInit() override { return true; }
    int OnRun() override;
};

int LintApp::OnRun() {
    if (argc != 3) {
        std::fprintf(stderr, "usage: talvix-skinlint DATA_FOLDER IDS_FILE\n");
        return 2;
    }
    // Made absolute before the working directory changes, or a relative IDS_FILE would be looked
    // for inside DATA_FOLDER.
    const wxString idsPath = wxFileName(argv[2]).GetAbsolutePath();
    // The skin's folder is given relative to the data folder, so this must come before anything is
    // loaded.
    if (!wxSetWorkingDirectory(argv[1])) {
        std::fprintf(stderr, "skinlint: no folder %s\n", static_cast<const char*>(argv[1].utf8_str()));
        return 2;
    }
    int problems = 0;
    // Reports and counts a problem but does not stop, so that one run can list many faults.
    auto fail = [&problems](const wxString& text) {
        std::fprintf(stderr, "skinlint: %s\n", static_cast<const char*>(text.utf8_str()));
        ++problems;
    };

    DaxSkinManager* skins = DaxSkinManager::GetInstance();
    skins->Load("skins");
    SkinInfo* skin = skins->GetSkinInfo(skins->GetSelectedSkin());
    if (!skin) {
        fail("no usable skin in skins/");
        return 1;
    }
    // A failed load is counted and the run goes on; the lookups below then report the ids that
    // cannot be found.
    if (!DaxSkinResource::GetInstance()->LoadResource(skin->GetResourse())) fail("cannot load " + skin->GetResourse());
    wxArrayString errors;
    if (!SkinWindowEngine::Get()->LoadConfig(skin->GetSkinConfig(), &errors)) fail("cannot load " + skin->GetSkinConfig());
    // Each message collected while loading counts as a problem, even if LoadConfig itself
    // succeeded.
    for (const wxString& error : errors) fail(error);
    // The menu file is optional: an empty path is accepted, but a path that is given must exist.
    if (!skin->GetSkinMenuFile().empty() && !wxFileExists(skin->GetSkinMenuFile()))
        fail("menu file missing: " + skin->GetSkinMenuFile());

    wxTextFile ids;
    if (!ids.Open(idsPath)) {
        fail("cannot read " + idsPath);
        return 1;
    }
    DaxSkinResource* res = DaxSkinResource::GetInstance();
    int checked = 0;
    for (wxString line = ids.GetFirstLine(); !ids.Eof(); line = ids.GetNextLine()) {
        // Text after '#' is a remark. Blank lines are skipped next, so words[0] exists below.
        line = line.BeforeFirst('#').Strip(wxString::both);
        if (line.empty()) continue;
        wxArrayString words = wxStringTokenize(line, " \t", wxTOKEN_STRTOK);
        const wxString kind = words[0];
        if (kind == "panel") {
            if (words.size() < 2) {
                fail("panel line without a name: " + line);
                continue;
            }
            const wxString name = words[1];
            // Checked first so that a missing panel gives one message instead of one for each id.
            // The picture check below also relies on the panel being found.
            if (!SkinWindowEngine::Get()->FindPanel(name)) {
                fail("panel " + name + " missing");
                continue;
            }
            // Asked the way the windows ask: through a renderer on a panel.
            wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "skinlint");
            wxPanel* panel = new wxPanel(frame);
            BitmapPanelRenderer renderer;
            renderer.SetWindow(panel, name, 7);
            wxString mode;
            for (size_t i = 2; i < words.size(); ++i) {
                // The word applies to the ids after it until the other word appears, as in "panel
                // orgpanel buttons 1001-1006 points 2001 2002". Ids not under "buttons" are looked
                // up as points.
                if (words[i] == "buttons" || words[i] == "points") {
                    mode = words[i];
                    continue;
                }
                std::vector<long> list;
                if (!ExpandIds(words[i], list)) {
                    fail("bad id " + words[i]);
                    continue;
                }
                for (long id : list) {
                    // Counts ids after expansion, so 31000-31051 adds 52.
                    ++checked;
                    if (mode == "buttons") {
                        if (!renderer.GetSkinButton(id)) fail(wxString::Format("panel %s: button %ld missing", name, id));
                    } else if (!renderer.HasSkinPoint(id)) {
                        fail(wxString::Format("panel %s: point %ld missing", name, id));
                    }
                }
            }
            // Every picture the panel names must load.
            for (const auto& b : SkinWindowEngine::Get()->FindPanel(name)->buttons)
                for (const auto& look : b.looks)
                    if (!look.picture.empty() && !wxFileExists(look.picture))
                        fail(wxString::Format("panel %s: button %d: picture %s missing", name, b.id, look.picture));
            // A top-level window is only queued for deletion here, so its child panel still exists
            // when the local renderer is destroyed at the end of this pass.
            frame->Destroy();
            continue;
        }
        for (size_t i = 1; i < words.size(); ++i) {
            const wxString& id = words[i];
            ++checked;
            if (kind == "colour") {
                if (!res->GetColour(id).IsOk()) fail("colour " + id + " missing or invalid");
            } else if (kind == "bitmap") {
                if (!res->GetBitmap(id).IsOk()) fail("bitmap " + id + " missing or unreadable");
            } else if (kind == "icon") {
                if (!res->GetIcon(id).IsOk()) fail("icon " + id + " missing or unreadable");
            } else if (kind == "font") {
                if (!res->GetFont(id).IsOk()) fail("font " + id + " invalid");
            } else if (kind == "window") {
                if (!SkinWindowEngine::Get()->FindWindow(id)) fail("window " + id + " missing");
            } else {
                fail("unknown kind " + kind);
                // Leaves the word loop only: an unknown kind is reported once for its line, and
                // the next line is still read.
                break;
            }
        }
    }
    // Load errors and missing button pictures raise the problem count without adding to the ids
    // checked, so the second number can be the larger.
    std::printf("skinlint: %d ids checked, %d problems\n", checked, problems);
    return problems ? 1 : 0;
}

}  // namespace

// Registers LintApp as the class wxEntry creates, and leaves main to be written by hand below.
wxIMPLEMENT_APP_NO_MAIN(LintApp);

int main(int argc, char** argv) {
    return wxEntry(argc, argv);
}
