#pragma once
// What pictures may cost: per picture, per message and per window. A picture
// is judged by what its decoder will do (PictureKind.h), before it decodes.
#include <cstddef>
#include <map>
#include <memory>
#include <string>

namespace glyphpad {

/// Work (pixels a decoder reads, writes or composes) and memory of a picture.
struct PictureCost {
    unsigned long long work = 0;
    /// Bytes of the decoded frames kept to show it.
    unsigned long long keptBytes = 0;
    /// The largest buffer its decoder holds at once while decoding.
    unsigned long long transientBytes = 0;
};

/// One picture: decoding it costs no more than this, or it is not decoded
/// (an animation over it keeps its first frame only).
constexpr unsigned long long kMaxPictureWork = 64ull << 20;
constexpr unsigned long long kMaxPictureKeptBytes = 8ull << 20;
constexpr unsigned long long kMaxPictureTransientBytes = 24ull << 20;
/// Frames an animation plays at most.
constexpr size_t kMaxPictureFrames = 256;
/// One message, all its pictures together (the same picture counts once).
constexpr unsigned long long kMaxMessageWork = 80ull << 20;
constexpr unsigned long long kMaxMessageKeptBytes = 16ull << 20;
/// Pictures one message may carry; more are not shown.
constexpr size_t kMaxMessagePictures = 64;
/// The distinct decoded pictures a window shows, together.
constexpr unsigned long long kMaxWindowKeptBytes = 64ull << 20;
/// The distinct decoded pictures all windows show, together: the windows'
/// budgets would otherwise add up with every colleague who writes.
constexpr unsigned long long kMaxShownKeptBytes = 128ull << 20;
/// wx decodes its own image objects whole, on the GUI thread, when it lays
/// them out: those get this much work per message.
constexpr unsigned long long kMaxMessageGuiDecodeWork = 4ull << 20;

/// Work and memory charged against one limit; the same picture (by its key)
/// is charged once.
class PictureBudget {
public:
    PictureBudget(unsigned long long work, unsigned long long keptBytes) : m_workLeft(work), m_keptLeft(keptBytes) {}
    /// Charges `cost` when it fits what is left; false (nothing charged) when not.
    bool Charge(const std::string& key, const PictureCost& cost);

private:
    unsigned long long m_workLeft;
    unsigned long long m_keptLeft;
    std::map<std::string, bool> m_charged;
};

}  // namespace glyphpad
