/*
 * Implements an owning array of SMS results, where copying clones each element and Detach hands
 * ownership back to the caller, and the bounds-checked element access of the result bean.
 */
#include "SmsBeans.h"

#include <algorithm>

SmsResultDataArray& SmsResultDataArray::operator=(const SmsResultDataArray& other) {
    if (this == &other) return *this;
    // The clones are built aside and swapped in, so an exception while copying leaves the old
    // elements in place.
    std::vector<std::unique_ptr<SmsResultData>> copy;
    copy.reserve(other.m_items.size());
    for (const auto& item : other.m_items) copy.push_back(std::make_unique<SmsResultData>(*item));
    m_items.swap(copy);
    return *this;
}

void SmsResultDataArray::Add(const SmsResultData& item, size_t count) {
    for (size_t i = 0; i < count; ++i) m_items.push_back(std::make_unique<SmsResultData>(item));
}

void SmsResultDataArray::Insert(const SmsResultData* item, size_t index) {
    if (!item) return;
    // Ownership is taken before the insertion, so the item is deleted if the vector throws; the
    // caller must not delete it either way.
    std::unique_ptr<SmsResultData> owned(const_cast<SmsResultData*>(item));
    index = std::min(index, m_items.size());
    m_items.insert(m_items.begin() + static_cast<std::ptrdiff_t>(index), std::move(owned));
}

SmsResultData* SmsResultDataArray::Detach(size_t index) {
    if (index >= m_items.size()) return nullptr;
    SmsResultData* item = m_items[index].release();
    m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(index));
    return item;
}

void SmsResultDataArray::RemoveAt(size_t index) {
    if (index < m_items.size()) m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(index));
}

void SmsResultDataArray::Sort(CompareFunction compare) {
    // The callback receives addresses of local pointers, as wx array callbacks expect. A negative
    // result puts a first; equal elements keep their order.
    std::stable_sort(m_items.begin(), m_items.end(),
                     [compare](const std::unique_ptr<SmsResultData>& a, const std::unique_ptr<SmsResultData>& b) {
                         SmsResultData* pa = a.get();
                         SmsResultData* pb = b.get();
                         return compare(&pa, &pb) < 0;
                     });
}

SmsResultData SmsResultBean::GetItem(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= m_data.GetCount()) return SmsResultData();
    return m_data[static_cast<size_t>(index)];
}
