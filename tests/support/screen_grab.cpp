/*
 * Copies a rectangle of the root window, taken as a GDK pixbuf, into a wxImage pixel by pixel.
 */
#include "screen_grab.h"

#include <gdk/gdk.h>

namespace talvix::test {

wxImage GrabScreen(const wxRect& rect) {
    // Read straight from the X server: what a person would see.
    GdkPixbuf* pixbuf = gdk_pixbuf_get_from_window(gdk_get_default_root_window(), rect.x, rect.y, rect.width,
                                                   rect.height);
    if (!pixbuf) return wxImage();
    wxImage image(rect.width, rect.height);
    const int stride = gdk_pixbuf_get_rowstride(pixbuf);
    const int channels = gdk_pixbuf_get_n_channels(pixbuf);
    const guchar* pixels = gdk_pixbuf_get_pixels(pixbuf);
    for (int y = 0; y < rect.height; ++y)
        for (int x = 0; x < rect.width; ++x) {
            // Rows lie stride bytes apart, which padding can make more than width * channels. With
            // 4 channels the pixel at x = 2 starts 8 bytes into its row, and its fourth byte is
            // not copied.
            const guchar* p = pixels + y * stride + x * channels;
            image.SetRGB(x, y, p[0], p[1], p[2]);
        }
    g_object_unref(pixbuf);
    return image;
}

}  // namespace talvix::test
