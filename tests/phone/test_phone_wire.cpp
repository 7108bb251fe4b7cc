// The command frame: writing, measuring, parsing and reassembling a stream.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

#include "CommandFrame.h"
#include "FrameAssembler.h"
#include "FrameReader.h"
#include "PhoneCodes.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Returns the built frame as a plain byte copy. The body is measured as a C string, so it cannot
// hold a zero byte, and a null body stays distinct from an empty one. The fixed default sequence
// keeps the shared counter out of tests that do not ask for kNextSequence.
Bytes Frame(uint8_t kind, uint8_t code, const char* body, int64_t sequence = 7) {
    int length = 0;
    auto frame = BuildCommandFrame(body, body ? static_cast<int>(std::string(body).size()) : 0, kFrameMarker, sequence,
                                   kind, code, &length);
    EXPECT_TRUE(frame);
    // The length reported through the out parameter has to agree with the buffer's own size.
    EXPECT_EQ(static_cast<size_t>(length), frame->Size());
    return Bytes(frame->Data(), frame->Data() + frame->Size());
}

// Takes ints so that numbers and character literals mix in one list; each value is cut to its low
// byte.
Bytes Raw(std::initializer_list<int> bytes) {
    Bytes out;
    for (int b : bytes) out.push_back(static_cast<uint8_t>(b));
    return out;
}

// Glues the parts in list order, which stands for several frames, or pieces of frames, arriving in
// one read.
Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

// Holds a copy of what one frame carried, because the parsed frame is gone when the callback
// returns. Comparing vectors of these checks count, order and content at once.
struct Seen {
    int kind;
    int code;
    std::string body;
    bool operator==(const Seen& o) const { return kind == o.kind && code == o.code && body == o.body; }
};

// GoogleTest picks this up when a comparison fails, so the message shows readable fields instead
// of raw object bytes.
std::ostream& operator<<(std::ostream& os, const Seen& s) {
    return os << "{kind " << s.kind << ", code " << s.code << ", \"" << s.body << "\"}";
}

/// Feeds `chunks` to one assembler and parses every frame it hands out.
std::vector<Seen> Reassemble(const std::vector<Bytes>& chunks, FrameAssembler* assembler = nullptr) {
    FrameAssembler local;
    // A caller passes its own assembler when it wants to look at Pending or Skipped after the last
    // chunk.
    FrameAssembler& a = assembler ? *assembler : local;
    std::vector<Seen> seen;
    for (const Bytes& chunk : chunks) {
        // One chunk may yield no frame, one or several; bytes of an unfinished frame wait inside
        // the assembler for the next chunk.
        a.Feed(chunk.data(), chunk.size(), [&](const uint8_t* data, int length) {
            // A fresh object for each frame, so no field can be left over from the frame before.
            CommandFrame frame;
            const int kind = frame.Parse(data, length);
            // The slice handed out must measure to exactly its own length, with no bytes of a
            // neighbouring frame attached.
            EXPECT_EQ(GetFrameLength(data, length), length);
            seen.push_back({kind, frame.GetCode(), frame.GetBody()});
        });
    }
    return seen;
}

TEST(CommandFrameWrite, HeaderAndBodyAreBigEndianWithTheLengthField) {
    struct Case {
        const char* name;
        uint8_t kind;
        uint8_t code;
        const char* body;
        Bytes expected;
    };
    // Expected layout: marker in byte 0, sequence in bytes 1 to 4, kind in 5, code in 6, length
    // field in 7 and 8, body from 9 on. The field counts only the body, so "Login" gives 5 and an
    // empty event text gives 0. The state and keep-alive rows with a null body carry 9 instead,
    // the size of the header.
    const Case cases[] = {
        {"command", FRAME_COMMAND, 0, "Login", Raw({2, 1, 2, 3, 4, 1, 0, 0, 5, 'L', 'o', 'g', 'i', 'n'})},
        {"event with text", FRAME_EVENT, Sipagent_Call_CALLING, "ab", Raw({2, 1, 2, 3, 4, 4, 12, 0, 2, 'a', 'b'})},
        {"event with empty text", FRAME_EVENT, Sipagent_Call_HANGUP, "", Raw({2, 1, 2, 3, 4, 4, 14, 0, 0})},
        {"state has no body and field 9", FRAME_STATE, CALLSTATE_TALKING, nullptr, Raw({2, 1, 2, 3, 4, 25, 4, 0, 9})},
        {"bare keep-alive", FRAME_HANDSHAKE, 0, nullptr, Raw({2, 1, 2, 3, 4, 127, 0, 0, 9})},
        {"keep-alive with text", FRAME_HANDSHAKE, 0, "app", Raw({2, 1, 2, 3, 4, 127, 0, 0, 3, 'a', 'p', 'p'})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The four sequence bytes all differ, so a swapped byte order shows up at once.
        EXPECT_EQ(Frame(c.kind, c.code, c.body, 0x01020304), c.expected);
    }
}

TEST(CommandFrameWrite, LongBodiesGrowTheBufferAndOverlongOnesAreRefused) {
    // 3000 bytes do not fit the buffer's inline block, so this frame also exercises growth; the
    // total is 9 + 3000 = 3009.
    const std::string body(3000, 'x');
    int length = 0;
    auto frame = BuildCommandFrame(body.data(), 3000, kFrameMarker, 0, FRAME_EVENT, 0, &length);
    ASSERT_TRUE(frame);
    EXPECT_EQ(length, 3009);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(frame->Data()) + 9, 3000), body);
    // 3000 is 0x0BB8, so byte 7 holds 0x0B and byte 8 holds 0xB8; a body under 256 bytes would
    // leave the high byte untested.
    EXPECT_EQ(frame->Data()[7], 3000 >> 8);
    EXPECT_EQ(frame->Data()[8], 3000 & 0xff);

    // One byte over the limit and a negative length both give an empty result rather than a
    // truncated frame. The limit itself is accepted, as LargestBodyArrivesInReceiveSizedPieces
    // shows.
    const std::string tooLong(kMaxFrameBodyLength + 1, 'x');
    EXPECT_FALSE(BuildCommandFrame(tooLong.data(), static_cast<int>(tooLong.size()), kFrameMarker, 0, FRAME_COMMAND, 0));
    EXPECT_FALSE(BuildCommandFrame("x", -1, kFrameMarker, 0, FRAME_COMMAND, 0));
}

TEST(CommandFrameWrite, BufferKeepsItsBytesWhenItLeavesTheInlineBlock) {
    FrameBuffer buffer;
    std::vector<uint8_t> pattern(FrameBuffer::kInlineCapacity);
    // Neighbouring bytes differ, so a copy shifted by one position would not compare equal.
    for (size_t i = 0; i < pattern.size(); ++i) pattern[i] = static_cast<uint8_t>(i * 7);
    buffer.PutBytes(pattern.data(), pattern.size());
    // Filling the inline block exactly must not trigger growth; only the next four bytes do.
    EXPECT_EQ(buffer.Capacity(), FrameBuffer::kInlineCapacity);
    buffer.PutUInt32BE(0xA1B2C3D4u);
    // A third of 1024 is 341, which beats the minimum of 100, so the capacity becomes 1369 while
    // only 1028 bytes are in use.
    EXPECT_EQ(buffer.Capacity(), 1024u + 341u + 4u);  // old + max(old / 3, 100) + needed
    ASSERT_EQ(buffer.Size(), 1028u);
    EXPECT_TRUE(std::equal(pattern.begin(), pattern.end(), buffer.Data()));
    EXPECT_EQ(buffer.Data()[1024], 0xA1);
    EXPECT_EQ(buffer.Data()[1027], 0xD4);
}

TEST(CommandFrameWrite, SequenceNumbersCountEveryFrameAcrossKindsAndThreads) {
    // Reads bytes 1 to 4 back as a big-endian number. Widening before the shift keeps a first byte
    // of 0x80 or more from reaching the sign bit of an int.
    const auto sequenceOf = [](const Bytes& f) {
        return (uint32_t(f[1]) << 24) | (uint32_t(f[2]) << 16) | (uint32_t(f[3]) << 8) | f[4];
    };
    // The counter is shared, so its present value is read here and the later checks are relative
    // to it.
    const uint32_t first = sequenceOf(Frame(FRAME_COMMAND, 0, "Login", kNextSequence));
    EXPECT_EQ(sequenceOf(Frame(FRAME_STATE, 0, nullptr, kNextSequence)), first + 1);
    EXPECT_EQ(sequenceOf(Frame(FRAME_EVENT, 1, "x", kNextSequence)), first + 2);
    EXPECT_EQ(sequenceOf(Frame(FRAME_HANDSHAKE, 0, nullptr, 99)), 99u);  // an explicit number leaves the counter
    EXPECT_EQ(sequenceOf(Frame(FRAME_HANDSHAKE, 0, nullptr, kNextSequence)), first + 3);

    // Frames built on several threads at once never share a number.
    constexpr int kThreads = 4, kEach = 500;
    // Each thread appends only to its own inner vector, and the outer one has its full size before
    // any thread starts, so the test itself needs no lock.
    std::vector<std::vector<uint32_t>> got(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) {
                auto f = BuildCommandFrame(nullptr, 0, kFrameMarker, kNextSequence, FRAME_STATE, 0);
                got[t].push_back(sequenceOf(Bytes(f->Data(), f->Data() + f->Size())));
            }
        });
    // All threads must have ended before their results are read.
    for (auto& t : threads) t.join();
    // A set drops duplicates, so it reaches 4 * 500 = 2000 entries only if no number was given out
    // twice.
    std::set<uint32_t> all;
    for (const auto& v : got) all.insert(v.begin(), v.end());
    EXPECT_EQ(all.size(), size_t(kThreads * kEach));
}

TEST(CommandFrameMeasure, LengthsByKind) {
    struct Case {
        const char* name;
        Bytes frame;
        int length;
    };
    // The result depends on the header alone: the event with field 9 measures 18 although no body
    // byte is present. A state ignores its field, and a keep-alive treats 9 as "no text" but adds
    // any other valid value. The field is signed, so 0x8000 is negative and gives -1. An
    // incomplete header gives 0, which asks for more bytes, while -1 means the frame can never be
    // valid.
    const Case cases[] = {
        {"command: 9 + field", Raw({2, 0, 0, 0, 0, 1, 0, 0, 3, 'a', 'b', 'c'}), 12},
        {"event: 9 + field", Raw({2, 0, 0, 0, 0, 4, 1, 0, 0}), 9},
        {"event whose field is 9", Raw({2, 0, 0, 0, 0, 4, 1, 0, 9}), 18},
        {"state: always 9", Raw({2, 0, 0, 0, 0, 25, 2, 0, 9}), 9},
        {"state with another field", Raw({2, 0, 0, 0, 0, 25, 2, 0, 40}), 9},
        {"keep-alive, field 9", Raw({2, 0, 0, 0, 0, 127, 0, 0, 9}), 9},
        {"keep-alive, field 4", Raw({2, 0, 0, 0, 0, 127, 0, 0, 4}), 13},
        {"keep-alive, field 0", Raw({2, 0, 0, 0, 0, 127, 0, 0, 0}), 9},
        {"negative field", Raw({2, 0, 0, 0, 0, 1, 0, 0x80, 0}), -1},
        {"largest negative field", Raw({2, 0, 0, 0, 0, 4, 0, 0xff, 0xff}), -1},
        {"unknown kind", Raw({2, 0, 0, 0, 0, 9, 0, 0, 9}), -1},
        {"header not complete", Raw({2, 0, 0, 0, 0, 1, 0, 0}), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GetFrameLength(c.frame.data(), static_cast<int>(c.frame.size())), c.length);
    }
    // A null pointer counts as no data, whatever length comes with it.
    EXPECT_EQ(GetFrameLength(nullptr, 20), 0);
}

TEST(CommandFrameParse, BodiesAndTheirAbsence) {
    struct Case {
        const char* name;
        Bytes frame;
        int n;  // bytes handed to Parse; -1: the whole frame
        int kind;
        std::string body;
    };
    // Handing over 12 bytes leaves three after the header: an event keeps "abc", whereas a command
    // drops its partial body. A negative field still lets the kind be read, with an empty body.
    // Fewer than nine bytes give kind 0.
    const Case cases[] = {
        {"command", Frame(FRAME_COMMAND, 0, "MakeCall\\100"), -1, FRAME_COMMAND, "MakeCall\\100"},
        {"command with empty body", Frame(FRAME_COMMAND, 0, ""), -1, FRAME_COMMAND, ""},
        {"event text", Frame(FRAME_EVENT, 13, "通话中 100"), -1, FRAME_EVENT, "通话中 100"},
        {"event with no text carries a blank", Frame(FRAME_EVENT, 11, " "), -1, FRAME_EVENT, " "},
        {"state", Frame(FRAME_STATE, 6, nullptr), -1, FRAME_STATE, ""},
        {"bare keep-alive", Frame(FRAME_HANDSHAKE, 0, nullptr), -1, FRAME_HANDSHAKE, ""},
        {"keep-alive text", Frame(FRAME_HANDSHAKE, 0, "talvix"), -1, FRAME_HANDSHAKE, "talvix"},
        {"event cut short keeps what arrived", Frame(FRAME_EVENT, 12, "abcdef"), 12, FRAME_EVENT, "abc"},
        {"command cut short has no body", Frame(FRAME_COMMAND, 0, "Login"), 12, FRAME_COMMAND, ""},
        {"negative field has no body", Raw({2, 0, 0, 0, 0, 4, 1, 0xff, 0xf0, 'a', 'b'}), -1, FRAME_EVENT, ""},
        {"shorter than a header", Raw({2, 0, 0, 0, 0, 4, 1, 0}), -1, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CommandFrame frame;
        const int n = c.n < 0 ? static_cast<int>(c.frame.size()) : c.n;
        EXPECT_EQ(frame.Parse(c.frame.data(), n), c.kind);
        EXPECT_EQ(frame.GetBody(), c.body);
        // The length counts UTF-8 bytes, not characters, which matters for the Chinese text.
        EXPECT_EQ(frame.GetBodyLength(), static_cast<int>(c.body.size()));
    }
}

TEST(CommandFrameParse, HeaderFieldsAreRead) {
    // The top bit of this sequence number is set, so reading it through a signed type and widening
    // it would spoil the comparison.
    const Bytes bytes = Frame(FRAME_EVENT, Sipagent_Reg_SUCCESS, "注册成功", 0xFEDCBA98);
    CommandFrame frame;
    ASSERT_EQ(frame.Parse(bytes.data(), static_cast<int>(bytes.size())), FRAME_EVENT);
    EXPECT_EQ(frame.GetMarker(), kFrameMarker);
    EXPECT_EQ(frame.GetSequence(), 0xFEDCBA98u);
    EXPECT_EQ(frame.GetCode(), Sipagent_Reg_SUCCESS);
    EXPECT_EQ(frame.GetBody(), "注册成功");
}

TEST(FrameReaderTest, NeverReadsPastTheEnd) {
    const uint8_t data[5] = {1, 2, 3, 4, 5};
    FrameReader reader(data, 5);
    EXPECT_EQ(reader.GetUInt32BE(), 0x01020304u);
    // Four of the five bytes are used, so nothing has been read beyond the end yet.
    EXPECT_FALSE(reader.Overrun());
    // The last byte, 5, becomes the high half and the missing low half is 0, hence 0x0500. From
    // here on the reader reports the overrun.
    EXPECT_EQ(reader.GetUInt16BE(), 0x0500);  // the missing byte reads as 0
    EXPECT_TRUE(reader.Overrun());
    EXPECT_EQ(reader.Remaining(), 0u);

    auto owned = std::make_unique<uint8_t[]>(2);
    owned[0] = 0xAB;
    // The move hands the buffer to the reader, so it is reachable only through the reader and must
    // stay alive there for the read below.
    FrameReader owning(std::move(owned), 2);
    EXPECT_TRUE(owning.OwnsData());
    EXPECT_EQ(owning.GetByte(), 0xAB);
}

TEST(FrameAssemblerTest, StreamsOfFrames) {
    const Bytes login = Frame(FRAME_COMMAND, 0, "Login");
    const Bytes recall = Frame(FRAME_COMMAND, 0, "ReCall");
    const Bytes calling = Frame(FRAME_EVENT, 12, "正在呼叫 100");
    const Bytes state = Frame(FRAME_STATE, 1, nullptr);
    const Bytes keepAlive = Frame(FRAME_HANDSHAKE, 0, "talvix-app");
    const Bytes bareKeepAlive = Frame(FRAME_HANDSHAKE, 0, nullptr);
    const Bytes emptyEvent = Frame(FRAME_EVENT, 14, "");
    // This frame and the next have the right marker and a full header, so only the length field of
    // one and the kind of the other give a reason to drop them.
    const Bytes negative = Raw({2, 0, 0, 0, 0, 1, 0, 0x80, 0x10, 'z'});
    const Bytes unknownKind = Raw({2, 0, 0, 0, 0, 77, 0, 0, 1, 'q'});
    const Seen Login{1, 0, "Login"}, ReCall{1, 0, "ReCall"}, Calling{4, 12, "正在呼叫 100"}, State{25, 1, ""},
        KeepAlive{127, 0, "talvix-app"}, BareKeepAlive{127, 0, ""}, EmptyEvent{4, 14, ""};

    struct Case {
        const char* name;
        std::vector<Bytes> chunks;
        std::vector<Seen> frames;
        // Bytes the assembler still holds after the last chunk.
        size_t pending;
    };
    // The cuts are chosen by the layout: 4 falls within the nine header bytes, 12 is three bytes
    // into the body and 10 is one byte into it. In the held-back case the state comes out and 11
    // of the 14 bytes of "Login" stay pending. Bytes that cannot begin a frame are not kept, so
    // garbage alone leaves 0 pending.
    const Case cases[] = {
        {"one frame", {login}, {Login}, 0},
        {"two commands in one read, in order", {Join({login, recall})}, {Login, ReCall}, 0},
        {"every kind in one read", {Join({login, calling, state, keepAlive, bareKeepAlive, emptyEvent})},
         {Login, Calling, State, KeepAlive, BareKeepAlive, EmptyEvent}, 0},
        {"a keep-alive with text is stepped whole", {Join({keepAlive, login})}, {KeepAlive, Login}, 0},
        {"split inside the header", {Bytes(login.begin(), login.begin() + 4), Bytes(login.begin() + 4, login.end())},
         {Login}, 0},
        {"split inside the body", {Bytes(calling.begin(), calling.begin() + 12), Bytes(calling.begin() + 12, calling.end())},
         {Calling}, 0},
        {"end of one frame joined with the next",
         {Bytes(login.begin(), login.begin() + 10), Join({Bytes(login.begin() + 10, login.end()), state})},
         {Login, State}, 0},
        {"a frame still to come is held back", {Join({state, Bytes(login.begin(), login.begin() + 11)})}, {State}, 11},
        {"garbage before a frame is skipped", {Join({Raw({'x', 'y', 0, 0xff}), login})}, {Login}, 0},
        {"garbage between frames is skipped", {Join({login, Raw({'\r', '\n', 9}), state})}, {Login, State}, 0},
        {"a negative length drops the frame", {Join({negative, recall})}, {ReCall}, 0},
        {"an unknown kind drops the frame", {Join({unknownKind, recall})}, {ReCall}, 0},
        {"nothing but garbage", {Raw({'a', 'b', 'c'})}, {}, 0},
        {"empty read", {Bytes()}, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new assembler for each case, so bytes pending from one cannot reach the next.
        FrameAssembler assembler;
        EXPECT_EQ(Reassemble(c.chunks, &assembler), c.frames);
        EXPECT_EQ(assembler.Pending(), c.pending);
    }
}

TEST(FrameAssemblerTest, AnySplitOfAStreamGivesTheSameFrames) {
    // Six frames with one stray byte, 0x55, between the state and the keep-alive.
    const Bytes stream = Join({Frame(FRAME_COMMAND, 0, "InitPhone\\sip.example/5060/bob/pw"), Frame(FRAME_STATE, 2, nullptr),
                               Raw({0x55}), Frame(FRAME_HANDSHAKE, 0, "phoneapp"), Frame(FRAME_EVENT, 4, "100"),
                               Frame(FRAME_EVENT, 11, " "), Frame(FRAME_HANDSHAKE, 0, nullptr)});
    const std::vector<Seen> whole = Reassemble({stream});
    // Stops here if the uncut stream is misread, since every comparison below uses it as the
    // reference.
    ASSERT_EQ(whole.size(), 6u);

    // The range includes both ends, where one of the two chunks is empty.
    for (size_t cut = 0; cut <= stream.size(); ++cut) {
        SCOPED_TRACE("cut at " + std::to_string(cut));
        EXPECT_EQ(Reassemble({Bytes(stream.begin(), stream.begin() + cut), Bytes(stream.begin() + cut, stream.end())}),
                  whole);
    }
    // Single bytes put a read boundary at every position at once, so the assembler has to keep its
    // state over many calls.
    std::vector<Bytes> bytewise;
    for (uint8_t b : stream) bytewise.push_back({b});
    FrameAssembler assembler;
    EXPECT_EQ(Reassemble(bytewise, &assembler), whole);
    EXPECT_EQ(assembler.Pending(), 0u);
    // Only the 0x55 is skipped; a higher count would mean that bytes of a real frame had been
    // thrown away.
    EXPECT_EQ(assembler.Skipped(), 1u);
}

TEST(FrameAssemblerTest, LargestBodyArrivesInReceiveSizedPieces) {
    // Exactly the largest body the writer accepts, which the assembler must be able to hold in
    // full.
    const std::string body(kMaxFrameBodyLength, 'b');
    const Bytes big = Frame(FRAME_EVENT, 1, body.c_str());
    std::vector<Bytes> chunks;
    for (size_t at = 0; at < big.size(); at += 512)
        chunks.emplace_back(big.begin() + at, big.begin() + std::min(big.size(), at + 512));
    const std::vector<Seen> seen = Reassemble(chunks);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].body, body);
}

}  // namespace
