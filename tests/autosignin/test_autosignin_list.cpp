// The decrypted sign-in list: fields, escapes, missing and surplus parts.
#include <gtest/gtest.h>

#include "SignInList.h"

using talvix::automation::ReadSignInList;

TEST(SignInList, ReadsTheAccountAndPasswordAsTheListGivesThem) {
    const struct {
        const char* text;
        const char* account;
        const char* password;
    } cases[] = {
        {"2|account|password|alice|secret", "alice", "secret"},
        {"2|password|account|secret|alice", "alice", "secret"},
        {"2|ACCOUNT|Password|alice|secret", "alice", "secret"},
        {"3|x|account|password|1|alice|secret", "alice", "secret"},
        // The first match counts.
        {"3|account|account|password|alice|bob|secret", "alice", "secret"},
        // Escaped bars inside keys and values.
        {"2|account|password|a&#124;b|p&#124;&#124;w", "a|b", "p||w"},
        {"2|acc&#124;ount|password|alice|secret", "", "secret"},
        // A key is at least one character: "||" does not end an empty key.
        {"2||password|alice|secret", "", ""},
        // Values may be empty; missing fields at the end are empty.
        {"2|account|password||secret", "", "secret"},
        {"2|account|password|alice", "alice", ""},
        {"2|account|password", "", ""},
        {"2|account", "", ""},
        // The count: not a number, negative, zero, larger than the text.
        {"", "", ""},
        {"x|account|password|alice|secret", "", ""},
        {"-1|account|password|alice|secret", "", ""},
        {"0|account|password|alice|secret", "", ""},
        {"1|account|alice|password|secret", "alice", ""},
        {"1000000000|account|password|alice|secret", "", ""},
        {"2", "", ""},
        {"2|account|password|alice|secret|extra|fields", "alice", "secret"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto found = ReadSignInList(wxString::FromUTF8(c.text));
        EXPECT_EQ(found.account, wxString::FromUTF8(c.account));
        EXPECT_EQ(found.password, wxString::FromUTF8(c.password));
    }
}
