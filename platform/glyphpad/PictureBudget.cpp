/*
 * Charges a picture's work and kept bytes against what is left, both or neither; an empty key is
 * charged every time.
 */
#include "PictureBudget.h"

namespace glyphpad {

bool PictureBudget::Charge(const std::string& key, const PictureCost& cost) {
    if (!key.empty() && m_charged.count(key)) return true;
    if (cost.work > m_workLeft || cost.keptBytes > m_keptLeft) return false;
    m_workLeft -= cost.work;
    m_keptLeft -= cost.keptBytes;
    if (!key.empty()) m_charged[key] = true;
    return true;
}

}  // namespace glyphpad
