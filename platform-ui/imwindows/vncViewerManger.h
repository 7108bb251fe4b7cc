#pragma once
// The remote-assistance viewer of the IM windows.

/// Remote assistance is not offered here; the shut-down still releases it.
class vncViewerManger {
public:
    static void ReleaseClient();
};
