#pragma once
// What the hand-off tests share: a private application folder and data
// folder, and running a program to its end.
#include "phone_temp_home.h"

#include <string>
#include <vector>

struct ProgramResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

/// Runs `argv` in `folder` (the current one when empty) with the test's
/// environment plus `extraEnv` ("NAME=value"; "NAME=" alone unsets NAME).
ProgramResult RunProgram(const std::vector<std::string>& argv, const std::string& folder = std::string(),
                         const std::vector<std::string>& extraEnv = {});

/// A fresh TALVIX_HOME and XDG_DATA_HOME for one test.
class SendToHome : public PhoneTempHome {
public:
    SendToHome();
    ~SendToHome();
    std::string DataFolder() const { return Root() + "/data"; }

private:
    std::string m_oldData;
    bool m_hadData = false;
};

/// The store's text, empty when missing.
std::string StoreText();
/// The two hand-off values as `talvix-sendto --query` would read them.
std::string StoredPath();
