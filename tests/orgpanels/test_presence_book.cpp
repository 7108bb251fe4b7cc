// The presence a person shows from their resources: the highest priority
// speaks, a person keeps a bounded number of resources, and an update costs
// the same however many resources the person has.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

#include "PresenceBook.h"

namespace {

struct Step {
    const char* resource;
    PTYPE type;
    int priority;
    bool changed;  // the shown presence changed
    PTYPE shown;
};

}  // namespace

TEST(PresenceBookRules, TheHighestPriorityResourceSpeaksWithinTheBound) {
    const struct {
        const char* what;
        size_t bound;
        std::vector<Step> steps;
    } cases[] = {
        {"one resource comes and goes", 4,
         {{"desk", PTYPE_AVAILABLE, 0, true, PTYPE_AVAILABLE},
          {"desk", PTYPE_AVAILABLE, 0, false, PTYPE_AVAILABLE},
          {"desk", PTYPE_AWAY, 0, true, PTYPE_AWAY},
          {"desk", PTYPE_OFFLINE, 0, true, PTYPE_OFFLINE},
          {"desk", PTYPE_OFFLINE, 0, false, PTYPE_OFFLINE}}},
        {"the higher priority speaks; of equal ones available beats away", 4,
         {{"desk", PTYPE_AWAY, 5, true, PTYPE_AWAY},
          {"phone", PTYPE_AVAILABLE, 1, false, PTYPE_AWAY},
          {"laptop", PTYPE_AVAILABLE, 5, true, PTYPE_AVAILABLE},
          {"laptop", PTYPE_OFFLINE, 0, true, PTYPE_AWAY},
          {"desk", PTYPE_OFFLINE, 0, true, PTYPE_AVAILABLE},
          {"phone", PTYPE_AWAY, 1, true, PTYPE_AWAY}}},
        {"a resource changing its priority moves in the order", 4,
         {{"desk", PTYPE_AWAY, 1, true, PTYPE_AWAY},
          {"phone", PTYPE_AVAILABLE, 0, false, PTYPE_AWAY},
          {"desk", PTYPE_AWAY, -1, true, PTYPE_AVAILABLE},
          {"desk", PTYPE_AWAY, 3, true, PTYPE_AWAY}}},
        {"a bare unavailable takes every resource", 4,
         {{"desk", PTYPE_AVAILABLE, 0, true, PTYPE_AVAILABLE},
          {"phone", PTYPE_AWAY, 9, true, PTYPE_AWAY},
          {"", PTYPE_OFFLINE, 0, true, PTYPE_OFFLINE},
          {"phone", PTYPE_OFFLINE, 0, false, PTYPE_OFFLINE}}},
        {"beyond the bound a new resource is not heard; the kept ones still are", 2,
         {{"a", PTYPE_AWAY, 0, true, PTYPE_AWAY},
          {"b", PTYPE_AWAY, 0, false, PTYPE_AWAY},
          {"c", PTYPE_AVAILABLE, 100, false, PTYPE_AWAY},
          {"b", PTYPE_AVAILABLE, 0, true, PTYPE_AVAILABLE},
          {"c", PTYPE_OFFLINE, 0, false, PTYPE_AVAILABLE},
          {"b", PTYPE_OFFLINE, 0, true, PTYPE_AWAY},
          {"c", PTYPE_AVAILABLE, 100, true, PTYPE_AVAILABLE}}},
        {"an offline of an unknown resource changes nothing", 4,
         {{"desk", PTYPE_AWAY, 0, true, PTYPE_AWAY}, {"other", PTYPE_OFFLINE, 0, false, PTYPE_AWAY}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PresenceBook book(c.bound);
        int n = 0;
        for (const Step& s : c.steps) {
            SCOPED_TRACE(++n);
            EXPECT_EQ(book.Note("bob@localhost", s.resource, s.type, s.priority), s.changed);
            EXPECT_EQ(book.Shown("bob@localhost"), s.shown);
            EXPECT_LE(book.ResourcesOf("bob@localhost"), c.bound);
        }
        EXPECT_EQ(book.Shown("carol@localhost"), PTYPE_OFFLINE);
    }
}

// Every place that keeps presence keeps a bounded number of resources per
// person by default; an update of a person at the bound costs what one of a
// person with a single resource does (a walk over 20,000 would not).
TEST(PresenceBookRules, ResourcesPerPersonAreBoundedAndUpdatesDoNotWalkThem) {
    PresenceBook book;
    for (int i = 0; i < 20000; ++i) book.Note("bob@localhost", "r" + std::to_string(i), PTYPE_AVAILABLE, 0);
    EXPECT_EQ(book.ResourcesOf("bob@localhost"), PresenceBook::kMaxResources);
    EXPECT_TRUE(book.Note("bob@localhost", "r3", PTYPE_AWAY, 50));
    EXPECT_EQ(book.Shown("bob@localhost"), PTYPE_AWAY);
    EXPECT_FALSE(book.Note("bob@localhost", "r19999", PTYPE_AVAILABLE, 100));
    EXPECT_TRUE(book.Note("bob@localhost", "r3", PTYPE_OFFLINE, 0));
    EXPECT_EQ(book.Shown("bob@localhost"), PTYPE_AVAILABLE);
    EXPECT_EQ(book.ResourcesOf("bob@localhost"), PresenceBook::kMaxResources - 1);
}
