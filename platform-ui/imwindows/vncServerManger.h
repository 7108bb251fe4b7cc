#pragma once
// The remote-assistance server of the IM windows.

/// Remote assistance is not offered here; the shut-down still releases it.
class vncServerManger {
public:
    static void ReleaseServer();
};
