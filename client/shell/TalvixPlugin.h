/* The client's plug-in contract: what a plug-in library exports and the
 * definition it hands the client. Plain C, for plug-in writers.
 *
 * A plug-in is a shared library "<name>.so" in the folder "talplugins" of the
 * client's install folder. It exports two functions with C linkage:
 *
 *   int TalvixPlugin_GetVersion(void);            must return TALVIX_PLUGIN_VERSION
 *   PluginTalvix_Definition* TalvixPlugin_GetPlugin(int version);
 *
 * The definition and everything it points to stay owned by the plug-in and
 * must live as long as the process: the client never frees them and never
 * unloads the library. Texts are zero-terminated UTF-16; those handed to the
 * entries are valid only during the call. Any entry may be null. */
#ifndef TALVIX_PLUGIN_H
#define TALVIX_PLUGIN_H

#include <stdint.h>
#ifndef __cplusplus
#include <uchar.h>
#endif

#ifdef __cplusplus
extern "C" {
#endif

#define TALVIX_PLUGIN_VERSION 1

typedef char16_t TalvixPluginChar;

/* The plug-in's own information record; its layout is the plug-in's business. */
typedef struct PluginTalvix_information PluginTalvix_information;
typedef struct PluginTalvix_Definition PluginTalvix_Definition;

struct PluginTalvix_Definition {
    /* Not read by the client. */
    uintptr_t reserved;
    /* Handed out unchanged to whoever asks for the plug-in's information. */
    const PluginTalvix_information* information;
    /* The plug-in's unique name; a browser panel whose label starts with
     * this name and "_" is offered to the plug-in. Must not be null. */
    const TalvixPluginChar* name;
    /* Run by the client after its windows exist, last loaded first. */
    void (*load)(PluginTalvix_Definition* self);
    /* Run by the client before it shuts down, last loaded first. */
    void (*unload)(PluginTalvix_Definition* self);
    /* A browser panel is being created; `panel` is the client's panel. The
     * answer replaces the client's own. */
    int (*browserCreate)(PluginTalvix_Definition* self, const TalvixPluginChar* label,
                         const TalvixPluginChar* argument, void* panel);
    /* A browser panel is being released. */
    int (*browserRelease)(PluginTalvix_Definition* self, const TalvixPluginChar* label);
    /* A page of the panel asks for a new window; `argument` is the link. */
    int (*newWindow)(PluginTalvix_Definition* self, const TalvixPluginChar* label,
                     const TalvixPluginChar* argument, void* panel);
};

typedef int (*TalvixPlugin_GetVersionFunc)(void);
typedef PluginTalvix_Definition* (*TalvixPlugin_GetPluginFunc)(int version);

#ifdef __cplusplus
}
#endif

#endif /* TALVIX_PLUGIN_H */
