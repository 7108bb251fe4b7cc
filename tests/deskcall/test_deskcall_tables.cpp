// The desk-phone library without a socket or a window: tunnel records in
// and out, request lines and ids, and the call-message dispatch, each
// against recording stand-ins; and the rules of the server's answer that
// names the desk-phone service.
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "DeskphoneManager.h"
#include "SessionId.h"
#include "SessionWindowMap.h"
#include "TunnelChannel.h"
#include "deskcall_recorders.h"
#include "wxXml2.h"

using namespace deskcall::test;

namespace {

/// A channel that notes each payload it gets as "<id>:<payload>:<from or ->".
class NotingChannel : public TunnelChannel {
public:
    // Registers itself with the tunnel, so declaring a channel is enough to connect it, and the
    // order of declaration is the order of registration.
    NotingChannel(KoltTunnel& tunnel, uint32_t channelId, std::vector<std::string>* log)
        : TunnelChannel(tunnel), m_id(channelId), m_log(log) {
        tunnel.AddChannel(this);
    }
    uint32_t id() const override { return m_id; }
    // A null sender is noted as "-", which keeps it apart from an empty text. The payload is taken
    // by its length, as it has no terminator.
    void receive(const uint8_t* payload, size_t length, const std::string* from) override {
        m_log->push_back(std::to_string(m_id) + ":" + std::string(reinterpret_cast<const char*>(payload), length) +
                         ":" + (from ? *from : "-"));
    }

private:
    uint32_t m_id;
    // Shared by the channels of one test, so the log also shows in which order they were served.
    std::vector<std::string>* m_log;
};

std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

/// A decoded record the tunnel wrote.
struct Written {
    uint32_t channel = 0, second = 0;
    std::string from, to;
    std::vector<uint8_t> payload;
};

// Reads the fields in the order Record writes them: two words, then sender, addressee and payload,
// each behind its own length. The bytes are copied into Written, so the result does not depend on
// the record afterwards.
Written Decode(const std::vector<uint8_t>& record) {
    Written w;
    deskcall::WireReader reader(record.data(), record.size());
    const uint8_t *a = nullptr, *b = nullptr, *p = nullptr;
    uint32_t l1 = 0, l2 = 0, l3 = 0;
    EXPECT_TRUE(reader.Word(&w.channel) && reader.Word(&w.second) && reader.Counted(&a, &l1) &&
                reader.Counted(&b, &l2) && reader.Counted(&p, &l3));
    // A length that is too small would leave bytes over, so this checks the record's end as well
    // as its start.
    EXPECT_EQ(reader.Remaining(), 0u);
    w.from.assign(reinterpret_cast<const char*>(a), l1);
    w.to.assign(reinterpret_cast<const char*>(b), l2);
    w.payload.assign(p, p + l3);
    return w;
}

/// A request line the client wrote: "id type line".
std::string RequestOf(const std::vector<uint8_t>& record) {
    const Written w = Decode(record);
    // Requests travel on channel 100; their payload is an id word, a type word and the counted
    // line. Id 2, type 1024 and its text become "2 1024 makeCall 8002 S2".
    EXPECT_EQ(w.channel, 100u);
    deskcall::WireReader reader(w.payload.data(), w.payload.size());
    uint32_t id = 0, type = 0, n = 0;
    const uint8_t* text = nullptr;
    EXPECT_TRUE(reader.Word(&id) && reader.Word(&type) && reader.Counted(&text, &n));
    return std::to_string(id) + " " + std::to_string(type) + " " + std::string(reinterpret_cast<const char*>(text), n);
}

// Overwrites four bytes in place, lowest byte first, so 0xFFFFFFFC is stored as FC FF FF FF. The
// size stays as it was, and offset + 3 must lie inside the vector.
void SetWord(std::vector<uint8_t>& bytes, size_t offset, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace

TEST(DeskcallTunnel, ReceivedRecordsReachTheirChannelsOrNothing) {
    const std::vector<uint8_t> good = Record(100, "svc", "me", Bytes("pay"));
    std::vector<uint8_t> longPayloadClaim = good;
    // The third length follows two words and the first length (12 bytes), "svc" (3), the second
    // length (4) and "me" (2), which puts it at offset 21. Three payload bytes remain, so a claim
    // of 4 is one too many.
    SetWord(longPayloadClaim, 12 + 3 + 4 + 2, 4);  // L3 one past the end
    std::vector<uint8_t> wrappingLengths = Record(100, "svc", "me", Bytes("pay"));
    // Offset 8 is the sender's length. Adding the other two lengths and the 20 fixed bytes,
    // 0xFFFFFFF0 + 2 + 3 + 20 comes to 9 in 32 bits. That is below the record's 28 bytes, so a
    // check on such a sum would let it through.
    SetWord(wrappingLengths, 8, 0xFFFFFFF0u);  // L1 + L2 + L3 would wrap a 32-bit sum
    std::vector<uint8_t> withTail = good;
    withTail.push_back('x');
    // Rows that cannot be decoded in full expect an empty log and the old peer text: a sender that
    // was readable before the fault must not be stored. The cuts at 11 and 14 bytes fall inside
    // the first length word and inside "svc".
    const struct {
        const char* what;
        std::vector<uint8_t> datagram;
        std::vector<std::string> delivered;
        const char* peerAfter;  // the stored peer text (it was "before")
    } cases[] = {
        {"channel 0 reaches both, in order", Record(0, "svc", "", Bytes("p")), {"100:p:svc", "1001:p:svc"}, "svc"},
        {"channel 7 reaches none but its sender is kept", Record(7, "svc7", "", Bytes("p")), {}, "svc7"},
        {"channel 100 reaches only its channel", good, {"100:pay:svc"}, "svc"},
        {"channel 1001 reaches only its channel", Record(1001, "svc", "", Bytes("c")), {"1001:c:svc"}, "svc"},
        {"empty payload", Record(100, "svc", "", {}), {"100::svc"}, "svc"},
        {"no sender text keeps the peer", Record(100, "", "", Bytes("p")), {"100:p:-"}, "before"},
        {"bytes after the payload are ignored", withTail, {"100:pay:svc"}, "svc"},
        {"zero-length datagram", {}, {}, "before"},
        {"shorter than its fixed words", std::vector<uint8_t>(good.begin(), good.begin() + 11), {}, "before"},
        {"cut inside the sender text", std::vector<uint8_t>(good.begin(), good.begin() + 14), {}, "before"},
        {"payload length past the end", longPayloadClaim, {}, "before"},
        {"lengths near 2^32", wrappingLengths, {}, "before"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingTunnel tunnel;
        std::vector<std::string> log;
        NotingChannel requests(tunnel, 100, &log);
        NotingChannel calls(tunnel, 1001, &log);
        // The constructor has already added this channel, so a second attempt must be refused;
        // otherwise each payload would arrive twice.
        EXPECT_FALSE(tunnel.AddChannel(&requests));
        // Gives the tunnel a known peer to keep or replace. Channel 99 has no listener, so the log
        // stays empty. The size is five words of 4 bytes plus the 6 letters of "before".
        tunnel.Receive(Record(99, "before", "", {}).data(), 20 + 6);
        tunnel.Receive(c.datagram.data(), c.datagram.size());
        EXPECT_EQ(log, c.delivered);
        EXPECT_EQ(tunnel.GetPeerAddressText(), c.peerAfter);
        // Receiving alone, whether the datagram is good or bad, sends nothing back.
        EXPECT_TRUE(tunnel.written.empty());
    }
}

TEST(DeskcallTunnel, SentRecordsCarryBothAddressTexts) {
    RecordingTunnel tunnel("192.0.2.7");
    // Before anything came: no addressee.
    EXPECT_EQ(tunnel.Send({}, 100), 20u + 9u);
    // Channel 7 has no listener, yet its sender becomes the addressee of the next Send.
    tunnel.Receive(Record(7, "svc-local", "", {}).data(), 20 + 9);
    // Five words, two address texts of 9 characters and 3 payload bytes: 20 + 9 + 9 + 3 = 41.
    EXPECT_EQ(tunnel.Send(Bytes("abc"), 1001), 20u + 9u + 9u + 3u);
    const std::string given = "given";
    // An explicit addressee wins over the stored peer and also replaces it, as the check on
    // GetPeerAddressText below shows.
    tunnel.Send(Bytes("z"), 100, &given);
    ASSERT_EQ(tunnel.written.size(), 3u);
    const Written first = Decode(tunnel.written[0]), second = Decode(tunnel.written[1]),
                  third = Decode(tunnel.written[2]);
    EXPECT_EQ(first.channel, 100u);
    EXPECT_EQ(first.second, 0u);
    EXPECT_EQ(first.from, "192.0.2.7");
    EXPECT_EQ(first.to, "");
    EXPECT_TRUE(first.payload.empty());
    EXPECT_EQ(second.channel, 1001u);
    EXPECT_EQ(second.to, "svc-local");
    EXPECT_EQ(second.payload, Bytes("abc"));
    EXPECT_EQ(third.to, "given");
    EXPECT_EQ(tunnel.GetPeerAddressText(), "given");

    // A null argument skips SetLocalAddress, so the tunnel is not initialized: Send must return 0
    // and never reach WriteRecord.
    RecordingTunnel unset(nullptr);
    EXPECT_FALSE(unset.Initialized());
    EXPECT_EQ(unset.Send(Bytes("x"), 100), 0u);
    EXPECT_TRUE(unset.written.empty());
}

TEST(DeskcallRequests, LinesIdsAndRefusals) {
    // One client serves all rows, so ids run on from row to row and the order of the table
    // matters: adding or moving a row that takes an id shifts the later ones.
    RecordingClient rig;
    CallLib& lib = rig.client;
    const std::string session = "{0A1B2C3D-0001-00ab-0102-030405060708}";
    // At 80 characters it is longer than the 63 that clearCall writes.
    const std::string longSession(80, 'S');
    const struct {
        const char* what;
        // Held as a function so that the request is sent inside the loop, after the record count
        // is taken, and not while the table is being built.
        std::function<uint32_t()> send;
        uint32_t id;
        // Null marks the row whose line is computed in the loop from longSession. In the sent
        // rows, type 1024 goes with a numbered request and type 0 with id 0.
        const char* request;  // "id type line"; empty: nothing sent
    } cases[] = {
        {"first call takes id 1", [&] { return lib.makeCall("8001", session); }, 1, "1 1024 makeCall 8001 {0A1B2C3D-0001-00ab-0102-030405060708}"},
        {"sign-in has id 0", [&] { return lib.login(); }, 0, "0 0 login"},
        {"next call takes id 2", [&] { return lib.makeCall("8002", "S2"); }, 2, "2 1024 makeCall 8002 S2"},
        {"redial writes its numbers", [&] { return lib.setReDial("9", 3, 40); }, 3, "3 1024 setReDial 9 3 40"},
        {"an empty argument is only its space", [&] { return lib.setQuickDial(""); }, 0, "0 0 setQuickDial "},
        {"answer names the session only", [&] { return lib.takeCall(CallId(session, "8001")); }, 0,
         "0 0 takeCall {0A1B2C3D-0001-00ab-0102-030405060708}"},
        {"a long session id is cut at 63", [&] { return lib.clearCall(CallId(longSession, "8001")); }, 0, nullptr},
        {"transfer names session and number", [&] { return lib.transferCall(CallId("S3", "8001"), "8003"); }, 0,
         "0 0 transferCall S3 8003"},
        {"conference joins session and numbers", [&] { return lib.conferenceCall("S4", "1;2"); }, 0,
         "0 0 conferenceCall S4 1;2"},
        {"call history", [&] { return lib.getCallHistory(1, 2); }, 4, "4 1024 getCallHistory 1 2"},
        {"a space in a number is refused", [&] { return lib.makeCall("80 01", "S5"); }, 0, ""},
        {"a line feed in a number is refused", [&] { return lib.makeCall("8001\nlogout", "S5"); }, 0, ""},
        {"a control character in a transfer is refused", [&] { return lib.transferCall(CallId("S6", "1"), "1\t2"); },
         0, ""},
        {"a refusal takes no id", [&] { return lib.getPhonePrefix(); }, 5, "5 1024 getPhonePrefix"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A refusal and a request without a number both return 0, so only the count of written
        // records tells them apart.
        const size_t before = rig.tunnel.written.size();
        EXPECT_EQ(c.send(), c.id);
        const std::string expected =
            c.request ? c.request : "0 0 clearCall " + longSession.substr(0, 63);
        if (expected.empty()) {
            EXPECT_EQ(rig.tunnel.written.size(), before);
        } else {
            // Fatal, because reading the last record makes sense only if this row has written
            // exactly one.
            ASSERT_EQ(rig.tunnel.written.size(), before + 1);
            EXPECT_EQ(RequestOf(rig.tunnel.written.back()), expected);
        }
    }
}

TEST(DeskcallRequests, SessionIdsAreFreshBracedIdentifiers) {
    // Groups of 8, 4, 4, 4 and 12 hex digits in braces. The third group takes lower-case letters
    // and the others upper-case, so changing the case of the whole id would break the match.
    const std::regex form("\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9a-f]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}");
    std::set<std::string> seen;
    for (int i = 0; i < 20; ++i) {
        const std::string id = NewSessionId();
        EXPECT_TRUE(std::regex_match(id, form)) << id;
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 20u);
}

TEST(DeskcallCallMessages, EachCodeReachesTheLogicAsItsTableSays) {
    const std::string trailing = "note";
    // Fills a 64-byte field to its last byte. The session field (offset 10) then runs straight
    // into the number field (offset 74), so a reader looking only for a NUL would join the two.
    const std::string fullField(64, 'A');  // no NUL inside the field
    // The expected texts follow RecordingLogic's formats, so their spaces count: "busy S 8001 "
    // ends in one because the trailing text is empty, and "idle  8001;8002 note" has two in a row
    // because the session is empty.
    const struct {
        const char* what;
        std::vector<uint8_t> payload;
        uint32_t channel;
        std::vector<std::string> heard;
    } cases[] = {
        {"0x2 rings", CallMessage(0x2, "S", "8001"), 1001, {"state S 8001 响铃中"}},
        {"0x100 rings", CallMessage(0x100, "S", "8001"), 1001, {"state S 8001 响铃中"}},
        {"0x200 talks", CallMessage(0x200, "S", "8001;8002"), 1001, {"state S 8001;8002 通话中"}},
        {"0x800 holds", CallMessage(0x800, "S", "8001"), 1001, {"state S 8001 保持中"}},
        {"0x8000 conferences", CallMessage(0x8000, "S", "8001"), 1001, {"state S 8001 会议中"}},
        {"0x200000 rings", CallMessage(0x200000, "S", "8001"), 1001, {"state S 8001 响铃中"}},
        {"0x1000 line busy", CallMessage(0x1000, "S", "8001"), 1001, {"busy S 8001 "}},
        {"0x20000 line busy", CallMessage(0x20000, "S", "8001"), 1001, {"busy S 8001 "}},
        {"0x40000 line idle with its trailing text", CallMessage(0x40000, "", "8001;8002", &trailing), 1001,
         {"idle  8001;8002 note"}},
        {"0x400 is ignored", CallMessage(0x400, "S", "8001"), 1001, {}},
        {"fields without NUL are read to their end", CallMessage(0x100, fullField, fullField), 1001,
         {"state " + fullField + " " + fullField + " 响铃中"}},
        {"channel 0 reaches the call channel too", CallMessage(0x100, "S", "8001"), 0, {"state S 8001 响铃中"}},
        {"kind 1 goes to its own entry", CallMessage(0x100, "S", "8001", &trailing, 1), 1001, {"kind1 note"}},
        {"kind 2 is ignored", CallMessage(0x100, "S", "8001", nullptr, 2), 1001, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new client for each row, so nothing heard earlier can satisfy or spoil the comparison.
        RecordingClient rig;
        const std::vector<uint8_t> record = Record(c.channel, "svc", "", c.payload);
        rig.tunnel.Receive(record.data(), record.size());
        // Compares the whole list, so a second call to the logic fails as surely as a missing one.
        // In the channel 0 row this also shows that the request channel, which gets the same
        // payload, passes nothing on.
        EXPECT_EQ(rig.logic.heard, c.heard);
    }
}

TEST(DeskcallCallMessages, MalformedPayloadsAreDropped) {
    std::vector<uint8_t> shortMessage = CallMessage(0x100, "S", "8001");
    // The fixed part is 138 bytes, so this leaves 137, one short of a complete message.
    shortMessage.pop_back();
    const std::string text = "abc";
    std::vector<uint8_t> longTrailing = CallMessage(0x100, "S", "8001", &text);
    // The trailing text's length word sits right behind the 138 fixed bytes. It now claims far
    // more than the 3 bytes that follow.
    SetWord(longTrailing, 138, 0xFFFFFFFFu);
    std::vector<uint8_t> cutTrailingLength = CallMessage(0x100, "S", "8001");
    // One byte where a four-byte length should begin. A message may end after its fixed part, but
    // not in the middle of this word.
    cutTrailingLength.push_back(1);
    // Id 9, type 0x400 and a counted text: the well-formed case, which the overlong copy differs
    // from only in its length word.
    std::vector<uint8_t> notification;
    deskcall::PutWord(notification, 9);
    deskcall::PutWord(notification, 0x400);
    deskcall::PutCounted(notification, "ring");
    std::vector<uint8_t> overlongNotification = notification;
    // Offset 8 is the text length, behind id and type. In 32 bits 0xFFFFFFFC + 12 wraps to 8, less
    // than the 16 bytes present, so the length has to be compared with what remains.
    SetWord(overlongNotification, 8, 0xFFFFFFFCu);
    // Type 1 marks an answer, here to id 3. This client has sent no request, so nothing is waiting
    // for it and the logic must hear nothing.
    std::vector<uint8_t> answer;
    deskcall::PutWord(answer, 3);
    deskcall::PutWord(answer, 1);
    deskcall::PutCounted(answer, "ok");
    // Ends after the id and type words, with no length word at all. It is dropped rather than
    // passed on as an empty text.
    std::vector<uint8_t> emptyNotification;
    deskcall::PutWord(emptyNotification, 4);
    deskcall::PutWord(emptyNotification, 0x400);
    const struct {
        const char* what;
        uint32_t channel;
        std::vector<uint8_t> payload;
        std::vector<std::string> heard;
    } cases[] = {
        {"call message one byte short", 1001, shortMessage, {}},
        {"trailing length past the end", 1001, longTrailing, {}},
        {"trailing length cut", 1001, cutTrailingLength, {}},
        {"a notification with text reaches the logic", 100, notification, {"notification 9 ring"}},
        {"a notification text past the end", 100, overlongNotification, {}},
        {"a notification without text", 100, emptyNotification, {}},
        {"an answer waits for nothing", 100, answer, {}},
        {"a request payload under 8 bytes", 100, {1, 0, 0, 0, 0x00, 0x04}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingClient rig;
        const std::vector<uint8_t> record = Record(c.channel, "svc", "", c.payload);
        rig.tunnel.Receive(record.data(), record.size());
        EXPECT_EQ(rig.logic.heard, c.heard);
        // Dropped messages are not answered either; the client stays silent towards the service.
        EXPECT_TRUE(rig.tunnel.written.empty());
    }
}

TEST(DeskcallServiceAddress, RepliesNameAServiceOnlyWithinTheRules) {
    // Ports 1 and 65535 are the accepted ends, with 0 and 65536 just outside. "56x" must be
    // refused as a whole, not read as 56. A bracketed IPv6 host passes, a host with a space or
    // slash does not, and an unrelated element before the service is skipped.
    const struct {
        const char* query;
        const char* host;  // nullptr: none configured
        unsigned short port;
    } cases[] = {
        {"<service host='pbx.example.org' port='5611'/>", "pbx.example.org", 5611},
        {"<service host='[::1]' port='65535'/>", "[::1]", 65535},
        {"<other/><service host='10.0.0.9' port='1'/>", "10.0.0.9", 1},
        {"", nullptr, 0},
        {"<service host='pbx' port='0'/>", nullptr, 0},
        {"<service host='pbx' port='65536'/>", nullptr, 0},
        {"<service host='pbx' port='56x'/>", nullptr, 0},
        {"<service host='pbx'/>", nullptr, 0},
        {"<service port='5611'/>", nullptr, 0},
        {"<service host='pbx example' port='5611'/>", nullptr, 0},
        {"<service host='pbx/../x' port='5611'/>", nullptr, 0},
    };
    DeskphoneManager* manager = DeskphoneManager::GetInstance();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        DeskphoneManager::Service known;
        // The manager is a shared instance, so each row starts from a configured service. A
        // refused reply must then clear it: merely leaving the old one in place would fail the
        // IsConfigured check.
        known.host = "known";
        known.port = 7;
        manager->SetService(known);
        wxXml2Document doc;
        ASSERT_TRUE(doc.LoadFromString(wxString("<query xmlns='jabber:iq:talvix:deskphone'>") + c.query + "</query>"));
        EXPECT_EQ(manager->TakeReply(doc.GetRoot()), c.host != nullptr);
        EXPECT_EQ(manager->GetService().IsConfigured(), c.host != nullptr);
        if (c.host) {
            EXPECT_EQ(manager->GetService().host, c.host);
            EXPECT_EQ(manager->GetService().port, c.port);
        }
    }
}

TEST(DeskcallSessionWindows, LookingUpUnknownSessionsAddsNoEntries) {
    // Session ids arrive from the service; a look-up must not make the map grow.
    SessionWindowMap& map = SessionWindowMap::Get();
    // The map is shared by the whole process and may already hold entries, so the test compares
    // with this count instead of zero.
    const size_t before = map.EntryCount();
    for (int i = 0; i < 1000; ++i)
        EXPECT_EQ(map.Find(wxString::Format("{unknown-session-%d}", i)), nullptr);
    // Clearing an id that was never registered must not create an entry for it either.
    map.ClearEntry("{never-registered}", nullptr);
    EXPECT_EQ(map.EntryCount(), before);
}
