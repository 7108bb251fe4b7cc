// The stream guard against streams that keep to its limits and streams that
// do not, fed whole and byte by byte.
#include <gtest/gtest.h>

#include <string>

#include "StreamGuard.h"

using chatkernel::StreamGuard;
using chatkernel::StreamLimits;

namespace {

// Feeds hand-written XMPP streams to StreamGuard and checks three results: whether Feed accepts
// them, which bytes it passes on towards gloox, and what it still holds. A table of streams runs
// under tiny limits through two guards, one given the stream whole and one a byte at a time, which
// must agree. Separate tests cover holding a stanza until it ends, constant memory on endless
// input, the wider bounds for an expected reply, and the default limits. Order matters throughout:
// SetSignedIn turns most breaches from a final fault into one skipped stanza, and ExpectReply has
// to come before the reply is fed.
const std::string kHeader =
    "<?xml version='1.0'?><stream:stream xmlns='jabber:client' xmlns:stream='http://etherx.jabber.org/streams'>";
// Byte for byte the same text as kHeader, so the guard can only tell a restart from a first header
// by its own state.
const std::string kRestart = "<?xml version='1.0'?><stream:stream xmlns='jabber:client' xmlns:stream='http://etherx.jabber.org/streams'>";

std::string Times(const std::string& piece, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += piece;
    return s;
}

// Small enough for short literals to cross each limit, yet wide enough for kHeader: its start tag
// is 85 bytes with two attributes, and with the XML declaration it uses 106 of the 1000 bytes
// allowed before the sign-in. Depth is counted below the stream element, so m, a and b fill the
// three levels and a c inside them is one too many.
StreamLimits SmallLimits() {
    StreamLimits l;
    l.maxDepth = 3;
    l.maxElementBytes = 100;
    l.maxBytesBeforeSignIn = 1000;
    l.maxElementAttributes = 3;
    l.maxStanzaAttributes = 6;
    return l;
}

// One row of the table. The fault must point to a string, never null, because the test reads its
// first character to choose between the two outcomes. An empty admitted text means the whole
// stream is expected back, so a row cannot say that nothing was admitted.
struct GuardCase {
    const char* name;
    bool signedIn;       ///< signed in before the stream (no byte total, no restarts)
    std::string stream;  ///< what the server sends
    const char* fault;   ///< part of the fault; empty: the stream is accepted
    /// What gloox gets of an accepted stream when it is not all of it (stanzas skipped).
    std::string admitted = std::string();
    int skipped = 0;     ///< stanzas skipped
};

// Breaks the depth limit alone: c is at level 4 of 3, while the stanza is only 40 bytes with one
// attribute.
const std::string kDeep = "<m from='eve@x/r'><a><b><c/></b></a></m>";
// Breaks the size limit alone: 235 bytes against 100, nested just two deep.
const std::string kLarge = "<m from='eve@x/r'><body>" + std::string(200, 'x') + "</body></m>";

// Has to stay below the strings it is built from, since globals in one source file are initialised
// in order of definition. As an example of a row, ThirdRestartIsNesting has its first two restarts
// accepted, so the third stream tag counts as level 1, a as 2, b as 3, and c is the fourth level
// that brings the fault.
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
    {"AttributeTooLargeBeforeSignIn", false, kHeader + "<m a='" + std::string(200, 'x') + "'/>", "larger than"},
    {"HeaderTooLarge", false, "<stream:stream a='" + std::string(200, 'x') + "'>", "larger than"},
    {"FloodBeforeSignIn", false, kHeader + Times("<x/>", 300), "before the sign-in"},
    {"FloodAfterSignIn", true, kHeader + Times("<x/>", 3000), ""},
    {"TextBetweenStanzasIsNotOneElement", true, kHeader + Times(" ", 500) + "<m/>", ""},
    {"TwoRestartsKeepTheDepth", false, kHeader + "<success/>" + kRestart + kRestart + "<m><a><b/></a></m>", ""},
    {"ThirdRestartIsNesting", false, kHeader + kRestart + kRestart + kRestart + "<a><b><c>", "nested more than 3"},
    // After the sign-in a stanza over a limit costs that stanza only.
    {"NoRestartAfterSignIn", true, kHeader + kRestart + "<a><b><c></c></b></a></stream:stream>", "", kHeader + "<?xml version='1.0'?>", 1},
    {"DeepStanzaSkippedItsNeighboursKept", true, kHeader + "<m id='1'/>\n" + kDeep + "<m id='3'>t</m>", "",
     kHeader + "<m id='1'/>\n<m id='3'>t</m>", 1},
    {"LargeStanzaSkippedItsNeighboursKept", true, kHeader + "<p/>" + kLarge + " <p/>", "", kHeader + "<p/> <p/>", 1},
    {"AttributeTooLargeAfterSignIn", true, kHeader + "<m a='" + std::string(200, 'x') + "'/><p/>", "",
     kHeader + "<p/>", 1},
    {"EverySkippedStanzaCounts", true, kHeader + kDeep + kLarge + kDeep + "<p/>", "", kHeader + "<p/>", 3},
    {"MarkupGlooxDoesNotReadStillEndsTheStream", true, kHeader + "<p/><m><!-- x --></m>", "comment"},
    {"StreamEndAfterSignInPasses", true, kHeader + "<p/></stream:stream>", ""},
    // Every quoted value in a tag is an attribute, namespace declarations too.
    {"AttributesOfOneElementBeforeSignIn", false, kHeader + "<m><x a='1' b=\"2\" c='3' d='4'/></m>",
     "more than 3 attributes"},
    {"DeclarationsAreAttributes", false, kHeader + "<m xmlns='a' xmlns:b='b' xmlns:c='c' d='1'/>",
     "more than 3 attributes"},
    {"AttributesOfOneStanzaBeforeSignIn", false, kHeader + "<m a='1'><x b='2' c='3'/><y d='4' e='5' f='6'/><z g='7'/></m>",
     "more than 6 attributes in one stanza"},
    {"AttributesCountPerStanza", false, kHeader + Times("<m a='1' b='2' c='3'/>", 5), ""},
    {"QuotesInTextAreNoAttributes", false, kHeader + "<m>'a' 'b' \"c\" 'd' 'e' 'f' 'g'<![CDATA[<x a='1' b='2' c='3' d='4'/>]]></m>", ""},
    {"ElementOfManyAttributesSkippedItsNeighboursKept", true,
     kHeader + "<p/><m from='eve@x/r'><x a='1' b='2' c='3' d='4'/></m><p/>", "", kHeader + "<p/><p/>", 1},
    {"StanzaOfManyAttributesSkippedItsNeighboursKept", true,
     kHeader + "<m from='eve@x/r'><x a='1' b='2'/><y a='1' b='2'/><z a='1' b='2'/></m><p/>", "", kHeader + "<p/>", 1},
    {"StreamClosedAndOpenedAgain", false, kHeader + "</stream:stream>" + kHeader + "<m><a><b/></a></m>", ""},
};

class StreamGuardCases : public ::testing::TestWithParam<GuardCase> {};

}  // namespace

TEST_P(StreamGuardCases, WholeAndByteByByteAgree) {
    const GuardCase& c = GetParam();
    StreamGuard whole(SmallLimits());
    StreamGuard bytes(SmallLimits());
    // Both guards are signed in before the first byte, so even the header is read under the
    // signed-in rules.
    if (c.signedIn) {
        whole.SetSignedIn();
        bytes.SetSignedIn();
    }
    int skipped = 0;
    // Only the guard fed whole counts skips; a skip missed by the other one shows up as a
    // difference in the admitted text. The sender is empty for skipped stanzas that carry no from
    // attribute, such as the one in AttributeTooLargeAfterSignIn.
    whole.SetOnSkip([&](const std::string& from, const std::string&) {
        ++skipped;
        EXPECT_TRUE(from.empty() || from == "eve@x/r") << from;
    });
    std::string wholeAdmitted, bytesAdmitted;
    const bool wholeOk = whole.Feed(c.stream, &wholeAdmitted);
    bool bytesOk = true;
    // Feed stands left of the && so that every byte is still fed after a refusal, while one
    // refusal keeps the result false to the end.
    for (char ch : c.stream) bytesOk = bytes.Feed(&ch, 1, &bytesAdmitted) && bytesOk;
    EXPECT_EQ(wholeOk, bytesOk);
    EXPECT_EQ(whole.Fault(), bytes.Fault());
    EXPECT_EQ(wholeAdmitted, bytesAdmitted);
    EXPECT_EQ(skipped, c.skipped);
    if (*c.fault) {
        EXPECT_FALSE(wholeOk);
        EXPECT_NE(whole.Fault().find(c.fault), std::string::npos) << whole.Fault();
        EXPECT_FALSE(whole.Feed("<x/>"));  // refused for good
        // What came before the offending stanza still reaches gloox.
        EXPECT_EQ(c.stream.compare(0, wholeAdmitted.size(), wholeAdmitted), 0);
    } else {
        EXPECT_TRUE(wholeOk) << whole.Fault();
        // Depth counts the stream element itself: 1 while it is open between stanzas, and less
        // once a row has closed it.
        EXPECT_LE(whole.Depth(), 1u);
        EXPECT_EQ(wholeAdmitted, c.admitted.empty() ? c.stream : c.admitted);
        // Accepted rows end between stanzas, so anything still held would be text that never
        // reached gloox.
        EXPECT_EQ(whole.HeldBytes(), 0u);
    }
}

// Compares only the header and the four bytes of the first stanza, leaving open how much of the
// offending stanza was passed on before its fault.
TEST(StreamGuard, BeforeTheSignInTheStanzasBeforeTheOffendingOneStillPass) {
    StreamGuard guard(SmallLimits());
    std::string admitted;
    EXPECT_FALSE(guard.Feed(kHeader + "<p/><m><a><b><c/></b></a></m>", &admitted));
    EXPECT_EQ(admitted.compare(0, kHeader.size() + 4, kHeader + "<p/>"), 0) << admitted;
}

TEST(StreamGuard, AStanzaIsHeldUntilItIsComplete) {
    StreamGuard guard(SmallLimits());
    guard.SetSignedIn();
    std::string admitted;
    ASSERT_TRUE(guard.Feed(kHeader + "<m><a>", &admitted));
    EXPECT_EQ(admitted, kHeader);
    // The six bytes of "<m><a>"; the header is passed on at once because it belongs to no stanza.
    EXPECT_EQ(guard.HeldBytes(), 6u);
    ASSERT_TRUE(guard.Feed("</a></m>", &admitted));
    EXPECT_EQ(admitted, kHeader + "<m><a></a></m>");
    EXPECT_EQ(guard.HeldBytes(), 0u);
}

TEST(StreamGuard, AStanzaWithoutEndIsSkippedInConstantMemory) {
    StreamLimits limits;  // the defaults
    StreamGuard guard(limits);
    guard.SetSignedIn();
    std::string admitted;
    ASSERT_TRUE(guard.Feed(kHeader + "<message from='eve@x/r'>", &admitted));
    const std::string block = Times("<a>", 64 * 1024);
    for (int i = 0; i < 100; ++i) {  // 19 MiB nested, and 19 MiB of one element
        // The start tag of the message was held until now. Zero after the first block shows that
        // the held part is dropped as soon as a limit is crossed, not kept until the stanza ends.
        ASSERT_TRUE(guard.Feed(block, &admitted)) << guard.Fault();
        ASSERT_EQ(guard.HeldBytes(), 0u);
    }
    EXPECT_EQ(admitted, kHeader);
    // Depth is still counted while skipping, which is how the end of the skipped stanza can be
    // found. The blocks open 6,553,600 elements, and the stream and the message come on top.
    EXPECT_GT(guard.Depth(), 100u * 64 * 1024);
}

TEST(StreamGuard, OnlyTheReplyToOwnRequestFromWhereItWentMayBeLarger) {
    StreamLimits limits = SmallLimits();
    limits.maxReplyBytes = 1000;
    // 334 bytes, over the ordinary 100 but within the 1000 for a reply. It also closes the iq that
    // each row opens; the message row gets the same end tag, so it expects end tags to be counted
    // rather than matched by name.
    const std::string body = "<query xmlns='urn:x'>" + std::string(300, 'x') + "</query></iq>";
    struct Case {
        const char* name;
        std::string stanza;
        bool admitted;
    } cases[] = {
        {"ReplyFromTheServer", "<iq type='result' id='r1' from='example.org'>" + body, true},
        {"ErrorFromTheServer", "<iq from='example.org' id='r1' type='error'>" + body, true},
        {"FromSomeoneElse", "<iq type='result' id='r1' from='eve@example.org/r'>" + body, false},
        {"AnIdNeverSent", "<iq type='result' id='r2' from='example.org'>" + body, false},
        {"ARequestWithThatId", "<iq type='set' id='r1' from='example.org'>" + body, false},
        {"AMessageWithThatId", "<message type='result' id='r1' from='example.org'>" + body, false},
        {"LargerThanTheReplyBound", "<iq type='result' id='r1' from='example.org'>" + std::string(1000, ' ') + body,
         false},
    };
    for (const Case& c : cases) {
        // A new guard for each row, so that an expected reply used up or left over in one row
        // cannot affect the next.
        StreamGuard guard(limits);
        guard.SetSignedIn();
        guard.ExpectReply("r1", "example.org");
        std::string admitted;
        ASSERT_TRUE(guard.Feed(kHeader + c.stanza + "<p/>", &admitted)) << c.name;
        EXPECT_EQ(admitted, kHeader + (c.admitted ? c.stanza : std::string()) + "<p/>") << c.name;
        // One reply per request: a second with the same id keeps the ordinary limit.
        if (c.admitted) {
            // Feed appends to the string, so the first reply must be cleared to see that the
            // second adds nothing.
            admitted.clear();
            ASSERT_TRUE(guard.Feed(c.stanza, &admitted));
            EXPECT_EQ(admitted, "") << c.name;
        }
    }
}

TEST(StreamGuard, OnlyTheReplyToOwnRequestMayHoldMoreAttributes) {
    StreamLimits limits = SmallLimits();
    // Raises the count for the whole stanza only. With the three attributes of the iq, the reply
    // has 33 of 40; one more user with four makes 37, still within 40, but that element breaks its
    // own limit of 3. Doubling the users gives 63. The size bound for replies stays at its
    // default.
    limits.maxReplyAttributes = 40;
    const std::string users = Times("<user jid='a' name='b' depart='c'/>", 10);  // 30 attributes
    struct Case {
        const char* name;
        std::string stanza;
        bool admitted;
    } cases[] = {
        {"TheReply", "<iq type='result' id='r1' from='example.org'>" + users + "</iq>", true},
        {"NoReply", "<iq type='result' id='r2' from='example.org'>" + users + "</iq>", false},
        {"OneElementOfTheReplyOverItsBound",
         "<iq type='result' id='r1' from='example.org'>" + users + "<user a='1' b='2' c='3' d='4'/></iq>", false},
        {"TheReplyOverItsBound", "<iq type='result' id='r1' from='example.org'>" + users + users + "</iq>", false},
    };
    for (const Case& c : cases) {
        StreamGuard guard(limits);
        guard.SetSignedIn();
        guard.ExpectReply("r1", "example.org");
        std::string admitted;
        ASSERT_TRUE(guard.Feed(kHeader + c.stanza + "<p/>", &admitted)) << c.name;
        EXPECT_EQ(admitted, kHeader + (c.admitted ? c.stanza : std::string()) + "<p/>") << c.name;
    }
}

TEST(StreamGuard, AnElementOfCountlessAttributesIsSkippedInConstantMemory) {
    StreamGuard guard;  // the defaults
    guard.SetSignedIn();
    int skipped = 0;
    // The sender comes from the message's start tag, read long before the limit is crossed inside
    // x, and the reason has to name the attributes rather than the size.
    guard.SetOnSkip([&](const std::string& from, const std::string& why) {
        ++skipped;
        EXPECT_EQ(from, "eve@x/r");
        EXPECT_NE(why.find("attributes"), std::string::npos) << why;
    });
    std::string admitted;
    ASSERT_TRUE(guard.Feed(kHeader + "<message from='eve@x/r'><body>hi</body><x xmlns='urn:x'", &admitted));
    // Continues the start tag left open by the first Feed, so a tag cut between blocks must keep
    // its count. The repeated name does not matter, as quoted values are what is counted.
    const std::string block = Times(" a='1'", 10000);
    for (int i = 0; i < 100; ++i) {  // a million attributes
        ASSERT_TRUE(guard.Feed(block, &admitted)) << guard.Fault();
        ASSERT_EQ(guard.HeldBytes(), 0u);
    }
    // Closes the endless tag and its message. The next stanza must pass whole, which shows that
    // skipping stops exactly at the end of the bad one.
    ASSERT_TRUE(guard.Feed("/></message><message from='bob@x/r'><body>next</body></message>", &admitted));
    EXPECT_EQ(admitted, kHeader + "<message from='bob@x/r'><body>next</body></message>");
    EXPECT_EQ(skipped, 1);
}

// GoogleTest builds test names from the row names, so these must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Streams, StreamGuardCases, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<GuardCase>& info) { return info.param.name; });

TEST(StreamGuard, DefaultLimitsLetARealisticSessionThrough) {
    StreamGuard guard;
    ASSERT_TRUE(guard.Feed(kHeader + "<stream:features><mechanisms xmlns='urn:ietf:params:xml:ns:xmpp-sasl'>"
                                     "<mechanism>PLAIN</mechanism></mechanisms></stream:features><success/>" +
                           kRestart));
    // Comes after the restart has been fed, because a stream header after the sign-in is taken as
    // a stanza.
    guard.SetSignedIn();
    // A large organisation reply to a request of ours: many departments in one stanza.
    guard.ExpectReply("d1", "localhost");
    std::string reply = "<iq type='result' id='d1' from='localhost'><query xmlns='jabber:iq:talvix:departments'>";
    // Three attributes each, about 60,000 attributes and 890 KB in one stanza.
    for (int i = 0; i < 20000; ++i) reply += "<depart id='d" + std::to_string(i) + "' name='Dept' parent='d0'/>";
    reply += "</query></iq>";
    EXPECT_TRUE(guard.Feed(reply)) << guard.Fault();
    // About 6 MB in a single Feed. It passes because the limits after the sign-in apply to each
    // stanza and not to the total.
    EXPECT_TRUE(guard.Feed(Times("<presence from='bob@localhost/x'><show>away</show></presence>", 100000)));
    EXPECT_EQ(guard.Depth(), 1u);
}
