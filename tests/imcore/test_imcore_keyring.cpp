// Stored passwords with a real desktop keyring (gnome-keyring on a private
// D-Bus session, see run-with-keyring).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "ChatConfig.h"
#include "Dax_xml_Configfile.h"
#include "SecretStore.h"
#include "imcore_fixture.h"

TEST(ImCoreKeyring, ProfilePasswordGoesToTheKeyringAndBack) {
    // The skip comes first, so a run without the variable changes neither the application folder
    // nor the environment.
    if (!std::getenv("TALVIX_KEYRING_TEST")) GTEST_SKIP() << "needs the keyring of tests/imcore/run-with-keyring";
    talvix::test::TempAppHome home;
    // KeyringWanted() is asked with this variable gone. It is set again at the end, so tests that
    // run later in the same process do not inherit a wanted keyring.
    unsetenv("TALVIX_NO_KEYRING");
    ASSERT_TRUE(chatkernel::KeyringWanted());

    const wxString path = talGetAppFolder() + "/config/profiles.xml";
    {
        Dax_xml_Configfile file(path);
        file.SelectProfile(file.CreateProfile("alice@192.0.2.1"));
        file.Selected_SetPassword(LoginEncode("hunter2"));
        ASSERT_TRUE(file.SaveConfigfile());
    }
    // The raw file is searched: the marker of the protected form and the encoded password must
    // both be missing, so the password read back below cannot have come from this file.
    std::ifstream in(static_cast<const char*>(path.fn_str()));
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str().find("PWv1:"), std::string::npos) << "the keyring was not used";
    EXPECT_EQ(text.str().find(LoginEncode("hunter2").ToStdString()), std::string::npos);

    Dax_xml_Configfile again(path);
    again.SelectProfile(again.GetFirstProfile());
    EXPECT_EQ(LoginDecode(again.Selected_GetPassword()), "hunter2");

    // Removing the profile removes its secret from the keyring.
    again.RemoveProfile("192.0.2.1");
    ASSERT_TRUE(again.SaveConfigfile());
    EXPECT_EQ(chatkernel::LoadSecret("alice@192.0.2.1", "password", "keyring"), "");
    setenv("TALVIX_NO_KEYRING", "1", 1);
}
