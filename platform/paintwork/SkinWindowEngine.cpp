/*
 * Loads skin descriptions and applies them to wx windows on GTK. LoadConfig fills m_config; Attach
 * looks a window description up there by name, then either colours a status bar or gives a
 * top-level window a GTK header bar. The header bar's look comes from CSS that InstallStyle adds
 * to the screen, tied to the window by a class made from the description's name. m_attached
 * remembers skinned windows until Detach or their destruction, and m_styled remembers which names
 * have had their CSS installed. Descriptions must be in place before Attach can succeed.
 */
#include "SkinWindowEngine.h"

#include <gtk/gtk.h>

#include <wx/log.h>
#include <wx/statusbr.h>
#include <wx/toplevel.h>

#include "wxXml2.h"

using namespace talvix::paint;

namespace {
// The CSS class that ties a window and its caption to one window description.
wxString StyleClass(const wxString& name) {
    // Characters other than ASCII letters, digits and '-' become '_', because a space or dot would
    // break the CSS selectors built from this name: "Main Window" gives "talvix-skin-Main_Window".
    wxString cls = "talvix-skin-";
    for (wxUniChar c : name) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
        cls += plain ? c : wxUniChar('_');
    }
    return cls;
}

wxString Css(const wxColour& colour, const char* fallback) {
    return colour.IsOk() ? colour.GetAsString(wxC2S_HTML_SYNTAX) : wxString(fallback);
}
}  // namespace

SkinWindowEngine* SkinWindowEngine::Get() {
    static SkinWindowEngine engine;
    return &engine;
}

// Parses into a local SkinConfig and assigns it only after both steps succeed, so a failed load
// leaves the previous descriptions in use. Bad items inside a valid root do not fail the load;
// they only add to `errors`.
bool SkinWindowEngine::LoadConfig(const wxString& path, wxArrayString* errors) {
    wxXml2Document doc;
    wxString error;
    if (!doc.Load(path, &error)) {
        if (errors) errors->Add(path + ": " + error);
        return false;
    }
    SkinConfig config;
    if (!ParseSkinConfig(doc.GetRoot(), config, errors)) {
        if (errors) errors->Add(path + ": the root element is not \"skinconfig\"");
        return false;
    }
    m_config = config;
    // Forgets which names have CSS, so the next Attach to a name builds its rules from the new
    // description.
    m_styled.clear();
    return true;
}

// The result points into m_config, so don't keep it across LoadConfig or SetConfig. The same holds
// for FindWindow.
const PanelDesc* SkinWindowEngine::FindPanel(const wxString& name) const {
    auto it = m_config.panels.find(name);
    return it == m_config.panels.end() ? nullptr : &it->second;
}

const WindowDesc* SkinWindowEngine::FindWindow(const wxString& name) const {
    auto it = m_config.windows.find(name);
    return it == m_config.windows.end() ? nullptr : &it->second;
}

bool SkinWindowEngine::Attach(wxWindow* window, const wxString& name, int mode, int flags) {
    if (!window) return false;
    const WindowDesc* desc = FindWindow(name);
    if (!desc) return false;
    // Only kStatusBar is special here. Any other mode needs a top-level window, and the window is
    // remembered only once the skin has been applied.
    if (mode == kStatusBar) {
        auto* statusBar = dynamic_cast<wxStatusBar*>(window);
        if (!statusBar) return false;
        // A colour the description leaves unset keeps the status bar's current one.
        if (desc->statusBackground.IsOk()) statusBar->SetBackgroundColour(desc->statusBackground);
        if (desc->statusText.IsOk()) statusBar->SetForegroundColour(desc->statusText);
        statusBar->Refresh();
        Remember(window, name);
        return true;
    }
    if (!AttachTopLevel(window, *desc, mode)) return false;
    Remember(window, name);
    return true;
}

// Records the description name under the window's address. The handler is bound only when the
// window is not in the map yet, so attaching again just replaces the name.
void SkinWindowEngine::Remember(wxWindow* window, const wxString& name) {
    if (!m_attached.count(window)) {
        // A window destroyed without Detach is forgotten all the same.
        window->Bind(wxEVT_DESTROY, [this, window](wxWindowDestroyEvent& event) {
            // Destroy events propagate up from child windows, so without this test the end of any
            // child control would drop its parent. Erasing also keeps a new window at the same
            // address from passing as attached.
            if (event.GetEventObject() == window) m_attached.erase(window);
            event.Skip();
        });
    }
    m_attached[window] = name;
}

void SkinWindowEngine::Detach(wxWindow* window) {
    m_attached.erase(window);
}

// Builds the CSS for one description and adds it for the whole screen, once per name until
// LoadConfig clears m_styled. Windows sharing a description share these rules through their class.
void SkinWindowEngine::InstallStyle(const WindowDesc& desc) {
    if (m_styled[desc.name]) return;
    GdkScreen* screen = gdk_screen_get_default();
    // With no default screen the m_styled entry stays false, so a later call tries again.
    if (!screen) return;
    const wxString cls = StyleClass(desc.name);
    const wxString top = Css(desc.caption, "#2f6fde");
    // An unset bottom colour or border falls back to the top colour. With only the caption set to
    // #102030, the gradient runs from #102030 to #102030, a flat fill, and the border matches it.
    const wxString bottom = Css(desc.captionBottom, top.c_str());
    const wxString title = Css(desc.titleColour, "#ffffff");
    const wxString border = Css(desc.border, top.c_str());
    wxString css;
    css << "headerbar." << cls << ", headerbar." << cls << ":backdrop {"
        << " background-image: linear-gradient(to bottom, " << top << ", " << bottom << ");"
        << " background-color: " << top << "; color: " << title << ";"
        << " min-height: " << desc.captionHeight << "px; padding: 0 4px 0 10px; margin: 0;"
        << " border: none; box-shadow: none; border-radius: 0; }\n"
        << "headerbar." << cls << " .title { color: " << title << "; font-weight: bold; }\n"
        << "headerbar." << cls << ":backdrop .title { color: " << title << "; opacity: 0.85; }\n"
        << "headerbar." << cls << " button.titlebutton { color: " << title << "; background: none;"
        << " border: none; box-shadow: none; text-shadow: none; -gtk-icon-shadow: none;"
        << " min-width: 28px; min-height: 24px; padding: 0; margin: 0; border-radius: 3px; }\n"
        << "headerbar." << cls << " button.titlebutton:hover { background-color: rgba(255,255,255,0.22); }\n"
        << "headerbar." << cls << " button.titlebutton:active { background-color: rgba(0,0,0,0.18); }\n"
        << "headerbar." << cls << " button.titlebutton.close:hover { background-color: #e04343; }\n"
        << "window." << cls << " decoration, window." << cls << ":backdrop decoration {"
        // No shadow and no margin: without a compositor GTK paints the band it
        // keeps for them, so the window would sit in a bigger grey frame.
        << " border-radius: 0; border: 1px solid " << border << "; box-shadow: none; margin: 0; padding: 0; }\n";
    GtkCssProvider* provider = gtk_css_provider_new();
    const wxScopedCharBuffer utf8 = css.utf8_str();
    if (gtk_css_provider_load_from_data(provider, utf8.data(), -1, nullptr)) {
        gtk_style_context_add_provider_for_screen(screen, GTK_STYLE_PROVIDER(provider),
                                                  GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    }
    g_object_unref(provider);  // the screen keeps its own reference
    m_styled[desc.name] = true;
}

// Works on the client size at the moment of the call, so call it after the window has its final
// size. Resizable windows and those without a GTK window are left alone. The size request sets a
// minimum on the content child, which GTK then respects when it sizes the window.
void SkinWindowEngine::KeepContentSize(wxWindow* window) {
    GtkWidget* widget = static_cast<GtkWidget*>(window->GetHandle());
    if (!widget || !GTK_IS_WINDOW(widget) || gtk_window_get_resizable(GTK_WINDOW(widget))) return;
    const wxSize content = window->GetClientSize();
    if (GtkWidget* child = gtk_bin_get_child(GTK_BIN(widget)))
        gtk_widget_set_size_request(child, content.x, content.y);
}

// Swaps in a header bar as the window's titlebar. The order matters: save the client size and
// state, hide and unrealize, set the bar, then restore them in reverse.
bool SkinWindowEngine::AttachTopLevel(wxWindow* window, const WindowDesc& desc, int mode) {
    auto* topLevel = dynamic_cast<wxTopLevelWindow*>(window);
    if (!topLevel) return false;
    GtkWidget* widget = static_cast<GtkWidget*>(topLevel->GetHandle());
    if (!widget || !GTK_IS_WINDOW(widget)) return false;
    InstallStyle(desc);
    const wxString cls = StyleClass(desc.name);
    const wxScopedCharBuffer clsUtf8 = cls.utf8_str();

    GtkWindow* gtkWindow = GTK_WINDOW(widget);
    GtkWidget* bar = gtk_window_get_titlebar(gtkWindow);
    if (bar && GTK_IS_HEADER_BAR(bar)) {
        // Already skinned: only the description changes.
        gtk_style_context_add_class(gtk_widget_get_style_context(bar), clsUtf8.data());
        gtk_style_context_add_class(gtk_widget_get_style_context(widget), clsUtf8.data());
        return true;
    }

    // Read before the swap, since the new caption changes how the window's space is divided.
    const wxSize client = topLevel->GetClientSize();
    const bool shown = topLevel->IsShown();
    // A titlebar can only be set on a window that is not realized yet.
    if (shown) topLevel->Hide();
    // Hiding only unmaps a GTK widget, so it may still be realized and has to be unrealized
    // separately.
    const bool realized = gtk_widget_get_realized(widget);
    if (realized) gtk_widget_unrealize(widget);

    bar = gtk_header_bar_new();
    gtk_header_bar_set_show_close_button(GTK_HEADER_BAR(bar), TRUE);
    const long style = topLevel->GetWindowStyleFlag();
    // In GTK's layout string, names after the colon go to the end side of the bar. In kFrame mode
    // a window with only wxMINIMIZE_BOX gets ":minimize,close"; in kCloseOnly mode it gets
    // ":close".
    wxString layout = ":";
    if (mode != kCloseOnly) {
        if (style & wxMINIMIZE_BOX) layout += "minimize,";
        if (style & wxMAXIMIZE_BOX) layout += "maximize,";
    }
    layout += "close";
    gtk_header_bar_set_decoration_layout(GTK_HEADER_BAR(bar), layout.utf8_str().data());
    gtk_header_bar_set_title(GTK_HEADER_BAR(bar), topLevel->GetTitle().utf8_str().data());
    gtk_style_context_add_class(gtk_widget_get_style_context(bar), clsUtf8.data());
    gtk_style_context_add_class(gtk_widget_get_style_context(widget), clsUtf8.data());
    gtk_widget_show(bar);
    gtk_window_set_titlebar(gtkWindow, bar);  // the window owns the bar
    if (realized) gtk_widget_realize(widget);
    topLevel->SetClientSize(client);
    if (shown) {
        topLevel->Show();
        topLevel->SetClientSize(client);
    }
    return true;
}
