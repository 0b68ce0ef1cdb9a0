// The beat cues as the effect list records them, on a scripted position.
#include "tests/show/show_support.h"

#include <gtest/gtest.h>
#include <map>
#include <set>
#include <utility>

namespace {

class cues : public ::testing::Test {
protected:
    void SetUp() override { freshShow(); }
};

struct record {
    int type, order, row;
    float start, end;
};
record recordAt(int i) {
    return {showEffects.types[i], showEffects.orders[i], showEffects.rows[i], showEffects.startTimes[i],
            showEffects.endTimes[i]};
}

TEST_F(cues, aRowLastingSeveralFramesStartsOneEventAtItsFirstFrame) {
    for (int f = 0; f < 7; f++) frameAt(4, 4, 40.0f + f / 60.0f);
    ASSERT_EQ(showEffects.lastIndex, 0);
    record r = recordAt(0);
    EXPECT_EQ(r.type, stripeFlash);
    EXPECT_EQ(r.order, 4);
    EXPECT_EQ(r.row, 4);
    EXPECT_FLOAT_EQ(r.start, 40.0f);
    EXPECT_FLOAT_EQ(r.end, 40.3f);
}

// Positions carrying two cues: the scene block's cue is recorded first, then the list's.
struct pairCase {
    int order, row;
    int firstType;
    float firstDuration;
    int secondType;
    float secondDuration;
};
const pairCase pairCases[] = {
    {8, 28, barTurn, 0.2f, ringOrbit, 0.3f},
    {9, 28, barTurn, 0.2f, stripeFlash, 0.3f},
    {11, 20, pieUncover, 0.234375f, ringBurst, 0.3f},
};

TEST_F(cues, theBlockCueOfASharedPositionIsRecordedBeforeTheListCue) {
    for (const pairCase& c : pairCases) {
        SCOPED_TRACE(::testing::Message() << "order " << c.order << " row " << c.row);
        freshShow();
        frameAt(c.order, c.row, 20.0f);
        frameAt(c.order, c.row, 20.05f);
        ASSERT_EQ(showEffects.lastIndex, 1);
        EXPECT_EQ(recordAt(0).type, c.firstType);
        EXPECT_EQ(recordAt(0).end, 20.0f + c.firstDuration);
        EXPECT_EQ(recordAt(1).type, c.secondType);
        EXPECT_EQ(recordAt(1).end, 20.0f + c.secondDuration);
    }
}

TEST_F(cues, ordersOneTwoAndFifteenStartNothing) {
    for (int order : {1, 2, 15})
        for (int row = 0; row < 64; row++) frameAt(order, row, 10.0f + row * 0.1f);
    EXPECT_EQ(showEffects.lastIndex, -1);
}

// Every position of the show once, in playing order: what the whole table starts.
class wholeTable : public cues {
protected:
    std::map<std::pair<int, int>, std::vector<record>> byPosition;
    void SetUp() override {
        cues::SetUp();
        float t = 0;
        for (int order = 0; order <= 15; order++)
            for (int row = 0; row < 64; row++) {
                int before = showEffects.lastIndex;
                frameAt(order, row, t);
                for (int i = before + 1; i <= showEffects.lastIndex; i++)
                    byPosition[{order, row}].push_back(recordAt(i));
                t = t + 0.125f;
            }
    }
    std::vector<record>& at(int order, int row) { return byPosition[{order, row}]; }
};

TEST_F(wholeTable, startsOneHundredFortySixEventsAtTheirOwnPositions) {
    EXPECT_EQ(cueCount, 146);
    EXPECT_EQ(showEffects.lastIndex + 1, 146);
    for (auto& p : byPosition) {
        EXPECT_LE(p.second.size(), 2u);
        for (const record& r : p.second) {
            EXPECT_EQ(r.order, p.first.first);
            EXPECT_EQ(r.row, p.first.second);
        }
    }
    std::set<std::pair<int, int>> doubles;
    for (auto& p : byPosition)
        if (p.second.size() == 2) doubles.insert(p.first);
    EXPECT_EQ(doubles, (std::set<std::pair<int, int>>{{8, 28}, {9, 28}, {11, 20}}));
}

TEST_F(wholeTable, everySceneOrderPlaysTheBeatGrid) {
    const int gridRows[] = {4, 12, 15, 20, 28, 36, 44, 47, 52, 57, 60};
    for (int order = 4; order <= 13; order++)
        for (int row : gridRows) {
            if (order == 7 && (row == 57 || row == 60)) continue;  // order 7 ends its grid at row 52
            int heard = (order == 9 && row == 4) ? 3 : row;         // order 9 starts a row early
            auto& events = at(order, heard);
            ASSERT_FALSE(events.empty()) << "order " << order << " row " << heard;
            const record& r = events.back();  // the grid cue is a list cue: recorded last
            EXPECT_EQ(r.end, r.start + 0.3f) << "order " << order << " row " << heard;
        }
    EXPECT_TRUE(at(9, 4).empty());
    EXPECT_TRUE(at(7, 57).empty());
    EXPECT_TRUE(at(7, 60).empty());
}

TEST_F(wholeTable, wipesLastTwoPulsesExceptTheLongOneOfOrderFive) {
    int wipes = 0;
    for (auto& p : byPosition)
        for (const record& r : p.second) {
            if (r.type != pieCover && r.type != pieUncover) continue;
            wipes++;
            float expected = p.first == std::make_pair(5, 26) ? 0.5859375f : 0.234375f;
            EXPECT_EQ(r.end, r.start + expected) << "order " << p.first.first << " row " << p.first.second;
        }
    EXPECT_GT(wipes, 0);
    ASSERT_EQ(at(5, 26).size(), 1u);
    EXPECT_EQ(at(5, 26)[0].type, pieCover);
}

TEST_F(wholeTable, theTitleAndTheCreditsHaveOneCueEach) {
    int title = 0, credits = 0;
    for (auto& p : byPosition) {
        if (p.first.first <= 3) title += int(p.second.size());
        if (p.first.first == 14) credits += int(p.second.size());
    }
    EXPECT_EQ(title, 2);  // order 0 row 4 and the wipe into order 4 at order 3 row 62
    EXPECT_EQ(credits, 1);
    ASSERT_EQ(at(0, 4).size(), 1u);
    EXPECT_EQ(at(0, 4)[0].type, stripeFlash);
    ASSERT_EQ(at(3, 62).size(), 1u);
    EXPECT_EQ(at(3, 62)[0].type, pieCover);
    ASSERT_EQ(at(14, 0).size(), 1u);
    EXPECT_EQ(at(14, 0)[0].type, ringUnwind);
}

}  // namespace
