#pragma once
// The web engine starts its processes (a view's web process, the network
// process, a new web process when a page goes to another site) from the
// client; they inherit every descriptor not marked close-on-exec. The
// engine's memory monitor keeps files open (/proc/meminfo, the control
// group's memory files) that it opened without the flag, and so do other
// libraries (/dev/urandom).

/// Marks every descriptor of the process from 3 up close-on-exec.
void AxKeepDescriptorsFromChildren();
