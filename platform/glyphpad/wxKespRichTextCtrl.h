#pragma once
// The rich-text control of the chat: wx's control with picture objects that play.
#include <functional>

#include <wx/richtext/richtextctrl.h>
#include <wx/timer.h>

#include "KespRichTextTypes.h"

class wxKespRichTextAnimation;

/// wx's rich-text control that knows its picture folder, plays the GIFs
/// among its objects and lets a subclass show its own context menu.
class wxKespRichTextCtrl : public wxRichTextCtrl {
public:
    wxKespRichTextCtrl() = default;
    wxKespRichTextCtrl(wxWindow* parent, wxWindowID id = wxID_ANY, const wxString& value = wxEmptyString,
                       const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                       long style = wxRE_MULTILINE, const wxValidator& validator = wxDefaultValidator,
                       const wxString& name = wxASCII_STR(wxTextCtrlNameStr));
    ~wxKespRichTextCtrl() override;

    bool Create(wxWindow* parent, wxWindowID id = wxID_ANY, const wxString& value = wxEmptyString,
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                long style = wxRE_MULTILINE, const wxValidator& validator = wxDefaultValidator,
                const wxString& name = wxASCII_STR(wxTextCtrlNameStr));

    /// The folder pictures inserted into or received by this control live in.
    void AddFileImageBuff(const wxString& folder) { m_imageFolder = folder; }
    const wxString& GetFileImageMainBuff() const { return m_imageFolder; }

    /// Calls `visit` for every picture object of the buffer, in order.
    void ForEachAnimation(const std::function<void(wxKespRichTextAnimation&)>& visit);
    /// The picture object with that serial number, or null.
    wxKespRichTextAnimation* FindAnimation(long serial);
    /// Appends a picture object at the caret and lays the text out again.
    wxKespRichTextAnimation* WriteAnimation(const wxString& path, int type);
    /// Starts stepping the GIFs once one with several frames shows.
    void NoteAnimated();

    /// The buffer as plain text; subclasses render their objects their way.
    virtual wxString GetObjectsValue() const { return GetValue(); }
    /// Shows the context menu; the base shows `menu` as it is.
    virtual bool OnCustomContextMenu(wxMenu* menu, wxWindow* window);

    bool ShowContextMenu(wxMenu* menu, const wxPoint& pt, bool addPropertyCommands = true) override;

    /// Lays the text out measuring on a graphics context of this window: the
    /// window's DC asks the X server for the window's screen at every
    /// dimension of every paragraph, which made each line cost milliseconds.
    void DoLayoutBuffer(wxRichTextBuffer& buffer, wxDC& dc, wxRichTextDrawingContext& context, const wxRect& rect,
                        const wxRect& parentRect, int flags) override;
    /// The screen's resolution, asked once per layout while one runs.
    wxSize GetDPI() const override;

private:
    void OnAnimationTick(wxTimerEvent& event);

    wxString m_imageFolder;
    wxTimer m_animationTimer;
    wxSize m_layoutDpi;  // set while a layout runs
};
