#pragma once
// The video-conference windows: the conference server's pages in a browser
// frame, one window for a new conference and one for the conference list.
#include "HtmlFrame.h"

/// A video-conference window over the session's meeting pages.
class KamvuFrameBase : public HtmlFrame {
public:
    /// Opens room `room` (empty: none) on the page of `kind` (1 the new
    /// conference page, 2 the conference list) for the own user and shows the
    /// window; false (nothing loaded) when the session has no such page.
    bool LoadVideoRoom(const wxString& room, int kind);
    /// The address last loaded (empty: none).
    const wxString& GetAddress() const { return m_address; }
    /// Restores, centres and shows the window (nothing loaded).
    void BringForward();
    /// The session's page of `kind`, empty when it has none or it is not http(s).
    static wxString PageOf(int kind);

protected:
    explicit KamvuFrameBase(const wxString& title);

private:
    wxString m_address;
};

/// The one window of each kind, made on first use and forgotten when closed.
template <class Frame>
class KamvuFrame : public KamvuFrameBase {
public:
    static Frame* GetInstance() {
        if (!s_one) s_one = new Frame;
        return s_one;
    }
    static Frame* Find() { return s_one; }
    ~KamvuFrame() override { s_one = nullptr; }

protected:
    using KamvuFrameBase::KamvuFrameBase;

private:
    static inline Frame* s_one = nullptr;
};

/// A new video conference.
class DaxKamvuFrm : public KamvuFrame<DaxKamvuFrm> {
public:
    /// Whether the session has the new-conference page.
    static bool PrepareIsOK() { return !PageOf(1).empty(); }

private:
    friend class KamvuFrame<DaxKamvuFrm>;
    DaxKamvuFrm();
};

/// The conference list.
class DaxKamvuFrm1 : public KamvuFrame<DaxKamvuFrm1> {
public:
    /// Whether the session has the conference-list page.
    static bool PrepareIsOK() { return !PageOf(2).empty(); }

private:
    friend class KamvuFrame<DaxKamvuFrm1>;
    DaxKamvuFrm1();
};
