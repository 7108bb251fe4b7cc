// Rules of the file transfers that need no server: names made of what a
// peer offers, the progress percent, which addresses files come from and
// which stream hosts are reached.
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "DownloadNames.h"
#include "FileOffers.h"
#include "HttpFileTransfer.h"
#include "OfflineFile.h"
#include "TcpConnect.h"
#include "imcore_fixture.h"

namespace fs = std::filesystem;

TEST(FileTransferRules, OfferedNamesBecomePlainFileNames) {
    const struct {
        wxString offered, safe;
    } cases[] = {
        {"report.pdf", "report.pdf"},
        {"../../.bashrc", "_bashrc"},
        {"/etc/passwd", "passwd"},
        {"C:\\Users\\x\\evil.exe", "evil.exe"},
        {"a\tb\nc\x7f" "d.txt", "abcd.txt"},
        {"..", "_"},
        {".", "_"},
        {"dir/", "file"},
        {"  spaced  ", "spaced"},
        {wxString(300, 'n') + ".txt", wxString(116, 'n') + ".txt"},
        {wxString(300, 'n'), wxString(120, 'n')},
        // Written out as the offer's row shows them, never kept to turn the name around.
        {wxString::FromUTF8("invoice\xE2\x80\xAEgpj.sh"), "invoice<U+202E>gpj.sh"},
        {wxString::FromUTF8("a\xE2\x80\x8B" "b\xE2\x81\xA6.txt"), "a<U+200B>b<U+2066>.txt"},
    };
    for (const auto& c : cases) EXPECT_EQ(chatkernel::SafeDownloadName(c.offered), c.safe) << c.offered;
}

// A kept part continued later takes its name again only when it is free or
// still the empty file that held it; a file put there meanwhile stays.
TEST(FileTransferRules, AResumedPartNeverReplacesAFilePutAtItsName) {
    const talvix::test::TempAppHome home;
    const fs::path folder(home.Dir());
    const struct {
        const char* what;
        const char* atName;  // what is at the name: null for nothing
        const char* becomes;
    } cases[] = {
        {"free", nullptr, "a.txt"},
        {"its empty placeholder", "", "a.txt"},
        {"a file put there", "mine", "a (2).txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one folder, so files of the case before are removed first; a leftover "a
        // (2).txt" would change the name chosen next.
        for (const auto& entry : fs::directory_iterator(folder)) fs::remove(entry.path());
        std::ofstream(folder / "a.txt.part") << "part";
        // Writing an empty string still creates the file, which is what sets the placeholder case
        // apart from the null one, where nothing exists at the name.
        if (c.atName) std::ofstream(folder / "a.txt") << c.atName;
        const wxString file = chatkernel::ReclaimDownloadFile(folder.string(), "a.txt", (folder / "a.txt").string(),
                                                              (folder / "a.txt.part").string());
        EXPECT_EQ(fs::path(file.utf8_string()), folder / c.becomes);
        // The part must move together with the name it is given: when "mine" holds a.txt, the old
        // content is expected in "a (2).txt.part".
        std::ifstream part(folder / (std::string(c.becomes) + ".part"));
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(part), {}), "part");
        // This counts most for the third case, where a.txt must still read "mine" after the part
        // went to another name.
        if (c.atName) {
            std::ifstream kept(folder / "a.txt");
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), c.atName);
        }
    }
}

// Stream hosts a sender may not aim at: this computer's own addresses and its link's.
TEST(FileTransferRules, InternalAddressesAreKnownInBothFamilies) {
    const struct {
        const char* address;
        bool internal;
    } cases[] = {
        {"127.0.0.1", true},       {"127.1.2.3", true},     {"0.0.0.0", true},        {"0.1.2.3", true},
        {"169.254.1.1", true},     {"224.0.0.1", true},     {"239.255.255.250", true}, {"255.255.255.255", true},
        {"::1", true},             {"::", true},            {"fe80::1", true},        {"ff02::1", true},
        {"::ffff:127.0.0.1", true}, {"::ffff:169.254.9.9", true},
        {"192.0.2.10", false},     {"10.1.2.3", false},     {"169.255.0.1", false},   {"2001:db8::1", false},
        {"::ffff:192.0.2.10", false},
    };
    for (const auto& c : cases) {
        // The storage is large enough for both families and starts zeroed, so the family reads 0
        // until one of the two parses sets it.
        sockaddr_storage storage{};
        auto* v4 = reinterpret_cast<sockaddr_in*>(&storage);
        auto* v6 = reinterpret_cast<sockaddr_in6*>(&storage);
        if (inet_pton(AF_INET, c.address, &v4->sin_addr) == 1)
            v4->sin_family = AF_INET;
        else
            ASSERT_EQ(inet_pton(AF_INET6, c.address, &v6->sin6_addr), 1) << c.address;
        // Both structures keep the family at the same place. If it is not AF_INET here, the IPv4
        // parse failed and the IPv6 one above succeeded.
        if (v4->sin_family != AF_INET) v6->sin6_family = AF_INET6;
        EXPECT_EQ(talvix::net::IsInternalAddress(reinterpret_cast<sockaddr*>(&storage)), c.internal) << c.address;
    }
}

// A name is judged by what it resolves to: "localhost" is refused like 127.0.0.1.
TEST(FileTransferRules, OutsideOnlyConnectRefusesNamesOfThisComputer) {
    // One limit of five seconds covers all the connects and lookups below together, not each one.
    // The steady clock keeps it unaffected by changes of the system time.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (const char* host : {"localhost", "127.0.0.1", "::1", "0.0.0.0", "169.254.7.7"}) {
        std::string why;
        EXPECT_EQ(talvix::net::ConnectWithin(host, 9, deadline, {}, &why, talvix::net::Reach::Outside), -1) << host;
        // A connect can also fail because nothing listens on the port, so -1 alone proves little.
        // The reason text shows that the address rule refused it.
        EXPECT_EQ(why, talvix::net::InternalAddressReason(host)) << host;
    }
    EXPECT_TRUE(talvix::net::IsOnLoopback("localhost", deadline, {}));
    EXPECT_TRUE(talvix::net::IsOnLoopback("127.0.0.1", deadline, {}));
    EXPECT_FALSE(talvix::net::IsOnLoopback("192.0.2.10", deadline, {}));
    // An empty host counts as not on loopback, so a missing name gains nothing that is kept for
    // this computer.
    EXPECT_FALSE(talvix::net::IsOnLoopback("", deadline, {}));
}

TEST(FileTransferRules, PercentIsWholeBoundedAndSafeForLargeFiles) {
    const struct {
        // An unknown total (zero or below) and a negative count both give 0, and more than the
        // total gives 100. Fractions are dropped, so 2 of 3 is 66, and 5 GiB less one byte is
        // still 99: 100 appears only once everything has arrived. 30 MiB times 100 is 3145728000,
        // past the signed 32-bit limit of 2147483647.
        int64_t done, total;
        int percent;
    } cases[] = {
        {0, 0, 0},          {5, 0, 0},        {5, -1, 0},   {-3, 10, 0},
        {1, 3, 33},         {2, 3, 66},       {10, 10, 100}, {11, 10, 100},
        // done x 100 beyond 32 bits: files above 21 MB.
        {30LL << 20, 60LL << 20, 50}, {(5LL << 30) - 1, 5LL << 30, 99},
    };
    for (const auto& c : cases)
        EXPECT_EQ(chatkernel::DownloadPercent(c.done, c.total), c.percent) << c.done << "/" << c.total;
}

TEST(FileTransferRules, FilesComeOnlyOverHttpsOrLoopbackHttp) {
    using talvix::httpfile::IsAllowedScheme;
    using talvix::httpfile::OriginOf;
    EXPECT_TRUE(IsAllowedScheme("https://upload.example.org/f/a.bin"));
    EXPECT_TRUE(IsAllowedScheme("http://127.0.0.1:5280/f"));
    EXPECT_TRUE(IsAllowedScheme("http://localhost/f"));
    EXPECT_TRUE(IsAllowedScheme("http://[::1]:80/f"));
    EXPECT_FALSE(IsAllowedScheme("http://example.org/f"));
    // The host merely begins with "127." and is a name, so comparing the start of the text would
    // not be enough to call it loopback.
    EXPECT_FALSE(IsAllowedScheme("http://127.evil.example/f"));
    EXPECT_FALSE(IsAllowedScheme("file:///etc/passwd"));
    // A loopback host excuses plain http only, not other schemes.
    EXPECT_FALSE(IsAllowedScheme("ftp://127.0.0.1/f"));
    // An origin is scheme, host and port in lower case, with path, query and fragment dropped.
    // That makes two origins comparable as plain strings.
    EXPECT_EQ(OriginOf("HTTPS://Upload.Example.org:443/a?b#c"), "https://upload.example.org:443");
    // An address with a user part gets an empty origin, so the text before the @ cannot pass for
    // the host.
    EXPECT_EQ(OriginOf("https://user@evil.example/x"), "");
    EXPECT_NE(OriginOf("http://127.0.0.1:1/x"), OriginOf("http://127.0.0.1:2/x"));
}

TEST(FileTransferRules, ReservedFilesAreNewAndNeverReplaceOthers) {
    talvix::test::TempAppHome home;
    const fs::path folder = home.Dir();
    std::ofstream(folder / "a.txt") << "mine";
    // A name is free only if both the file and its part are free. "a.txt" is taken and "a (2).txt"
    // fails on its part, so the first call ends at "a (3).txt".
    std::ofstream(folder / "a (2).txt.part") << "someone's part";
    const wxString first = chatkernel::ReserveDownloadFile(folder.string(), "a.txt");
    EXPECT_EQ(fs::path(first.utf8_string()), folder / "a (3).txt");
    EXPECT_TRUE(fs::exists(folder / "a (3).txt.part"));
    EXPECT_FALSE(fs::exists(folder / "a (2).txt"));  // its placeholder was given up
    // The offered path is reduced to "a.txt" and stays in the folder. The first call now holds
    // number 3, so this one gets 4.
    EXPECT_EQ(fs::path(chatkernel::ReserveDownloadFile(folder.string(), "../a.txt").utf8_string()), folder / "a (4).txt");
    // A folder that does not exist gives an empty name, which is how a caller learns that nothing
    // was reserved.
    EXPECT_TRUE(chatkernel::ReserveDownloadFile((folder / "missing").string(), "a.txt").empty());
    std::ifstream in(folder / "a.txt");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "mine");
}

TEST(FileTransferRules, OfferMessagesNeedSidNameSizeAndAddress) {
    // Each failing row differs from the good one in a single point: a missing attribute, a size
    // that is negative or not a number, or another namespace.
    const struct {
        const char* file;
        bool ok;
    } cases[] = {
        {"<file xmlns='urn:talvix:file' sid='s' name='a' size='1' url='https://u/a'/>", true},
        {"<file xmlns='urn:talvix:file' name='a' size='1' url='https://u/a'/>", false},
        {"<file xmlns='urn:talvix:file' sid='s' size='1' url='https://u/a'/>", false},
        {"<file xmlns='urn:talvix:file' sid='s' name='a' size='-1' url='https://u/a'/>", false},
        {"<file xmlns='urn:talvix:file' sid='s' name='a' size='x' url='https://u/a'/>", false},
        {"<file xmlns='urn:talvix:file' sid='s' name='a' size='1'/>", false},
        {"<file xmlns='urn:other' sid='s' name='a' size='1' url='https://u/a'/>", false},
    };
    for (const auto& c : cases) {
        // A new object for each case, so that no value read from an earlier message can stand in
        // for an attribute that is missing now.
        Dax_xml_StreamInitiation offer;
        EXPECT_EQ(offer.ReadOfferMessage(wxString("<message from='bob@x/r'>") + c.file + "</message>"), c.ok) << c.file;
    }
}

TEST(FileTransferRules, OfflineFileRequestsEscapeEveryValue) {
    // The sid k&3 must come out as k&amp;3, and quotes and angle brackets in the name are escaped
    // too. An empty version leaves the whole attribute out instead of writing version="".
    const struct {
        const char* name;
        const char* version;
        const char* expected;
    } cases[] = {
        {"plan.pdf", "1",
         "<iq type=\"set\" id=\"r1\" from=\"alice@example.org\" to=\"example.org\"><offlinefile "
         "xmlns=\"urn:talvix:offlinefile\" sid=\"k&amp;3\" marker=\"1\" name=\"plan.pdf\" version=\"1\"/></iq>"},
        {"a\"b<c>.txt", "",
         "<iq type=\"set\" id=\"r1\" from=\"alice@example.org\" to=\"example.org\"><offlinefile "
         "xmlns=\"urn:talvix:offlinefile\" sid=\"k&amp;3\" marker=\"1\" name=\"a&quot;b&lt;c&gt;.txt\"/></iq>"},
    };
    for (const auto& c : cases) {
        OfflineFile request;
        request.from = "alice@example.org";
        request.to = "example.org";
        request.streamId = "k&3";
        request.fileName = wxString::FromUTF8(c.name);
        request.version = c.version;
        // The whole text is compared, so the order of the attributes is fixed by this test as
        // well.
        EXPECT_EQ(request.ToXml("r1"), wxString::FromUTF8(c.expected)) << c.name;
    }
}
