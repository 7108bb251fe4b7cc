// The shared controls library: skins, window bases, skinned controls and the
// embedded browser. This file holds only the library's version.
extern "C" int daxwidgets_version() { return 1; }
