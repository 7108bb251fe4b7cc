#pragma once
// The update library's two entry points, as the client looks them up.
#ifdef __cplusplus
extern "C" {
#endif

/// Non-zero when the installed version is current, 0 when a newer one exists.
int IsUpdated(void);
/// Starts the update: the updater program "patchfetch" beside the library.
void wxUpdateAndExit(void);

typedef int (*IsUpdatedFunc)(void);
typedef void (*UpdateAndExitFunc)(void);

#ifdef __cplusplus
}
#endif
