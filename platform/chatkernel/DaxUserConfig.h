#pragma once
// The signed-in user's settings of the IM core.

/// The user's settings. Each setting is written when it is set, so saving
/// only marks the point where the client has no more to write.
class DaxUserConfig {
public:
    static DaxUserConfig* GetInstance();
    /// True: everything set so far is on disk.
    bool SaveFile();

private:
    DaxUserConfig() = default;
};
