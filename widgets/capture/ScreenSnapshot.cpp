/*
 * Copies the X root window into a wxBitmap by way of a GdkPixbuf and a wxImage. Each check that
 * fails sets the reason and returns an invalid bitmap before anything needs freeing.
 */
#include "ScreenSnapshot.h"

#include <cstring>

#include <gdk/gdk.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif
#include <wx/image.h>

namespace screencapture {

wxBitmap TakeScreenSnapshot(wxString& why) {
    GdkDisplay* display = gdk_display_get_default();
    if (!display) {
        why = "no display is open";
        return wxBitmap();
    }
#ifdef GDK_WINDOWING_X11
    if (!GDK_IS_X11_DISPLAY(display)) {
        why = "the display is not an X display (the client runs with GDK_BACKEND=x11)";
        return wxBitmap();
    }
#endif
    GdkWindow* root = gdk_get_default_root_window();
    const int width = root ? gdk_window_get_width(root) : 0;
    const int height = root ? gdk_window_get_height(root) : 0;
    // A missing root window gives 0 x 0 above, so it ends here too.
    if (width <= 0 || height <= 0) {
        why = "the root window has no size";
        return wxBitmap();
    }
    GdkPixbuf* pixbuf = gdk_pixbuf_get_from_window(root, 0, 0, width, height);
    if (!pixbuf) {
        why = wxString::Format("the root window (%d x %d) could not be read", width, height);
        return wxBitmap();
    }
    // The pixels are left uninitialised, since the loop below writes every row in full.
    wxImage image(width, height, false);
    const int channels = gdk_pixbuf_get_n_channels(pixbuf);
    const int stride = gdk_pixbuf_get_rowstride(pixbuf);
    const guchar* pixels = gdk_pixbuf_read_pixels(pixbuf);
    unsigned char* out = image.GetData();
    for (int y = 0; y < height; ++y) {
        // Pixbuf rows may be padded, so they advance by the stride, while wxImage rows are packed
        // at three bytes a pixel.
        const guchar* row = pixels + static_cast<size_t>(y) * stride;
        unsigned char* target = out + static_cast<size_t>(y) * width * 3;
        if (channels == 3) {
            std::memcpy(target, row, static_cast<size_t>(width) * 3);
        } else {
            // Takes the three colour bytes of each pixel and drops the alpha byte behind them.
            for (int x = 0; x < width; ++x) std::memcpy(target + x * 3, row + x * channels, 3);
        }
    }
    g_object_unref(pixbuf);
    return wxBitmap(image);
}

}  // namespace screencapture
