// The documents automation callers pass: what each reader takes, passes
// over or refuses, numbers kept within 32 bits, and the proxy settings
// reaching the IM core with the passwords out of the settings file.
#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "AutomationDocuments.h"
#include "ChatConfig.h"
#include "ProxyConfig.h"
#include "imcore_fixture.h"

using namespace talvix::automation;

namespace {

// Flattens the list to "type:id;" per room, so one string comparison checks number, order and
// values together. The extra text is left out, and the test that needs it reads the field itself.
std::string Ids(const std::vector<RoomItem>& rooms) {
    std::string ids;
    for (const RoomItem& r : rooms) ids += wxString::Format("%ld:%s;", r.type, r.id).utf8_string();
    return ids;
}

// Writes each message as "roomType:userId/roomId=body;". A missing address leaves its place empty,
// so a message to room r reads "5:/r=hi;".
std::string Ids(const std::vector<MessageItem>& messages) {
    std::string ids;
    for (const MessageItem& m : messages)
        ids += wxString::Format("%ld:%s/%s=%s;", m.roomType, m.userId, m.roomId, m.body).utf8_string();
    return ids;
}

}  // namespace

// Reading stops at the first character that is no digit, and text without leading digits gives 0.
// Values out of range are clamped, not wrapped: 4294967297 cut to 32 bits would be 1, but
// INT32_MAX is expected.
TEST(AutomationDocuments, NumbersAreReadByTheirLeadingDigitsWithin32Bits) {
    const struct {
        const char* text;
        long value;
    } cases[] = {
        {"5", 5}, {"12abc", 12}, {"  7", 7}, {"-3", -3}, {"+4", 4}, {"abc", 0}, {"", 0},
        {"2147483647", INT32_MAX}, {"2147483648", INT32_MAX}, {"99999999999999999999", INT32_MAX},
        {"-2147483648", INT32_MIN}, {"-2147483649", INT32_MIN}, {"4294967297", INT32_MAX},
    };
    for (const auto& c : cases) EXPECT_EQ(ReadLeadingDecimal(c.text), c.value) << c.text;
}

// Types 1, 3 and 5 are taken. A room that does not fit is skipped without ending the read, so the
// ones after it still arrive in document order.
TEST(AutomationDocuments, RoomsKeepOrderAndPassOverWhatDoesNotFit) {
    // The type is read by its leading digits, so "5x" counts as 5. In the row beyond 32 bits,
    // wrapping would turn 4294967297 into 1 and -4294967291 into 5, both accepted types; the empty
    // result shows that neither wraps.
    const struct {
        const char* name;
        const char* text;
        std::string rooms;
    } cases[] = {
        {"two rooms", "<rooms><room type='1' id='bob'/>\n<room type='3' id='team'/></rooms>", "1:bob;3:team;"},
        {"@ refused for 1 and 5, kept for 3",
         "<rooms><room type='1' id='a@b'/><room type='5' id='r@c'/><room type='3' id='g@c'/></rooms>", "3:g@c;"},
        {"other types and empty ids",
         "<rooms><room type='2' id='x'/><room type='1'/><room id='y'/><room type='5x' id='z'/></rooms>", "5:z;"},
        {"other children", "<rooms><chat type='1' id='a'/>text<room type='1' id='b' extra='e'/></rooms>", "1:b;"},
        {"beyond 32 bits is no room type",
         "<rooms><room type='4294967297' id='a'/><room type='-4294967291' id='b'/></rooms>", ""},
        {"wrong root", "<Rooms><room type='1' id='a'/></Rooms>", ""},
        {"not XML", "<rooms><room type='1' id='a'>", ""},
        {"empty", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new list for each row, since the reader appends and would otherwise carry rooms over
        // from the row before.
        std::vector<RoomItem> rooms;
        ReadRoomsDocument(c.text, &rooms);
        EXPECT_EQ(Ids(rooms), c.rooms);
    }
    // The list is appended to.
    std::vector<RoomItem> rooms{{1, "kept", ""}};
    EXPECT_TRUE(ReadRoomsDocument("<rooms><room type='5' id='r0'/></rooms>", &rooms));
    // Drops r0 again, so that the room of the next read lands at index 1, behind the kept one.
    rooms.pop_back();
    ReadRoomsDocument("<rooms><room type='5' id='r' extra='x'/></rooms>", &rooms);
    ASSERT_EQ(rooms.size(), 2u);
    EXPECT_EQ(rooms[1].extra, "x");
}

// The limit itself is still accepted and one more is refused. A refusal must not leave the first
// rooms of the document in the list, which is why the list starts with an entry to compare
// against.
TEST(AutomationDocuments, ADocumentOfTooManyRoomsIsRefusedWhole) {
    // Every room opens a window: 200,000 of them would take the client down.
    auto document = [](size_t n) {
        wxString text = "<rooms>";
        for (size_t i = 0; i < n; ++i) text << "<room type='1' id='u" << i << "'/>";
        return text + "</rooms>";
    };
    std::vector<RoomItem> rooms;
    EXPECT_TRUE(ReadRoomsDocument(document(kMaxRoomsPerDocument), &rooms));
    EXPECT_EQ(rooms.size(), kMaxRoomsPerDocument);
    for (size_t n : {kMaxRoomsPerDocument + 1, size_t{200000}}) {
        SCOPED_TRACE(n);
        std::vector<RoomItem> refused{{1, "kept", ""}};
        EXPECT_FALSE(ReadRoomsDocument(document(n), &refused));
        ASSERT_EQ(refused.size(), 1u) << "nothing appended";
    }
}

// A message without roomtype counts as type 1 and needs a userid, while type 5 needs a roomid.
// Type 3, which the rooms reader takes, is passed over here.
TEST(AutomationDocuments, MessagesNeedTheirAddressForTheirRoomType) {
    // In the row with @ in either address, the second message has a usable roomid, yet its userid
    // u@v is enough to have it passed over.
    const struct {
        const char* name;
        const char* text;
        std::string messages;
    } cases[] = {
        {"to a room", "<messages><message roomtype='5' roomid='r' body='hi'/></messages>", "5:/r=hi;"},
        {"roomtype 1 needs a userid",
         "<messages><message roomtype='1' roomid='r' body='x'/><message userid='bob' body='y'/></messages>",
         "1:bob/=y;"},
        {"@ in either address",
         "<messages><message userid='a@b'/><message roomtype='5' roomid='r' userid='u@v'/></messages>", ""},
        {"other types", "<messages><message roomtype='3' userid='a' roomid='r'/></messages>", ""},
        {"escapes read, nothing trimmed", "<messages><message userid='bob' body=' a &amp; b '/></messages>",
         "1:bob/= a & b ;"},
        {"wrong root", "<message><message userid='bob'/></message>", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<MessageItem> messages;
        ReadMessagesDocument(c.text, &messages);
        EXPECT_EQ(Ids(messages), c.messages);
    }
}

// The method must be the second child node of the root, and white space between tags counts as a
// node. So a line break before the method makes the document valid, while a method directly after
// the root tag, or behind a further element, is refused.
TEST(AutomationDocuments, WindowCommandsNeedTheirParamsAfterTheFirstNode) {
    // Parameters are checked for presence, not for being numbers: size with x "wide" is valid,
    // move without y is not. The iconize value is compared with its case, and only the chat
    // window's root needs an owner.
    const struct {
        const char* name;
        bool chat;
        const char* text;
        bool valid;
    } cases[] = {
        {"move", true, "<room owner='team'>\n<method name='move'><param name='x' value='10'/><param name='y' value='20'/></method></room>", true},
        {"no owner", true, "<room>\n<method name='move'><param name='x'/><param name='y'/></method></room>", false},
        {"move without y", true, "<room owner='t'>\n<method name='move'><param name='x' value='1'/></method></room>", false},
        {"size, x not a number", true, "<room owner='t'> <method name='size'><param name='x' value='wide'/><param name='y' value='5'/></method></room>", true},
        {"minize true", true, "<room owner='t'>\n<method name='minize'><param name='iconize' value='true'/></method></room>", true},
        {"minize TRUE", true, "<room owner='t'>\n<method name='minize'><param name='iconize' value='TRUE'/></method></room>", false},
        {"unknown method", true, "<room owner='t'>\n<method name='close'/></room>", false},
        {"maxize after a line break", false, "<mainwin>\n<method name='maxize'/></mainwin>", true},
        {"maxize as the first child", false, "<mainwin><method name='maxize'/></mainwin>", false},
        {"method not second", false, "<mainwin>\n<other/><method name='maxize'/></mainwin>", false},
        {"chat root for the main window", false, "<room owner='t'>\n<method name='maxize'/></room>", false},
        {"main root for a chat window", true, "<mainwin owner='t'>\n<method name='maxize'/></mainwin>", false},
        {"not XML", false, "<mainwin>\n<method name='maxize'>", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Filled with marker text, so a reader that writes to the command before it refuses the
        // document is noticed.
        WindowCommand command{"before", "before", {}};
        const bool valid = c.chat ? ReadChatWindowCommand(c.text, &command) : ReadMainWindowCommand(c.text, &command);
        EXPECT_EQ(valid, c.valid);
        if (!valid) {
            EXPECT_EQ(command.method, "before");  // left as it was
        }
    }
    WindowCommand command;
    ASSERT_TRUE(ReadChatWindowCommand("<room owner='team'>\n<method name='size'><param name='x' value='3'/>"
                                      "<param name='extra' value='e'/><param name='y' value='4'/></method></room>",
                                      &command));
    EXPECT_EQ(command.owner, "team");
    EXPECT_EQ(command.method, "size");
    // Parameters keep document order, including one the method does not need. The count is
    // asserted because the next line indexes into the list.
    ASSERT_EQ(command.params.size(), 3u);
    EXPECT_EQ(command.params[1], std::make_pair(wxString("extra"), wxString("e")));
}

// Root and element names match in any case here, unlike the rooms and proxy roots. The first node
// that is no message ends the read, even a single space, but the document stays valid with what
// was read so far; an incomplete message is merely skipped.
TEST(AutomationDocuments, MessageTypesEndAtTheFirstOtherNode) {
    const struct {
        const char* name;
        const char* text;
        bool valid;
        size_t count;
    } cases[] = {
        {"two", "<messagetype><message id='a' label='A'/><message id='b' label='B'/></messagetype>", true, 2},
        {"any case", "<MessageType><MESSAGE id='a' label='A'/></MessageType>", true, 1},
        {"one space ends it", "<messagetype> <message id='a' label='A'/><message id='b' label='B'/></messagetype>",
         true, 0},
        {"incomplete passed over",
         "<messagetype><message id='a'/><message label='B'/><message id='c' label='C'/></messagetype>", true, 1},
        {"other element ends it", "<messagetype><message id='a' label='A'/><x/><message id='b' label='B'/></messagetype>",
         true, 1},
        {"wrong root", "<types><message id='a' label='A'/></types>", false, 0},
        {"not XML", "<messagetype>", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<MessageTypeItem> types;
        EXPECT_EQ(ReadMessageTypeDocument(c.text, &types), c.valid);
        EXPECT_EQ(types.size(), c.count);
    }
}

TEST(AutomationDocuments, ProxyDocumentsSetTheCoreAndKeepPasswordsOutOfTheFile) {
    talvix::test::TempAppHome home;
    // The rows build on each other, because the settings persist from one to the next. The refused
    // document without a port expects mode 2 only because the first row set it, and the repeated
    // http rows switch the proxy on again so that the following 0 is a real change. Type 1 gives
    // mode 2, type 4 gives mode 1, and other types give 0.
    const struct {
        const char* name;
        const char* text;
        bool applied;
        int mode;
    } cases[] = {
        {"socks5", "<proxy><type>1</type><address addr='10.0.0.1' port='1080'/><auth username='s' password='sock-pw'/></proxy>", true, 2},
        {"socks5 without port", "<proxy><type>1</type><address addr='10.0.0.9' port=''/></proxy>", false, 2},
        {"http, later element wins", "<proxy><address addr='x' port='1'/><type>4</type><auth username='h' password='http-pw'/><address addr='10.0.0.2' port='3128'/></proxy>", true, 1},
        {"type not a whole number", "<proxy><type>4x</type><address addr='a' port='1'/></proxy>", true, 0},
        // White space and a sign are no part of a decimal number either.
        {"http again", "<proxy><type>4</type><address addr='10.0.0.2' port='3128'/><auth username='h' password='http-pw'/></proxy>", true, 1},
        {"type with a leading space", "<proxy><type> 4</type><address addr='a' port='1'/></proxy>", true, 0},
        {"http once more", "<proxy><type>4</type><address addr='10.0.0.2' port='3128'/><auth username='h' password='http-pw'/></proxy>", true, 1},
        {"type with a plus", "<proxy><type>+4</type><address addr='a' port='1'/></proxy>", true, 0},
        {"wrong root", "<Proxy><type>1</type></Proxy>", false, 0},
        {"type 7 switches it off", "<proxy><type>7</type></proxy>", true, 0},
        {"no type", "<proxy/>", true, 0},
        {"not XML", "<proxy>", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ApplyProxyDocument(c.text), c.applied);
        // Checked for refused documents too: they must leave the mode of the row before in place.
        EXPECT_EQ(GetConfig_Proxy(), c.mode);
    }
    // Switching off leaves the stored proxies as they were.
    EXPECT_EQ(GetConfig_ProxyServerIP(), "10.0.0.1");
    EXPECT_EQ(GetConfig_ProxyServerPort(), "1080");
    EXPECT_EQ(GetConfig_ProxyUserName(), "s");
    EXPECT_EQ(GetConfig_ProxyPass(), "sock-pw");
    // The http proxy has its own set of settings beside the socks one. Its address is the last of
    // the two in the document, and the rows with address "a" and an unusable type did not
    // overwrite it.
    EXPECT_EQ(GetConfig_Http_ProxyServerIP(), "10.0.0.2");
    EXPECT_EQ(GetConfig_Http_ProxyServerPort(), "3128");
    EXPECT_EQ(GetConfig_Http_ProxyUserName(), "h");
    EXPECT_EQ(GetConfig_Http_ProxyPass(), "http-pw");

    std::ifstream in(talGetConfigFile().utf8_string());
    std::stringstream settings;
    settings << in.rdbuf();
    // Finding the address proves that the file was written and read. Without this, the two
    // password checks below would also pass on an empty or unopened file.
    EXPECT_NE(settings.str().find("10.0.0.2"), std::string::npos);
    EXPECT_EQ(settings.str().find("sock-pw"), std::string::npos);
    EXPECT_EQ(settings.str().find("http-pw"), std::string::npos);
}
