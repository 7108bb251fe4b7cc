/*
 * Works out texts, skin keys and pictures from plain values, keeping no state between calls. The
 * label goes round in a circle: StripStatusText takes off the status a former refresh added, and
 * ComputeLabelName falls back on the result when there is no valid record. The picture functions
 * hand back the image they were given when there is nothing to change.
 */
#include "OwnStatusDisplay.h"

namespace talvix::shell {

PresenceLook LookOfPresence(int type) {
    switch (type) {
        case 0:
            return {true, "[Onln]", "statusOnline", "ico_taskbar_online", "Online"};
        case 1:
            return {true, "[Away]", "statusAway", "ico_taskbar_away", "Away"};
        case 2:
            return {true, "[Offln]", "statusOffline", "ico_taskbar_offline", "Offline"};
        default:
            // The picture and caption pointers are null here while statusText keeps its default,
            // so callers must test `known` before using the rest.
            return {};
    }
}

wxString StripStatusText(const wxString& label) {
    // Both searches run from the end, so only the last bracket pair counts: "Ann[x][Away]" becomes
    // "Ann[x]". A label that is just "[Away]" becomes empty, and ComputeLabelName then uses the
    // user part.
    const int open = label.Find('[', true);
    const int close = label.Find(']', true);
    if (open == wxNOT_FOUND || close == wxNOT_FOUND) return label;
    if (open < close && static_cast<size_t>(close) == label.length() - 1) return label.Left(open);
    return label;
}

wxString ComputeLabelName(bool recordValid, const wxString& nick, const wxString& strippedLabel,
                          const wxString& userPart) {
    if (recordValid) {
        // The limits differ: with a record "abcd" becomes "ab..", while without one "abcdef" stays
        // and "abcdefg" becomes "abcd..".
        if (nick.length() > 3) return nick.Left(2) + "..";
        return nick;
    }
    wxString name = strippedLabel.empty() ? userPart : strippedLabel;
    if (name.length() > 6) name = name.Left(4) + "..";
    return name;
}

wxString ComputeTrayTip(const wxString& iconTip, bool recordValid, const wxString& nick, const wxString& userPart) {
    if (!recordValid) return iconTip;
    if (!iconTip.empty()) return wxString::Format("%s:%s(%s)", iconTip, nick, userPart);
    return wxString::Format("Talvix:%s(%s)", nick, userPart);
}

wxImage FitHeadPicture(const wxImage& image, int w, int h) {
    if (!image.IsOk() || (image.GetWidth() == w && image.GetHeight() == h)) return image;
    if (h <= 0 || image.GetHeight() <= 0) return image;
    // Only the height sets the scale: a 200 by 100 picture fitted to height 50 becomes 100 wide,
    // whatever `w` is. The product is formed in 64 bits so that it cannot overflow an int.
    const int width = static_cast<int>(static_cast<long long>(h) * image.GetWidth() / image.GetHeight());
    // A very narrow picture can round down to no width, such as 1 by 100 at height 50; it is
    // returned unscaled.
    if (width <= 0) return image;
    return image.Scale(width, h, wxIMAGE_QUALITY_NORMAL);
}

wxImage TintHeadPicture(const wxImage& image, int type, const wxImage& awayMark) {
    if (!image.IsOk()) return image;
    if (type == 1) {
        if (!awayMark.IsOk()) return image;
        // Copies are changed, so the caller's picture and mark stay as they are.
        wxImage out = image.Copy();
        wxImage mark = awayMark.Copy();
        // Drawn without a mask: the mark's own pixels replace the picture's.
        mark.SetMask(false);
        if (mark.HasAlpha()) mark.ClearAlpha();
        // With a picture 48 wide and a mark 12 wide, the mark starts at 35 and covers columns 35
        // to 46, leaving column 47 free.
        out.Paste(mark, image.GetWidth() - mark.GetWidth() - 1, image.GetHeight() - mark.GetHeight() - 1);
        return out;
    }
    if (type == 2) return image.ConvertToGreyscale(0.299, 0.587, 0.114);
    return image;
}

}  // namespace talvix::shell
