// A desk-phone service for tests and trying out, on loopback UDP. It logs
// every tunnel record and request line it receives, one line each on
// standard output, answers calls the way a desk-phone system reports them
// and sends what its standard input asks for.
//
//   deskphone-service [--port N] [--client-port P]
//
// Output lines:
//   listening <port>
//   record channel=<n> from=<text> to=<text> payload=<bytes>
//   request id=<id> type=<type> line=<request line>
//   dropped <what>
//   sent code=0x<hex> session=<id> numbers=<list> [spoofed]
// Commands (one per line):
//   call <hex code> <session> <numbers|-> [trailing text]   a call message to the client
//   spoof <hex code> <session> <numbers|->                   the same from another port
//   rawcall <hex payload>                                    any payload on the call channel
//   quit
// It answers "makeCall <number> <session>" with 0x100 then 0x200 for that
// session, and "clearCall <session>" with 0x40000 for the session's numbers.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "WireBytes.h"

namespace {
// One thread waits in poll for datagrams and for command input, and handles each to the end before
// waiting again. Datagrams go through OnDatagram, which notes the sender and hands request lines
// to OnRequest; typed lines go to OnCommand. Both sides send through SendRecord, mostly by way of
// SendCallMessage, and share the client address and the table of session numbers. The sockets must
// be bound and the client address set before the loop starts.
constexpr uint32_t kRequestChannel = 100;
// Used for sending; an incoming record on this channel is logged but not interpreted.
constexpr uint32_t kCallChannel = 1001;

struct Service {
    int socket = -1;
    int spoofSocket = -1;
    // Where everything is sent. It starts as the loopback port given to main, and each well-formed
    // record replaces it with that record's sender.
    sockaddr_in client{};
    std::string clientText;  // the client's own address text, from its records
    std::string ownText;
    // Session to numbers, filled by makeCall and by the call and spoof commands. Entries are
    // overwritten but not removed.
    std::map<std::string, std::string> sessionNumbers;

    // The layout mirrors what OnDatagram reads: two words, two counted texts, then the payload
    // behind its length. Until the first record arrives, clientText is empty.
    void SendRecord(uint32_t channel, const std::vector<uint8_t>& payload, bool spoofed) {
        std::vector<uint8_t> record;
        deskcall::PutWord(record, channel);
        deskcall::PutWord(record, 0);
        deskcall::PutCounted(record, ownText);
        deskcall::PutCounted(record, clientText);
        deskcall::PutWord(record, static_cast<uint32_t>(payload.size()));
        record.insert(record.end(), payload.begin(), payload.end());
        // The destination is the same in both cases; a spoofed record differs only in the port it
        // comes from.
        sendto(spoofed ? spoofSocket : socket, record.data(), record.size(), 0,
               reinterpret_cast<const sockaddr*>(&client), sizeof client);
    }

    void SendCallMessage(uint32_t code, const std::string& session, const std::string& numbers,
                         const std::string& trailing, bool spoofed) {
        // A fixed block of 138 zero bytes: the code at 2 to 5, the session from 10 and the numbers
        // from 74.
        std::vector<uint8_t> payload(138, 0);
        payload[0] = 0;
        // Low byte first: 0x40000 becomes 00 00 04 00, so the 4 lands in payload[4].
        for (int i = 0; i < 4; ++i) payload[2 + i] = static_cast<uint8_t>(code >> (8 * i));
        // Each text field has 64 bytes. Copying at most 63 keeps the last one, 73 here and 137 for
        // the numbers, as a zero terminator; longer text is cut.
        std::memcpy(&payload[10], session.data(), std::min<size_t>(session.size(), 63));
        std::memcpy(&payload[74], numbers.data(), std::min<size_t>(numbers.size(), 63));
        // Appended behind the fixed block, so the offsets above stay the same with or without it.
        if (!trailing.empty()) deskcall::PutCounted(payload, trailing);
        SendRecord(kCallChannel, payload, spoofed);
        std::printf("sent code=0x%x session=%s numbers=%s%s\n", code, session.c_str(), numbers.c_str(),
                    spoofed ? " spoofed" : "");
        // Output to a pipe is buffered in blocks, so without the flush a reading program would
        // wait for this line.
        std::fflush(stdout);
    }

    void OnRequest(const std::string& line) {
        std::istringstream words(line);
        std::string word, first, second;
        words >> word >> first >> second;
        if (word == "makeCall" && !first.empty() && !second.empty()) {
            // Stored under the session, which is the second word: "makeCall 5551 s1" maps s1 to
            // 5551. A later clearCall depends on this entry.
            sessionNumbers[second] = first;
            SendCallMessage(0x100, second, first, "", false);
            SendCallMessage(0x200, second, first, "", false);
        } else if (word == "clearCall" && sessionNumbers.count(first)) {
            // The count check leaves a clearCall for an unknown session unanswered and keeps
            // operator[] from creating an empty entry.
            SendCallMessage(0x40000, first, sessionNumbers[first], "", false);
        }
    }

    void OnDatagram(const uint8_t* data, size_t length, const sockaddr_in& from) {
        deskcall::WireReader reader(data, length);
        uint32_t channel = 0, second = 0, l1 = 0, l2 = 0, l3 = 0;
        const uint8_t *a = nullptr, *b = nullptr, *payload = nullptr;
        // The fields must be read in exactly this order. If one is cut short, the record is
        // reported and the function returns before any state changes, so the old client address
        // stays in use.
        if (!reader.Word(&channel) || !reader.Word(&second) || !reader.Counted(&a, &l1) || !reader.Counted(&b, &l2) ||
            !reader.Counted(&payload, &l3)) {
            std::printf("dropped record of %zu bytes\n", length);
            std::fflush(stdout);
            return;
        }
        // Set before the request is handled, so the answers go to whoever sent it.
        client = from;
        clientText.assign(reinterpret_cast<const char*>(a), l1);
        // The precision gives the length of the text, since bytes inside a datagram have no
        // terminating zero.
        std::printf("record channel=%u from=%s to=%.*s payload=%u\n", channel, clientText.c_str(), int(l2),
                    reinterpret_cast<const char*>(b), l3);
        if (channel == kRequestChannel) {
            // The payload of a request has its own framing: id, type and a counted text line.
            deskcall::WireReader request(payload, l3);
            uint32_t id = 0, type = 0, n = 0;
            const uint8_t* text = nullptr;
            if (request.Word(&id) && request.Word(&type) && request.Counted(&text, &n)) {
                const std::string line(reinterpret_cast<const char*>(text), n);
                std::printf("request id=%u type=%u line=%s\n", id, type, line.c_str());
                std::fflush(stdout);
                OnRequest(line);
            } else {
                std::printf("dropped request\n");
            }
        }
        std::fflush(stdout);
    }

    // Returns false only for "quit"; unknown commands and empty lines are ignored and the service
    // goes on.
    bool OnCommand(const std::string& line) {
        std::istringstream words(line);
        std::string command, code, session, numbers, trailing;
        words >> command;
        if (command == "quit") return false;
        if (command == "call" || command == "spoof") {
            words >> code >> session >> numbers;
            std::getline(words, trailing);
            // Removes only the single separating space: "call 200 s1 5551 hello there" leaves
            // "hello there", and further leading spaces belong to the text.
            if (!trailing.empty() && trailing[0] == ' ') trailing.erase(0, 1);
            // Words are split at blanks, so an empty field cannot be typed; "-" stands for it.
            if (numbers == "-") numbers.clear();
            if (session == "-") session.clear();
            // Lets a clearCall end a call that was started from the command line. With "-" the
            // numbers stored earlier are kept.
            if (!numbers.empty()) sessionNumbers[session] = numbers;
            // Base 16 accepts both "200" and "0x200"; text that is not hexadecimal gives 0.
            SendCallMessage(static_cast<uint32_t>(std::strtoul(code.c_str(), nullptr, 16)), session, numbers, trailing,
                            command == "spoof");
        } else if (command == "rawcall") {
            std::string hex;
            words >> hex;
            std::vector<uint8_t> payload;
            // Takes two digits per byte and ignores an odd last digit: "0a1" sends the single byte
            // 0a.
            for (size_t i = 0; i + 1 < hex.size(); i += 2)
                payload.push_back(static_cast<uint8_t>(std::strtoul(hex.substr(i, 2).c_str(), nullptr, 16)));
            SendRecord(kCallChannel, payload, false);
            std::printf("sent raw %zu bytes\n", payload.size());
            std::fflush(stdout);
        }
        return true;
    }
};

// Reachable from this machine only. Port 0 lets the system pick a free port; the result is -1 when
// the socket cannot be made or bound.
int BindLoopback(int port) {
    const int s = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    if (s < 0 || bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return -1;
    return s;
}

// Asks the socket itself, because after binding to port 0 the number is known only to the system.
int BoundPort(int s) {
    sockaddr_in address{};
    socklen_t size = sizeof address;
    getsockname(s, reinterpret_cast<sockaddr*>(&address), &size);
    return ntohs(address.sin_port);
}
}  // namespace

int main(int argc, char** argv) {
    int port = 0, clientPort = 5610;
    // Options are read in pairs, so a last one without a value is skipped and an unknown one is
    // passed over together with its value.
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--port") == 0) port = std::atoi(argv[i + 1]);
        if (std::strcmp(argv[i], "--client-port") == 0) clientPort = std::atoi(argv[i + 1]);
    }
    Service service;
    service.socket = BindLoopback(port);
    // Bound to a port of its own, so that the client sees a different sender.
    service.spoofSocket = BindLoopback(0);
    if (service.socket < 0 || service.spoofSocket < 0) {
        std::fprintf(stderr, "deskphone-service: cannot bind UDP port %d\n", port);
        return 1;
    }
    // Set up front so that a call command works before the client has sent anything.
    service.client.sin_family = AF_INET;
    service.client.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    service.client.sin_port = htons(static_cast<uint16_t>(clientPort));
    service.ownText = "127.0.0.1:" + std::to_string(BoundPort(service.socket));
    std::printf("listening %d\n", BoundPort(service.socket));
    std::fflush(stdout);

    std::string input;
    for (;;) {
        pollfd fds[2] = {{service.socket, POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
        // An interrupted wait is simply started again.
        if (poll(fds, 2, -1) < 0) continue;
        if (fds[0].revents & POLLIN) {
            // Larger than the biggest possible UDP payload, so a datagram is not cut off.
            uint8_t buffer[65536];
            sockaddr_in from{};
            socklen_t size = sizeof from;
            const ssize_t n = recvfrom(service.socket, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &size);
            // A length of 0 is a valid empty datagram and is passed on, to be reported as dropped.
            if (n >= 0) service.OnDatagram(buffer, static_cast<size_t>(n), from);
        }
        // A closed pipe may report only POLLHUP; reading then returns 0, and the service ends with
        // its input.
        if (fds[1].revents & (POLLIN | POLLHUP)) {
            char chunk[4096];
            const ssize_t n = read(STDIN_FILENO, chunk, sizeof chunk);
            if (n <= 0) return 0;
            // A read may bring half a line or several. After "qu" nothing runs, and "it" with a
            // newline completes the command; an unfinished rest waits here for the next read.
            input.append(chunk, static_cast<size_t>(n));
            size_t end;
            while ((end = input.find('\n')) != std::string::npos) {
                const std::string line = input.substr(0, end);
                input.erase(0, end + 1);
                if (!service.OnCommand(line)) return 0;
            }
        }
    }
}
