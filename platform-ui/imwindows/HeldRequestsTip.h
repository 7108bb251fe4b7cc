#pragma once
// The one tip that stands for every request waiting beyond the tips that may open.
#include <cstddef>
#include <functional>

#include "qTipFrmBase.h"

/// Says how many requests wait ("6 more requests") and opens them; stays
/// until closed or until none waits.
class HeldRequestsTip : public qTipFrmBase {
public:
    HeldRequestsTip(const wxString& key, std::function<void()> open);
    void SetCount(size_t waiting);
    size_t GetCount() const { return m_count; }
    /// What its button does.
    void Open();

private:
    std::function<void()> m_open;
    size_t m_count = 0;
};
