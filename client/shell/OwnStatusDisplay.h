#pragma once
// How the main panel shows the signed-in user: name label, tray tip, status
// pictures and the head picture's look by presence. No window needed.
#include <wx/image.h>
#include <wx/string.h>

namespace talvix::shell {

/// The skin keys and status text of one presence type (0 online, 1 away,
/// 2 offline); `known` is false for other values, which change nothing.
struct PresenceLook {
    bool known = false;
    const char* statusText = "[Onln]";  ///< before translation
    const char* statusBitmap = nullptr;
    const char* trayIcon = nullptr;
    const char* buttonText = nullptr;  ///< the status button's caption, before translation
};
PresenceLook LookOfPresence(int type);

/// The label text without the status text an earlier refresh appended: cut
/// before the last '[' when it stands before the last ']' and that ']' ends
/// the text; otherwise the text as it is.
wxString StripStatusText(const wxString& label);

/// The name part of the label. With a valid record the nick, a nick longer
/// than 3 characters cut to 2 and ".."; without one the stripped earlier text
/// (or the JID's user part when that is empty), longer than 6 cut to 4 and "..".
wxString ComputeLabelName(bool recordValid, const wxString& nick, const wxString& strippedLabel,
                          const wxString& userPart);

/// The tray tip: "icontip" alone without a record; else "%s:%s(%s)" with the
/// display text, or "Talvix:%s(%s)" when the display text is empty.
wxString ComputeTrayTip(const wxString& iconTip, bool recordValid, const wxString& nick, const wxString& userPart);

/// Scales `image` to height `h` keeping its proportions, unless it already
/// is `w` × `h`.
wxImage FitHeadPicture(const wxImage& image, int w, int h);

/// The head picture as the presence shows it: away gets `awayMark` one pixel
/// in from the lower right corner, offline turns grey, others stay.
wxImage TintHeadPicture(const wxImage& image, int type, const wxImage& awayMark);

}  // namespace talvix::shell
