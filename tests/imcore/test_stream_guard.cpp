// The stream guard against streams that keep to its limits and streams that
// do not, fed whole and byte by byte.
#include <gtest/gtest.h>

#include <string>

#include "StreamGuard.h"

using chatkernel::StreamGuard;
using chatkernel::StreamLimits;

namespace {

const std::string kHeader =
    "<?xml version='1.0'?><stream:stream xmlns='jabber:client' xmlns:stream='http://etherx.jabber.org/streams'>";
const std::string kRestart = "<?xml version='1.0'?><stream:stream xmlns='jabber:client' xmlns:stream='http://etherx.jabber.org/streams'>";

std::string Times(const std::string& piece, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += piece;
    return s;
}

StreamLimits SmallLimits() {
    StreamLimits l;
    l.maxDepth = 3;
    l.maxElementBytes = 100;
    l.maxBytesBeforeSignIn = 1000;
    return l;
}

struct GuardCase {
    const char* name;
    bool signedIn;       ///< signed in before the stream (no byte total, no restarts)
    std::string stream;  ///< what the server sends
    const char* fault;   ///< part of the fault; empty: the stream is accepted
};

const GuardCase kCases[] = {
    {"StanzasWithMarkupInQuotes", false,
     kHeader + "<m a=\"'>\" b='\"/>'><x/></m>\n<iq type='result'><q/></iq>", ""},
    {"DeepestAllowedLevel", false, kHeader + "<m><a><b/></a></m><m><a><b></b></a></m>", ""},
    {"SelfClosedOneLevelTooDeep", false, kHeader + "<m><a><b><c/></b></a></m>", "nested more than 3"},
    {"OpenedOneLevelTooDeep", false, kHeader + "<m><a><b><c>", "nested more than 3"},
    {"TagsInsideCDataAreText", false, kHeader + "<m><![CDATA[<a><b><c><d>]]]></m>", ""},
    {"Comment", false, kHeader + "<m><!-- x --></m>", "comment"},
    {"ProcessingInstructionInStanza", false, kHeader + "<m><?pi x?></m>", "processing instruction"},
    {"DeclarationWithoutQuestionMark", false, "<?xml version='1.0'>" + kHeader, "XML declaration"},
    {"ElementTooLarge", false, kHeader + "<m>" + std::string(200, 'x') + "</m>", "larger than"},
    {"AttributeTooLarge", true, kHeader + "<m a='" + std::string(200, 'x') + "'/>", "larger than"},
    {"HeaderTooLarge", false, "<stream:stream a='" + std::string(200, 'x') + "'>", "larger than"},
    {"FloodBeforeSignIn", false, kHeader + Times("<x/>", 300), "before the sign-in"},
    {"FloodAfterSignIn", true, kHeader + Times("<x/>", 3000), ""},
    {"TextBetweenStanzasIsNotOneElement", true, kHeader + Times(" ", 500) + "<m/>", ""},
    {"TwoRestartsKeepTheDepth", false, kHeader + "<success/>" + kRestart + kRestart + "<m><a><b/></a></m>", ""},
    {"ThirdRestartIsNesting", false, kHeader + kRestart + kRestart + kRestart + "<a><b><c>", "nested more than 3"},
    {"NoRestartAfterSignIn", true, kHeader + kRestart + "<a><b><c>", "nested more than 3"},
    {"StreamClosedAndOpenedAgain", false, kHeader + "</stream:stream>" + kHeader + "<m><a><b/></a></m>", ""},
};

class StreamGuardCases : public ::testing::TestWithParam<GuardCase> {};

}  // namespace

TEST_P(StreamGuardCases, WholeAndByteByByteAgree) {
    const GuardCase& c = GetParam();
    StreamGuard whole(SmallLimits());
    StreamGuard bytes(SmallLimits());
    if (c.signedIn) {
        whole.SetSignedIn();
        bytes.SetSignedIn();
    }
    const bool wholeOk = whole.Feed(c.stream);
    bool bytesOk = true;
    for (char ch : c.stream) bytesOk = bytes.Feed(&ch, 1) && bytesOk;
    EXPECT_EQ(wholeOk, bytesOk);
    EXPECT_EQ(whole.Fault(), bytes.Fault());
    if (*c.fault) {
        EXPECT_FALSE(wholeOk);
        EXPECT_NE(whole.Fault().find(c.fault), std::string::npos) << whole.Fault();
        EXPECT_FALSE(whole.Feed("<x/>"));  // refused for good
    } else {
        EXPECT_TRUE(wholeOk) << whole.Fault();
        EXPECT_LE(whole.Depth(), 1u);
    }
}

INSTANTIATE_TEST_SUITE_P(Streams, StreamGuardCases, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<GuardCase>& info) { return info.param.name; });

TEST(StreamGuard, DefaultLimitsLetARealisticSessionThrough) {
    StreamGuard guard;
    ASSERT_TRUE(guard.Feed(kHeader + "<stream:features><mechanisms xmlns='urn:ietf:params:xml:ns:xmpp-sasl'>"
                                     "<mechanism>PLAIN</mechanism></mechanisms></stream:features><success/>" +
                           kRestart));
    guard.SetSignedIn();
    // A large organisation reply: many departments in one stanza.
    std::string reply = "<iq type='result'><query xmlns='jabber:iq:talvix:departments'>";
    for (int i = 0; i < 20000; ++i) reply += "<depart id='d" + std::to_string(i) + "' name='Dept' parent='d0'/>";
    reply += "</query></iq>";
    EXPECT_TRUE(guard.Feed(reply)) << guard.Fault();
    EXPECT_TRUE(guard.Feed(Times("<presence from='bob@localhost/x'><show>away</show></presence>", 100000)));
    EXPECT_EQ(guard.Depth(), 1u);
}
