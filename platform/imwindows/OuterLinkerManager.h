#pragma once
// The outer links (links to outside programs) of the IM windows.

/// Holds the outer links loaded at sign-in; released at shut-down.
class OuterLinkerManager {
public:
    static OuterLinkerManager* GetInstance();
    /// Forgets the links.
    void Release();

private:
    OuterLinkerManager() = default;
};
