#pragma once
// The rich-text control of the chat: wx's control with picture objects that play.
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <wx/richtext/richtextctrl.h>
#include <wx/timer.h>

#include "KespRichTextTypes.h"
#include "PictureBudget.h"
#include "PictureDecoder.h"
#include "PictureStore.h"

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

    /// While it lives, the pictures the control takes are one message's:
    /// they share that message's budget.
    class MessagePictures {
    public:
        explicit MessagePictures(wxKespRichTextCtrl& control);
        ~MessagePictures();
        MessagePictures(const MessagePictures&) = delete;
        MessagePictures& operator=(const MessagePictures&) = delete;

    private:
        wxKespRichTextCtrl& m_control;
    };
    /// Whether a picture (by its key) may be shown at `cost`: within the
    /// budget of the message being read, if any, of the window (the
    /// distinct pictures it shows) and of all windows (PictureStore::Admit). `decoded` is the picture when it is at
    /// hand already. Charges it when it may.
    bool AdmitPicture(const std::string& key, const glyphpad::PictureCost& cost,
                      const std::shared_ptr<const glyphpad::DecodedPicture>& decoded);
    /// Has the picture store decode `bytes` and shows the outcome in the
    /// objects awaiting the picture of `key` that are in the buffer then;
    /// once per key while one is under way.
    void DecodePicture(const std::string& key, std::string bytes);
    /// The same for the picture file at `path`, read on the worker.
    void DecodePictureFile(const std::string& key, const wxString& path, size_t bytes);
    /// Has the picture store read the header of the file at `path` and
    /// hands it to the objects awaiting `key` (SetProbed); once per key
    /// while one is under way.
    void ProbePicture(const std::string& key, const wxString& path);
    /// Lays the text out and paints it once, after the events waiting now:
    /// pictures that change together cost one layout.
    void QueueLayout();

    /// The extent of `text` in `font`, measured on `dc` once per text and
    /// font: a window of refused pictures lays the same few placeholder
    /// texts out at every layout, and each measure asks the font system.
    wxSize TextExtent(wxDC& dc, const wxFont& font, const wxString& text);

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

    /// `shown` (the control's text, or a part of it) with each text the
    /// admission changed on its way in (AdmitBufferText) given back as it
    /// was put in, where it is still there unchanged: what the user pasted or
    /// typed is sent whole, as meant, while the control shows it admitted.
    wxString AsEntered(const wxString& shown) const;
    void Clear() override;
    /// wx's copy, unless the selection spans text objects that together are
    /// no longer shapeable (a cluster across two runs): then the plain text
    /// as the admission keeps it.
    void Copy() override;

    /// Called after a layout made the text taller (a line written, a picture
    /// that got its size), with whether the end was in view before it: the
    /// owner may keep the end there. After a paint's own layout it is called
    /// once the paint is over, unless the view moved meanwhile.
    void SetOnGrown(std::function<void(bool endWasInView)> grown) { m_grown = std::move(grown); }
    /// Whether the last laid-out row is in view (within one scroll step).
    bool IsEndInView() const;
    void SetupScrollbars(bool atTop = false, bool fromOnPaint = false) override;

private:
    struct WindowPicture {
        std::weak_ptr<const glyphpad::DecodedPicture> picture;
        unsigned long long bytes = 0;
        bool pending = false;
    };
    void OnAnimationTick(wxTimerEvent& event);
    void OnPictureDecoded(const std::string& key, const glyphpad::DecodeOutcome& outcome);
    /// Shows the outcomes decoded since the last time in the objects awaiting them.
    void ShowDecodedPictures();
    void OnPictureProbed(const std::string& key, const glyphpad::PictureStore::Probed& probed);
    /// Paints once after the events waiting now, laying out first when `resized`.
    void QueueRefresh(bool resized);

    /// Drops the pictures the window no longer shows and counts the rest exactly.
    void SweepWindowPictures();
    /// Every text object of the paragraphs about to be laid out that the
    /// shaper would not take (glyphpad::IsShapeable) takes its admission
    /// instead: the one place every road in (typing, an input method, the
    /// keys', menu's and middle button's paste, a drop, an undo) passes
    /// before the text reaches Pango. Remembers what it changed for
    /// AsEntered.
    void AdmitBufferText(wxRichTextBuffer& buffer);

    std::unique_ptr<glyphpad::PictureBudget> m_messageBudget;  // while a message is read
    std::map<std::string, WindowPicture> m_windowPictures;
    unsigned long long m_windowBytes = 0;  // of m_windowPictures, with those no longer shown until swept
    std::set<std::string> m_decoding;  // keys asked of the picture store, not yet answered
    std::set<std::string> m_probing;
    // Decoded, not yet shown: a window of hundreds of pictures walks its
    // buffer once for all the outcomes of a pass, not once for each.
    std::map<std::string, glyphpad::DecodeOutcome> m_decoded;
    std::map<std::pair<wxString, wxString>, wxSize> m_extents;  // by text and font description
    std::shared_ptr<int> m_life = std::make_shared<int>(0);  // decodes finished after the control are dropped
    bool m_layoutQueued = false;
    bool m_layoutResized = false;

    wxString m_imageFolder;
    wxTimer m_animationTimer;
    wxSize m_layoutDpi;  // set while a layout runs
    std::function<void(bool)> m_grown;
    std::vector<std::pair<wxString, wxString>> m_admitted;  // as shown, as put in
};
