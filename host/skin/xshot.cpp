// Saves the X screen, or an area of it, as a PNG file: how the test scripts
// show a person what a window looks like.
//
// Usage: talvix-xshot OUT.png [X Y WIDTH HEIGHT]
#include <cstdio>
#include <cstdlib>

#include <gtk/gtk.h>

int main(int argc, char** argv) {
    if (argc != 2 && argc != 6) {
        std::fprintf(stderr, "usage: talvix-xshot OUT.png [X Y WIDTH HEIGHT]\n");
        return 2;
    }
    if (!gtk_init_check(&argc, &argv)) {
        std::fprintf(stderr, "talvix-xshot: no display\n");
        return 1;
    }
    GdkWindow* root = gdk_get_default_root_window();
    int x = 0, y = 0;
    int width = gdk_window_get_width(root), height = gdk_window_get_height(root);
    if (argc == 6) {
        x = std::atoi(argv[2]);
        y = std::atoi(argv[3]);
        width = std::atoi(argv[4]);
        height = std::atoi(argv[5]);
    }
    GdkPixbuf* shot = gdk_pixbuf_get_from_window(root, x, y, width, height);
    if (!shot) {
        std::fprintf(stderr, "talvix-xshot: cannot read the screen\n");
        return 1;
    }
    GError* error = nullptr;
    const gboolean saved = gdk_pixbuf_save(shot, argv[1], "png", &error, nullptr);
    g_object_unref(shot);
    if (!saved) {
        std::fprintf(stderr, "talvix-xshot: %s\n", error ? error->message : "cannot save");
        if (error) g_error_free(error);
        return 1;
    }
    return 0;
}
