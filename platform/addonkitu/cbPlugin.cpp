/*
 * Holds the virtual destructor through which the SDK deletes plug-in objects.
 */
#include "cbPlugin.h"

cbPlugin::~cbPlugin() = default;
