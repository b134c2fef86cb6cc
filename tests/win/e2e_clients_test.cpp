// Two game clients on one desktop, each fished by its own panel, both panels started from one
// folder: two ponds side by side, 声音+画面, one run. Against both ponds' logs: no key or click
// meant for one client landed in the other's window, each panel's "成功" is its own pond's
// catches, each title names its client and each client's record holds its own catches.
#include <gtest/gtest.h>

#include "tests/win/clients_run.h"

TEST(E2eClients, TwoPanelsFishTwoPondsWithoutCrossedInput) {
    clients::Plan plan;
    plan.count = 2;
    plan.rule = 1;
    plan.seconds = 60;
    const clients::Outcome out = clients::Run(plan);
    ASSERT_EQ("", out.error);
    ASSERT_EQ(2u, out.clients.size());
    for (size_t i = 0; i < out.clients.size(); ++i) {
        const clients::Client& c = out.clients[i];
        SCOPED_TRACE("client " + std::to_string(i + 1));
        for (const std::string& l : c.wrongLines) ADD_FAILURE() << "input meant elsewhere: " << l;
        EXPECT_EQ(0, c.wrongKeys);
        EXPECT_EQ(0, c.wrongClicks);
        EXPECT_EQ(0, c.unaimed);  // every desktop event says which window it was meant for
        EXPECT_GT(c.clicks, 0);   // it did fish
        EXPECT_GT(c.log.pondCatches, 0);
        EXPECT_EQ(c.log.pondCatches, c.success);
        EXPECT_EQ(L"Fenwater - " + c.entry, c.title);
        EXPECT_EQ(c.success, clients::CatchLines(c.record));
        EXPECT_EQ(0, c.lockTakenOver);
    }
    EXPECT_NE(out.clients[0].entry, out.clients[1].entry);
}
