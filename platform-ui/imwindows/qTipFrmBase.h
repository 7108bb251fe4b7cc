#pragma once
// A small notice window near the tray that closes and frees itself.
#include <functional>

#include <wx/frame.h>
#include <wx/timer.h>

/// A toaster: created with new, started with StartTip, gone after its delay.
class wxStaticText;

class qTipFrmBase : public wxFrame {
public:
    /// `key` registers the tip with qTipFrmManager (empty: not registered).
    qTipFrmBase(const wxString& title, const wxString& text, int delayMs = 5000, const wxString& key = wxEmptyString);
    /// A tip window of `parent` without a text panel: kinds that lay out
    /// their own controls. It stays until closed unless GetDelay says otherwise.
    explicit qTipFrmBase(wxWindow* parent);
    ~qTipFrmBase() override;

    /// Closed before its time ran out: the timer ends with it.
    bool Destroy() override;
    /// Shows the tip at the bottom-right corner of the work area, frame
    /// included, above or beside the tips already waiting there (a cascade
    /// of columns leftwards), and starts its timer.
    virtual void StartTip();
    const wxString& GetKey() const { return m_key; }
    const wxString& GetText() const { return m_text; }
    /// Replaces the shown text with its first kAnnouncedChars characters
    /// (GetText gives what is shown); the same text is not laid out again.
    void SetTipText(const wxString& text);
    /// How long the tip stays once started (0 or -1: until closed).
    void SetDelayMs(int delayMs) { m_delayMs = delayMs; }
    /// What happens when the delay runs out before the tip was answered or
    /// closed (a request that waited goes to the held requests), just before it goes.
    void SetOnTimeout(std::function<void()> timedOut) { m_timedOut = std::move(timedOut); }
    /// What happens when the tip is answered or closed before its time ran
    /// out (its request is read), as it goes; not when it is deleted with the
    /// process's other windows.
    void SetOnAnswered(std::function<void()> answered) { m_answered = std::move(answered); }

    /// How fast the tip appears (kinds may slow it; the base shows at once).
    virtual int GetSpeed() { return 0; }
    /// Milliseconds the tip stays once started; 0 or -1 keep it until closed.
    virtual int GetDelay() { return m_delayMs; }
    /// Whether the tip deals with `key` (a kind's own test; the base's: its key).
    virtual bool IsHandle(const wxString& key) { return !m_key.empty() && key == m_key; }

    /// The height of its content area as fitted to its text, 0 before it started:
    /// what it stands on in the cascade, whatever passing size the window has.
    int GetFittedClientHeight() const { return m_fittedClientHeight; }

protected:
    /// The panel that holds the text; kinds with other content add theirs.
    wxWindow* GetContentPanel() const { return m_panel; }
    wxStaticText* GetTextLabel() const { return m_label; }
    /// Adds a button below the text that runs `action` when clicked.
    void AddAction(const wxString& label, std::function<void()> action);

private:
    void OnTimer(wxTimerEvent& event);
    /// Where a whole window of `size`, frame included, stands in the cascade
    /// slot `slot` from the bottom-right corner of the work area; `frame` is
    /// the height of its window manager's frame, 0 until told.
    static wxPoint CornerFor(const wxSize& size, size_t slot, int frame);
    /// Puts the window there.
    void PlaceInCorner();
    /// Makes the window tall enough for its text and buttons.
    void FitContent();

    wxString m_key;
    wxString m_text;
    wxStaticText* m_label = nullptr;
    wxWindow* m_panel = nullptr;
    int m_delayMs;
    wxTimer m_timer;
    std::function<void()> m_timedOut;
    std::function<void()> m_answered;
    size_t m_slot = 0;  // its place in the cascade once started
    int m_fittedClientHeight = 0;
};
