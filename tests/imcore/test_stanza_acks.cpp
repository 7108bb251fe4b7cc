// The count a stream tells the server it has handled: only a prefix of
// received stanzas that are all finished, whatever order they finish in and
// from whichever thread; a stanza never finished holds back every later one.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "StanzaAcks.h"

using chatkernel::StanzaAcks;
using chatkernel::StanzaTicket;

namespace {

struct FinishOrder {
    const char* name;
    std::vector<int> order;       // indexes of the five tickets, in the order they finish
    std::vector<uint64_t> after;  // Handled() after each
};

const FinishOrder kOrders[] = {
    {"InOrder", {0, 1, 2, 3, 4}, {1, 2, 3, 4, 5}},
    {"Reversed", {4, 3, 2, 1, 0}, {0, 0, 0, 0, 5}},
    {"FirstLast", {1, 2, 4, 0, 3}, {0, 0, 0, 3, 5}},
    {"Twice", {0, 0, 2, 2, 1}, {1, 1, 1, 1, 3}},
};

class AcksFinishOrder : public ::testing::TestWithParam<FinishOrder> {};

}  // namespace

TEST_P(AcksFinishOrder, CountsOnlyTheFinishedPrefix) {
    auto acks = std::make_shared<StanzaAcks>();
    std::vector<StanzaTicket> tickets;
    for (int i = 0; i < 5; ++i) tickets.emplace_back(acks, acks->Receive());
    std::vector<uint64_t> seen;
    for (int i : GetParam().order) {
        tickets[i].Finish();  // a second Finish of the same ticket does nothing
        seen.push_back(acks->Handled());
    }
    EXPECT_EQ(seen, GetParam().after);
    EXPECT_EQ(acks->Received(), 5u);
}

INSTANTIATE_TEST_SUITE_P(Orders, AcksFinishOrder, ::testing::ValuesIn(kOrders),
                         [](const ::testing::TestParamInfo<FinishOrder>& info) { return std::string(info.param.name); });

TEST(StanzaAcks, AStanzaNeverFinishedHoldsBackTheRest) {
    auto acks = std::make_shared<StanzaAcks>();
    StanzaTicket first(acks, acks->Receive());
    { StanzaTicket dropped(acks, acks->Receive()); }  // dropped unfinished: never acknowledged
    StanzaTicket third(acks, acks->Receive());
    first.Finish();
    third.Finish();
    EXPECT_EQ(acks->Handled(), 1u);
    EXPECT_FALSE(acks->WaitHandled(3, 10));

    // A ticket outliving its stream's ledger is finished harmlessly.
    StanzaTicket late(acks, acks->Receive());
    acks.reset();
    late.Finish();
    EXPECT_FALSE(late);
}

TEST(StanzaAcks, AnotherThreadsFinishWakesTheWaitAndTheSession) {
    std::atomic<int> woken{0};
    auto acks = std::make_shared<StanzaAcks>([&] { ++woken; });
    std::vector<StanzaTicket> tickets;
    for (int i = 0; i < 100; ++i) tickets.emplace_back(acks, acks->Receive());
    std::thread store([&] {
        for (StanzaTicket& t : tickets) t.Finish();
    });
    EXPECT_TRUE(acks->WaitHandled(100, 10000));
    store.join();
    EXPECT_EQ(acks->Handled(), 100u);
    EXPECT_EQ(woken.load(), 100);  // once per growth
}
