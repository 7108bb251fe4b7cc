#pragma once
// A control for tests: a few typed members and two events, recording calls.
#include <vector>

#include "AxControl.h"

class FakeControl : public AxControl {
public:
    static constexpr const char* kClassId = "{FA4E0000-0000-0000-0000-000000000001}";
    static constexpr const char* kProgId = "Talvix.FakeControl";
    enum : DISPID { M_ADD = 1, M_SWAP = 2, M_NOTE = 3, P_VISIBLE = 10, P_COUNT = 11, P_NAME = 12, P_FLAG = 13,
                    P_WHEN = 14, P_TEXT = 15 };
    enum : DISPID { E_CHANGED = 1, E_ASK = 2, E_WIDE = 3 };

    static void Register();
    /// The most recently created instance (tests reach it through this).
    static FakeControl* Last();

    FakeControl();
    ~FakeControl() override;

    std::vector<AxTypeInfo> GetClassInfo() const override;
    HRESULT Invoke(DISPID memid, uint16_t flags, DISPPARAMS& params, AxVariant* result) override;
    HRESULT OnAmbientPropertyChange(DISPID dispid) override;

    /// Fires "Changed"(Text, Count).
    void FireChanged(const wxString& text, int count);
    /// Fires "Ask"(Question, Cancel by reference); returns Cancel afterwards.
    bool FireAsk(const wxString& question);
    /// Fires event 3 with the given arguments as they are (last first).
    void FireRaw(DISPID id, std::vector<AxVariant> argsLastFirst);

    bool m_visible = false;
    int32_t m_count = 70000;
    wxString m_name;
    VARIANT_BOOL m_flag = -1;
    wxString m_text = "hello";
    DISPID m_lastMemid = 0;
    uint16_t m_lastFlags = 0;
    std::vector<AxVariant> m_lastArgs;  // last first, as given
    std::vector<DISPID> m_lastNamed;
    int m_ambientChanges = 0;
};
