#include <gtest/gtest.h>

#include "tests/native/vision_test_util.h"
#include "vision/bobber_finder.h"
#include "vision/capture_geometry.h"
#include "vision/sight_cue.h"

namespace {
using namespace vision_test;

struct Box { int l, t, r, b; };
Box BoxOf(const BobberState& st) {
    return {st.m_rcBobber.left, st.m_rcBobber.top, st.m_rcBobber.right, st.m_rcBobber.bottom};
}
void ExpectBox(const Box& want, const BobberState& st) {
    const Box got = BoxOf(st);
    EXPECT_EQ(want.l, got.l); EXPECT_EQ(want.t, got.t);
    EXPECT_EQ(want.r, got.r); EXPECT_EQ(want.b, got.b);
}

class VisionBobber : public testing::Test {
protected:
    void SetUp() override { RedFilter(s); }
    // A cast in which other bobbers float (each a spot of its own half size) before it and through
    // it, ours lands among them at `ours` and is found: the state the cycle holds after our search.
    struct Other { cv::Point at; int half; };
    void SearchAmong(BobberState& state, cv::Point ours, const std::vector<Other>& others) {
        auto draw = [&](cv::Mat& img) { for (const Other& o : others) Spot(img, o.at.x, o.at.y, o.half); };
        cv::Mat before = Picture();
        draw(before);
        ScanBeforeCast(before, s, state);
        state.ResetBox();
        s.m_iAllFindFloatTimes = 2;
        for (uint32_t ms : {700u, 750u}) {
            cv::Mat img = Picture();
            Spot(img, ours.x, ours.y);
            draw(img);
            WatchLanding(img, s, state, ms);
        }
        for (int i = 0; i < 2; ++i) {
            cv::Mat img = Picture();
            Spot(img, ours.x, ours.y);
            draw(img);
            FindBobber(img, s, state, nullptr);
        }
    }
    FishingSettings s;
    BobberState st;
};

TEST_F(VisionBobber, MaskIsExactlyTheBlockWithEitherFirstAperture) {
    for (int aperture : {1, 3}) {
        cv::Mat img = Picture();
        Block(img, 40, 30, 7, 6);
        const cv::Mat mask = BuildColourMask(img, aperture, s);
        ASSERT_EQ(CV_8UC1, mask.type());
        ASSERT_EQ(img.size(), mask.size());
        EXPECT_EQ(42, cv::countNonZero(mask)) << "aperture " << aperture;
        EXPECT_EQ(42, cv::countNonZero(mask(cv::Rect(40, 30, 7, 6))));
    }
}

TEST_F(VisionBobber, BoundsAreInclusiveAtBothEnds) {
    // A uniform picture keeps its colour through the smoothing: BGR (40, 90, 200) is
    // HSV (8-bit) hue 3, saturation 204, value 200.
    cv::Mat hsv;
    cv::cvtColor(cv::Mat(1, 1, CV_8UC3, cv::Scalar(40, 90, 200)), hsv, cv::COLOR_BGR2HSV);
    const cv::Vec3b c = hsv.at<cv::Vec3b>(0, 0);
    struct Case { int hl, hh, sl, sh, vl, vh; bool pass; };
    const Case cases[] = {
        {c[0], c[0], c[1], c[1], c[2], c[2], true},
        {c[0] + 1, 179, 0, 255, 0, 255, false},
        {0, c[0] - 1, 0, 255, 0, 255, false},
        {0, 179, c[1] + 1, 255, 0, 255, false},
        {0, 179, 0, c[1] - 1, 0, 255, false},
        {0, 179, 0, 255, c[2] + 1, 255, false},
        {0, 179, 0, 255, 0, c[2] - 1, false},
    };
    for (const Case& k : cases) {
        s.m_iColorL = k.hl; s.m_iColorH = k.hh; s.m_iSL = k.sl; s.m_iSH = k.sh;
        s.m_iVL = k.vl; s.m_iVH = k.vh;
        cv::Mat img(8, 8, CV_8UC4, cv::Scalar(40, 90, 200, 255));
        const cv::Mat mask = BuildColourMask(img, 3, s);
        EXPECT_EQ(k.pass ? 64 : 0, cv::countNonZero(mask)) << k.hl << "-" << k.hh << " " << k.sl
                                                           << "-" << k.sh << " " << k.vl << "-" << k.vh;
    }
}

TEST_F(VisionBobber, HueUpperBoundAbove179PassesEveryHueFromTheLowerUp) {
    const cv::Scalar violet(255, 0, 120, 255);
    cv::Mat hsv;
    cv::cvtColor(cv::Mat(1, 1, CV_8UC3, cv::Scalar(255, 0, 120)), hsv, cv::COLOR_BGR2HSV);
    const int hue = hsv.at<cv::Vec3b>(0, 0)[0];
    ASSERT_GT(hue, 100);
    struct Case { int hl, hh; bool pass; };
    const Case cases[] = {{hue - 5, 200, true}, {hue - 5, 360, true}, {0, 360, true},
                          {hue + 1, 360, false}, {180, 360, false}, {300, 360, false}};
    for (const Case& k : cases) {
        s.m_iColorL = k.hl; s.m_iColorH = k.hh; s.m_iSL = 0; s.m_iSH = 255; s.m_iVL = 0; s.m_iVH = 255;
        cv::Mat img(4, 4, CV_8UC4, violet);
        EXPECT_EQ(k.pass ? 16 : 0, cv::countNonZero(BuildColourMask(img, 1, s))) << k.hl << ".." << k.hh;
    }
}

TEST_F(VisionBobber, OpeningOnlyWithPositiveIterations) {
    cv::Mat img = Picture(40, 40);
    Block(img, 5, 5, 2, 2);     // a speck an erosion of radius 1 removes
    Block(img, 20, 20, 9, 9);   // a blob that survives the opening
    const int all = 4 + 81;
    struct Case { int de, eLen, dLen, expected; };
    const Case cases[] = {
        {0, 3, 3, all},    // off, whatever the radii
        {-1, 3, 3, all},
        {1, 0, 0, all},    // 1 x 1 elements change nothing
        {3, 0, 0, all},
        {1, 1, 1, 77},     // the speck goes; the 3 x 3 ellipse is a cross, so the blob
                           // comes back without its four corner pixels
        {1, -2, -2, all},  // radii below the panel's range act as 0 instead of failing
    };
    for (const Case& k : cases) {
        s.m_iDE = k.de; s.m_iELen = k.eLen; s.m_iDLen = k.dLen;
        cv::Mat copy = img.clone();
        EXPECT_EQ(k.expected, cv::countNonZero(BuildColourMask(copy, 1, s)))
            << "DE " << k.de << " E " << k.eLen << " D " << k.dLen;
    }
}

TEST_F(VisionBobber, NonColourSourceGivesNoMaskAndNoFind) {
    cv::Mat grey(10, 10, CV_8UC1, cv::Scalar(0));
    EXPECT_TRUE(BuildColourMask(grey, 3, s).empty());
    EXPECT_FALSE(ScanBeforeCast(grey, s, st));
    EXPECT_FALSE(FindBobber(grey, s, st, nullptr));
}

TEST_F(VisionBobber, ScanRecordsOnlySpotsStrictlyBetweenArea1And100) {
    cv::Mat img = Picture();
    Block(img, 5, 5, 2, 2);       // area 1: ignored
    Block(img, 20, 5, 3, 2);      // area 2: centroid (21, 5.5) -> (21, 6)
    Block(img, 40, 5, 12, 10);    // area 99: centroid (45.5, 9.5) -> (46, 10)
    Block(img, 70, 5, 11, 11);    // area 100: ignored
    Block(img, 100, 5, 16, 11);   // area 150: ignored
    Block(img, 5, 60, 20, 1);     // one row high, area 0: ignored
    EXPECT_TRUE(ScanBeforeCast(img, s, st));
    std::vector<cv::Point> spots = st.m_arrPreCastSpots;
    std::sort(spots.begin(), spots.end(), [](cv::Point a, cv::Point b) { return a.x < b.x; });
    EXPECT_EQ((std::vector<cv::Point>{{21, 6}, {46, 10}}), spots);

    // A rescan replaces the list; an empty picture empties it and reports nothing.
    cv::Mat empty = Picture();
    EXPECT_FALSE(ScanBeforeCast(empty, s, st));
    EXPECT_TRUE(st.m_arrPreCastSpots.empty());
}

TEST_F(VisionBobber, SpotTooLargeBeforeTheCastIsAFindAfterIt) {
    cv::Mat before = Picture();
    Block(before, 100, 50, 16, 11);  // area 150
    EXPECT_FALSE(ScanBeforeCast(before, s, st));
    cv::Mat after = Picture();
    Block(after, 100, 50, 16, 11);
    EXPECT_TRUE(FindBobber(after, s, st, nullptr));
    EXPECT_EQ(1, st.m_iFindCount);
    ExpectBox({98, 45, 118, 65}, st);  // centroid (107.5 -> 108, 55)
}

TEST_F(VisionBobber, FindAreaLimitsAre1And900Exclusive) {
    struct Case { int w, h; bool find; };
    const Case cases[] = {{2, 2, false}, {3, 2, true}, {30, 31, true} /* 870 */,
                          {31, 31, false} /* 900 */, {60, 1, false}};
    for (const Case& k : cases) {
        BobberState fresh;
        cv::Mat img = Picture();
        Block(img, 50, 40, k.w, k.h);
        EXPECT_EQ(k.find, FindBobber(img, s, fresh, nullptr)) << k.w << "x" << k.h;
    }
}

TEST_F(VisionBobber, SpotWithin2PixelsOfARecordedOneIsOld) {
    cv::Mat before = Picture();
    Spot(before, 60, 50);
    ASSERT_TRUE(ScanBeforeCast(before, s, st));
    struct Case { int dx, dy; bool find; };
    const Case cases[] = {{0, 0, false}, {2, 2, false}, {-2, -2, false}, {2, -2, false},
                          {3, 0, true},  {0, 3, true},  {-3, 2, true},  {3, 3, true}};
    for (const Case& k : cases) {
        st.ResetBox();
        cv::Mat after = Picture();
        Spot(after, 60 + k.dx, 50 + k.dy);
        EXPECT_EQ(k.find, FindBobber(after, s, st, nullptr)) << k.dx << "," << k.dy;
        EXPECT_EQ(k.find ? 1 : 0, st.m_iFindCount);
    }
}

TEST_F(VisionBobber, ThreeFindsOverThreePicturesAreAveragedAndTruncated) {
    s.m_iAllFindFloatTimes = 3;
    const int xs[] = {100, 101, 103};
    for (int i = 0; i < 3; ++i) {
        cv::Mat img = Picture();
        Spot(img, xs[i], 50);
        EXPECT_EQ(i == 2, FindBobber(img, s, st, nullptr)) << "picture " << i;
    }
    EXPECT_EQ(3, st.m_iFindCount);
    ExpectBox({91, 40, 111, 60}, st);
}

TEST_F(VisionBobber, OneFindGivesTheBoxAroundTheCentroid) {
    cv::Mat img = Picture();
    Spot(img, 37, 81, 3);
    EXPECT_TRUE(FindBobber(img, s, st, nullptr));
    ExpectBox({27, 71, 47, 91}, st);
}

TEST_F(VisionBobber, FindsAfterTheCountAddToTheMeanAndDivideAgain) {
    s.m_iAllFindFloatTimes = 1;
    cv::Mat one = Picture();
    Spot(one, 50, 50);
    EXPECT_TRUE(FindBobber(one, s, st, nullptr));
    ExpectBox({40, 40, 60, 60}, st);
    cv::Mat again = Picture();
    Spot(again, 52, 50);  // our bobber, rocking
    EXPECT_TRUE(FindBobber(again, s, st, nullptr));
    EXPECT_EQ(2, st.m_iFindCount);
    ExpectBox({41, 40, 61, 60}, st);  // the averaged (40, 40, 60, 60) plus (42, 40, 62, 60), halved
}

// Another angler casts into the same water: the first new spot after the cast is our bobber, a
// spot of the same colour further away is theirs and never moves our box, whether it comes in
// the same picture or a later one, before or after the count was reached.
TEST_F(VisionBobber, ASpotAwayFromOurFirstFindIsAnotherAnglersBobber) {
    s.m_iAllFindFloatTimes = 3;
    cv::Mat first = Picture();
    Spot(first, 50, 50);
    EXPECT_FALSE(FindBobber(first, s, st, nullptr));
    EXPECT_EQ(1, st.m_iFindCount);
    cv::Mat both = Picture();
    Spot(both, 51, 50);
    Spot(both, 59, 50);   // 9 px off: not ours
    Spot(both, 150, 80);
    EXPECT_FALSE(FindBobber(both, s, st, nullptr));
    EXPECT_EQ(2, st.m_iFindCount);
    cv::Mat third = Picture();
    Spot(third, 58, 58);  // 8 px off on both axes: still ours
    EXPECT_TRUE(FindBobber(third, s, st, nullptr));
    ExpectBox({43, 42, 63, 62}, st);  // (40 + 41 + 48) / 3, (40 + 40 + 48) / 3, ...
    cv::Mat later = Picture();
    Spot(later, 100, 60);
    EXPECT_FALSE(FindBobber(later, s, st, nullptr));
    EXPECT_EQ(3, st.m_iFindCount);
    ExpectBox({43, 42, 63, 62}, st);
    // The next cast starts afresh: its first new spot may be anywhere.
    st.ResetBox();
    s.m_iAllFindFloatTimes = 1;
    EXPECT_TRUE(FindBobber(later, s, st, nullptr));
    ExpectBox({90, 50, 110, 70}, st);
}

// "First" is first to land: between the cast and the search the water is watched, and the first
// new spot that is still there in the next picture is ours. Another angler's bobber that was out
// before the cast and bites (it moves by a few pixels) never counts as landing, one that shows for
// a single picture is forgotten, and one that lands after ours is never averaged into our box
// even when the contour search lists it first.
TEST_F(VisionBobber, TheFirstBobberToLandIsOurs) {
    cv::Mat before = Picture();
    Spot(before, 150, 30);                    // their bobber, out before our cast
    ScanBeforeCast(before, s, st);
    ASSERT_EQ(1u, st.m_arrPreCastSpots.size());
    st.ResetBox();

    cv::Mat plunge = Picture();
    Spot(plunge, 150, 34);                    // their bite: 4 px down
    WatchLanding(plunge, s, st, 50);
    EXPECT_FALSE(st.m_bOwnKnown);
    EXPECT_FALSE(st.m_bLandingSeen) << "a spot seen before the cast does not land";

    cv::Mat glint = Picture();
    Spot(glint, 20, 20);                      // shows once
    WatchLanding(glint, s, st, 100);
    EXPECT_TRUE(st.m_bLandingSeen);
    cv::Mat ours = Picture();
    Spot(ours, 100, 80);
    WatchLanding(ours, s, st, 150);
    EXPECT_FALSE(st.m_bOwnKnown) << "the glint was not there again";
    cv::Mat oursAgain = Picture();
    Spot(oursAgain, 100, 81);
    Spot(oursAgain, 40, 60);                  // a second angler casts meanwhile
    WatchLanding(oursAgain, s, st, 200);
    ASSERT_TRUE(st.m_bOwnKnown);
    EXPECT_EQ(cv::Point(100, 81), st.m_ptOwn);

    // The search: theirs (listed wherever the contour search lists it) never joins our box.
    s.m_iAllFindFloatTimes = 2;
    cv::Mat search = Picture();
    Spot(search, 40, 60);
    Spot(search, 150, 34);
    Spot(search, 101, 80);
    EXPECT_FALSE(FindBobber(search, s, st, nullptr));
    EXPECT_EQ(1, st.m_iFindCount);
    cv::Mat search2 = Picture();
    Spot(search2, 40, 61);
    Spot(search2, 99, 80);
    EXPECT_TRUE(FindBobber(search2, s, st, nullptr));
    ExpectBox({90, 70, 110, 90}, st);
}

// Another angler's bobber that was out at our cast is taken out, and ours lands where it was (a
// few pixels off): ours must not pass for theirs all through the watch, or the next bobber to land
// there would be taken for ours. Whether a picture in between showed the water empty or the one
// went as the other came, ours lands, and its landing counts from the picture it first showed in;
// theirs surfacing again at its place, or biting (pulled by a radius, or tossed about farther than
// a bobber moves between two pictures and back again), does not land.
TEST_F(VisionBobber, OursLandingWhereABobberOfBeforeTheCastWasTakenOut) {
    const cv::Point theirs(100, 60);
    struct Case {
        const char* what;
        std::vector<std::vector<cv::Point>> pictures;  // one every 50 ms after the cast key
        bool ownKnown;
        cv::Point own;
        uint32_t ownMs;
    };
    const Case cases[] = {
        {"taken out, then ours lands", {{theirs}, {}, {}, {{102, 53}}, {{102, 54}}, {{102, 53}, {40, 30}}}, true, {102, 54}, 200},
        {"taken out, ours lands a picture later", {{theirs}, {}, {{102, 53}}, {{102, 54}}, {{102, 53}, {40, 30}}}, true, {102, 53}, 150},
        {"flickers for a picture", {{theirs}, {}, {{101, 58}}, {{100, 60}}, {{99, 57}}}, false, {}, 0},
        {"taken out as ours lands", {{theirs}, {{102, 53}}, {{102, 54}}, {{102, 53}, {40, 30}}}, true, {102, 53}, 100},
        {"under and up again at its place", {{theirs}, {}, {{100, 61}}, {{100, 60}}, {{101, 60}}}, false, {}, 0},
        {"its bite: pulled by a radius", {{theirs}, {{100, 64}}, {{100, 60}}, {{100, 56}}, {{100, 60}}}, false, {}, 0},
        {"its bite tosses it about and back",
         {{theirs}, {{100, 66}}, {{100, 61}}, {{100, 65}}, {{100, 60}}, {{101, 66}}, {{100, 66}}, {{100, 62}}, {{100, 61}}},
         false, {}, 0},
        {"tossed about by its bite while ours lands elsewhere",
         {{theirs}, {{100, 66}, {40, 30}}, {{100, 61}, {40, 30}}, {{100, 60}, {40, 31}}}, true, {40, 30}, 100},
    };
    for (const Case& c : cases) {
        BobberState st;
        cv::Mat before = Picture();
        Spot(before, theirs.x, theirs.y, 4);
        ScanBeforeCast(before, s, st);
        ASSERT_EQ(1u, st.m_arrPreCastSpots.size()) << c.what;
        st.ResetBox();
        uint32_t ms = 0;
        for (const auto& spots : c.pictures) {
            cv::Mat img = Picture();
            for (const cv::Point& p : spots) Spot(img, p.x, p.y, 4);
            WatchLanding(img, s, st, ms += 50);
        }
        EXPECT_EQ(c.ownKnown, st.m_bOwnKnown) << c.what;
        if (c.ownKnown) {
            EXPECT_EQ(c.own, st.m_ptOwn) << c.what;
            EXPECT_EQ(c.ownMs, st.m_msOwn) << c.what;
        }
        EXPECT_FALSE(st.m_bAmbiguous) << c.what;
    }
}

// Before the run's first cast: a bobber has landed when a spot the first look did not show is there
// in two looks running. A glint in one look, or a spot of the first look that rocks or drifts a
// pixel or two, is no landing; the first look itself never is.
TEST_F(VisionBobber, ALandingBeforeTheFirstCastIsANewSpotInTwoLooks) {
    const cv::Point flower(40, 30), lands(120, 70), glint(150, 90);
    using Looks = std::vector<std::vector<cv::Point>>;
    struct Case { const char* what; Looks looks; std::vector<bool> landed; };
    const Case cases[] = {
        {"the water as it was", {{flower}, {flower}, {flower}}, {false, false, false}},
        {"a bobber in the first look is none", {{flower, lands}, {flower, lands}}, {false, false}},
        {"a bobber lands", {{flower}, {flower}, {flower, lands}, {flower, lands + cv::Point(1, 0)}},
         {false, false, false, true}},
        {"a glint in one look", {{flower}, {flower, glint}, {flower}, {flower, glint}}, {false, false, false, false}},
        {"the flower rocks", {{flower}, {flower + cv::Point(2, 1)}, {flower + cv::Point(-1, 2)}}, {false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BobberState state;
        for (size_t i = 0; i < c.looks.size(); ++i) {
            cv::Mat img = Picture();
            for (const cv::Point& p : c.looks[i]) Spot(img, p.x, p.y);
            EXPECT_EQ(c.landed[i], BobberLandedBeforeFirstCast(img, s, state)) << "look " << i;
        }
    }
}

// Before the next cast: another angler whose bobber was out through our search (in the landing
// watch's last picture and every search picture) has taken it out and not cast again. A spot in
// one picture only (a glint) was never out;
// theirs biting a few pixels off is still out; theirs back anywhere, or one new spot for each
// one gone, means nobody is between casts; our own bobber still floating is none of theirs.
// Nothing is known when the search did not find our bobber.
TEST_F(VisionBobber, AnotherAnglerBetweenCastsIsOneWhoseBobberLeftSinceOurSearch) {
    const cv::Point ours(100, 60), theirs(40, 30), second(20, 90), glint(150, 90);
    struct Case {
        const char* what;
        std::vector<std::vector<cv::Point>> search;  // out before our cast, then the search's pictures (ours is added)
        int finds;                                   // finds our box needs
        std::vector<cv::Point> now;                  // the water before the next cast
        bool between;
    };
    const Case cases[] = {
        {"theirs still out", {{theirs}, {theirs}, {theirs}}, 2, {theirs}, false},
        {"theirs biting a few pixels off", {{theirs}, {theirs}, {theirs}}, 2, {{40, 34}}, false},
        {"theirs taken out", {{theirs}, {theirs}, {theirs}}, 2, {}, true},
        {"theirs taken out, ours still floating", {{theirs}, {theirs}, {theirs}}, 2, {ours}, true},
        {"theirs cast again elsewhere", {{theirs}, {theirs}, {theirs}}, 2, {{170, 20}}, false},
        {"one of two taken out", {{theirs, second}, {theirs, second}, {theirs, second}}, 2, {second}, true},
        {"one of two taken out, one new elsewhere", {{theirs, second}, {theirs, second}, {theirs, second}}, 2, {second, {170, 20}}, false},
        {"a glint in the first search picture", {{theirs}, {theirs, glint}, {theirs}}, 2, {theirs}, false},
        {"a glint in the only search picture", {{theirs}, {theirs, glint}}, 1, {theirs}, false},
        {"nobody else out at the search", {{}, {}, {}}, 2, {}, false},
        {"our bobber not found", {{theirs}, {theirs}, {theirs}}, 3, {}, false},
    };
    for (const Case& c : cases) {
        BobberState state;
        cv::Mat before = Picture();
        for (const cv::Point& p : c.search[0]) Spot(before, p.x, p.y);
        ScanBeforeCast(before, s, state);
        state.ResetBox();
        s.m_iAllFindFloatTimes = c.finds;
        for (uint32_t ms : {700u, 750u}) {  // ours lands among theirs
            cv::Mat img = Picture();
            Spot(img, ours.x, ours.y);
            for (const cv::Point& p : c.search[0]) Spot(img, p.x, p.y);
            WatchLanding(img, s, state, ms);
        }
        ASSERT_TRUE(state.m_bOwnKnown) << c.what;
        ASSERT_FALSE(state.m_bAmbiguous) << c.what;
        for (size_t i = 1; i < c.search.size(); ++i) {
            const auto& spots = c.search[i];
            cv::Mat img = Picture();
            Spot(img, ours.x, ours.y);
            for (const cv::Point& p : spots) Spot(img, p.x, p.y);
            FindBobber(img, s, state, nullptr);
        }
        cv::Mat now = Picture();
        for (const cv::Point& p : c.now) Spot(now, p.x, p.y);
        const cv::Mat copy = now.clone();
        EXPECT_EQ(c.between, AnglerBetweenCasts(now, s, state)) << c.what;
        EXPECT_EQ(0, cv::norm(now, copy, cv::NORM_INF)) << c.what << ": the picture is left as it was";
    }
}

// After our loot: another angler's bobber is biting when, within 200 ms, it goes as far as 0.8 of
// its radius and at least 3 px (a bite pulls a bobber by about its radius); a rocking of a pixel or
// two, a slow drift, the same step over a longer time, a large bobber's small step, two bobbers
// side by side, our own looted bobber, and a bobber that has gone and come back are not. A bobber
// that landed after our search is watched as well.
TEST_F(VisionBobber, AnotherAnglersBobberMovingAsAtItsBiteIsSeenAfterOurLoot) {
    const cv::Point ours(100, 60), theirs(40, 30), late(150, 80);
    struct Look { uint32_t ms; cv::Point off; bool shown; };
    struct Case {
        const char* what;
        int half;                 // their spot's half size (2: radius about 2.3 px; 4: about 4.5 px)
        std::vector<Look> looks;  // after the click
        bool ownMoves;            // our own bobber still shows, jumping by 5 px
        bool landedLate;          // theirs landed after our search (at `late`), not at `theirs`
        bool biting;
    };
    const Case cases[] = {
        {"still", 2, {{0, {0, 0}, true}, {50, {0, 0}, true}, {100, {0, 0}, true}}, false, false, false},
        {"rocking 2 px", 2, {{0, {0, -1}, true}, {50, {0, 0}, true}, {100, {0, 1}, true}, {150, {0, 1}, true}, {200, {0, 0}, true}}, false, false, false},
        {"plunged 4 px", 2, {{0, {0, 0}, true}, {50, {0, 4}, true}}, false, false, true},
        {"jitter of 2 px either way", 2, {{0, {-2, 0}, true}, {50, {2, 1}, true}}, false, false, true},
        {"down 3 px over 150 ms", 2, {{0, {0, 0}, true}, {50, {0, 1}, true}, {100, {0, 2}, true}, {150, {0, 3}, true}}, false, false, true},
        {"down 3 px over 300 ms: a drift", 2, {{0, {0, 0}, true}, {100, {0, 1}, true}, {200, {0, 2}, true}, {300, {0, 3}, true}}, false, false, false},
        {"a large bobber moving 3 px", 4, {{0, {0, 0}, true}, {50, {0, 3}, true}}, false, false, false},
        {"a large bobber moving 4 px", 4, {{0, {0, 0}, true}, {50, {0, 4}, true}}, false, false, true},
        {"theirs gone, then back", 2, {{0, {0, 0}, true}, {50, {0, 0}, false}, {100, {0, 0}, true}}, false, false, false},
        {"only our own looted bobber jumps", 2, {{0, {0, 0}, true}, {50, {0, 0}, true}}, true, false, false},
        {"landed after our search, plunged 4 px", 2, {{0, {0, 0}, true}, {50, {0, 4}, true}}, false, true, true},
        {"landed after our search, still", 2, {{0, {0, 0}, true}, {50, {0, 0}, true}}, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A small bobber beside theirs stays still all along.
        BobberState state;
        SearchAmong(state, ours, {{theirs, c.half}, {{theirs.x - 7, theirs.y - 7}, 1}});
        ASSERT_TRUE(state.m_bOutAtSearchKnown);
        const cv::Point at = c.landedLate ? late : theirs;
        for (size_t i = 0; i < c.looks.size(); ++i) {
            const Look& l = c.looks[i];
            cv::Mat img = Picture();
            if (l.shown) Spot(img, at.x + l.off.x, at.y + l.off.y, c.half);
            if (c.landedLate) Spot(img, theirs.x, theirs.y, c.half);
            Spot(img, theirs.x - 7, theirs.y - 7, 1);
            if (c.ownMoves) Spot(img, ours.x, ours.y + (i % 2 ? 5 : 0));
            WatchOtherAnglers(img, s, state, l.ms);
        }
        EXPECT_EQ(c.biting, state.m_bOtherBiting);
        state.ResetBox();
        EXPECT_FALSE(state.m_bOtherBiting) << "a new cast forgets it";
    }
}

// The looks after our loot see the water later than our search, and who is between two casts
// counts from them: an angler out at our search who cast again during our listening is one angler,
// away once they take the new bobber out and back once another lands; one away since before our
// loot is away until a new bobber lands; a glint in the last look is nobody. Without those looks
// (no loot in the cast) the search's list counts.
TEST_F(VisionBobber, WhoIsBetweenCastsCountsFromTheLooksAfterOurLoot) {
    const cv::Point ours(100, 60), theirs(40, 30), late(150, 80), recast(170, 20), glint(60, 90);
    struct Case {
        const char* what;
        std::vector<std::vector<cv::Point>> looks;  // after our loot (none: no loot)
        std::vector<cv::Point> now;                 // the water before the next cast
        bool between;
    };
    const Case cases[] = {
        {"cast again in our listening, still out", {{late}, {late}}, {late}, false},
        {"cast again in our listening, taken out since", {{late}, {late}}, {}, true},
        {"cast again in our listening, taken out and cast again", {{late}, {late}}, {recast}, false},
        {"away since before our loot", {{}, {}}, {}, true},
        {"away since before our loot, cast again", {{}, {}}, {recast}, false},
        {"out all along", {{theirs}, {theirs}}, {theirs}, false},
        {"a glint in the last look", {{theirs}, {theirs, glint}}, {theirs}, false},
        {"no loot: the search's list", {}, {}, true},
        {"no loot, out all along", {}, {theirs}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BobberState state;
        SearchAmong(state, ours, {{theirs, 2}});
        ASSERT_TRUE(state.m_bOutAtSearchKnown);
        for (size_t i = 0; i < c.looks.size(); ++i) {
            cv::Mat img = Picture();
            for (const cv::Point& p : c.looks[i]) Spot(img, p.x, p.y);
            WatchOtherAnglers(img, s, state, uint32_t(50 * i));
        }
        cv::Mat now = Picture();
        for (const cv::Point& p : c.now) Spot(now, p.x, p.y);
        EXPECT_EQ(c.between, AnglerBetweenCasts(now, s, state));
    }
}

// An angler whose bobber of before our cast the watch saw, and that was gone by our search
// (pulled under at its bite, or taken out), is between two casts as well, until a bobber of theirs
// is back; one who cast again in our watch after it left is not. A spot in the picture before
// the cast only (a glint) was never out, and our own bobber of the last cast, which our cast takes
// out of the water, is no other angler's.
TEST_F(VisionBobber, AnAnglerWhoseBobberLeftDuringOurWatchIsBetweenCasts) {
    const cv::Point ours(100, 60), lastOurs(70, 100), theirs(40, 30), recast(170, 20);
    const int kAll = 100;
    struct Case {
        const char* what;
        std::vector<cv::Point> before;  // the water before our cast
        int shownLooks;                 // watch pictures that still show the spots of before the cast
        bool recasts;                   // theirs lands again at `recast` 500 ms after our key
        std::vector<cv::Point> now;     // the water before the next cast
        bool between;
    };
    const Case cases[] = {
        {"theirs left in the watch, still away", {theirs}, 3, false, {}, true},
        {"theirs left in the watch, cast again elsewhere", {theirs}, 3, false, {recast}, false},
        {"theirs left in the watch, back at its place", {theirs}, 3, false, {theirs}, false},
        {"theirs out all through the watch, gone by the search", {theirs}, kAll, false, {}, true},
        {"theirs left after our landing and cast again in the watch", {theirs}, 8, true, {recast}, false},
        {"a spot in the picture before the cast only", {theirs}, 0, false, {}, false},
        {"our bobber of the last cast, taken out by our cast", {lastOurs}, 1, false, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BobberState state;
        state.m_bOwnKnown = true;  // where the last cast's bobber was
        state.m_ptOwn = lastOurs;
        cv::Mat before = Picture();
        for (const cv::Point& p : c.before) Spot(before, p.x, p.y);
        ScanBeforeCast(before, s, state);
        state.ResetBox();
        s.m_iAllFindFloatTimes = 2;
        for (int look = 0; look < 20; ++look) {  // ours lands at 300 ms
            const uint32_t ms = 50 * look;
            cv::Mat img = Picture();
            if (ms >= 300) Spot(img, ours.x, ours.y);
            if (c.recasts && ms >= 500) Spot(img, recast.x, recast.y);
            if (look < c.shownLooks) for (const cv::Point& p : c.before) Spot(img, p.x, p.y);
            WatchLanding(img, s, state, ms);
        }
        ASSERT_TRUE(state.m_bOwnKnown);
        ASSERT_FALSE(state.m_bAmbiguous);
        ASSERT_EQ(ours, state.m_ptOwn);
        for (int i = 0; i < 2; ++i) {
            cv::Mat img = Picture();
            Spot(img, ours.x, ours.y);
            if (c.recasts) Spot(img, recast.x, recast.y);
            FindBobber(img, s, state, nullptr);
        }
        ASSERT_TRUE(state.m_bOutAtSearchKnown);
        cv::Mat now = Picture();
        for (const cv::Point& p : c.now) Spot(now, p.x, p.y);
        EXPECT_EQ(c.between, AnglerBetweenCasts(now, s, state));
    }
}

// Two bobbers that both land between the cast and the search: the order they showed in does not
// say whose is whose (the other angler may have cast a moment after us or before our bobber
// landed), so neither is clicked; a spot that shows in one picture only changes nothing.
TEST_F(VisionBobber, TwoLandingsBeforeTheSearchFindNothing) {
    st.ResetBox();
    uint32_t ms = 0;
    auto watch = [&](std::vector<cv::Point> spots) {
        cv::Mat img = Picture();
        for (const cv::Point& p : spots) Spot(img, p.x, p.y);
        WatchLanding(img, s, st, ms += 50);
    };
    watch({{60, 40}});
    watch({{61, 40}});
    ASSERT_TRUE(st.m_bOwnKnown);
    watch({{61, 41}, {150, 90}});   // a glint, one picture
    watch({{60, 40}});
    EXPECT_FALSE(st.m_bAmbiguous);
    watch({{60, 40}, {120, 20}});   // the other angler's bobber lands
    watch({{61, 40}, {121, 21}});
    EXPECT_TRUE(st.m_bAmbiguous);
    cv::Mat search = Picture();
    Spot(search, 60, 41);
    EXPECT_FALSE(FindBobber(search, s, st, nullptr));
    EXPECT_EQ(0, st.m_iFindCount);
    st.ResetBox();
    EXPECT_FALSE(st.m_bAmbiguous) << "the next cast starts afresh";
    EXPECT_TRUE(FindBobber(search, s, st, nullptr));
}

// Two landings whose times tell nothing (nothing learnt yet): an angler casts again only after
// their bobber has left, so when a bobber of before our cast was still out after the first landing
// showed and had left before the second, the first is ours and the second is that angler's. When
// it left before both, or never left, either may be theirs: cast again.
TEST_F(VisionBobber, ALandingBeforeAnotherAnglersBobberLeftIsOurs) {
    const cv::Point theirs(40, 30), ours(100, 60), recast(150, 90);
    struct Case { const char* what; uint32_t theirsUntil; uint32_t firstAt; cv::Point first, second; bool ambiguous; };
    const Case cases[] = {
        {"ours landed, then theirs left and came again", 450, 300, ours, recast, false},
        {"theirs left before both landed", 150, 300, ours, recast, true},
        {"theirs never left", 5000, 300, ours, recast, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BobberState state;
        cv::Mat before = Picture();
        Spot(before, theirs.x, theirs.y);
        ScanBeforeCast(before, s, state);
        state.ResetBox();
        for (uint32_t ms = 0; ms <= 1200; ms += 50) {
            cv::Mat img = Picture();
            if (ms < c.theirsUntil) Spot(img, theirs.x, theirs.y);
            if (ms >= c.firstAt) Spot(img, c.first.x, c.first.y);
            if (ms >= 900) Spot(img, c.second.x, c.second.y);
            WatchLanding(img, s, state, ms);
        }
        EXPECT_EQ(c.ambiguous, state.m_bAmbiguous);
        EXPECT_EQ(2, state.m_iLandings);
        if (c.ambiguous) continue;
        EXPECT_EQ(c.first, state.m_ptOwn);
        EXPECT_EQ(c.firstAt, state.m_msOwn);
        ASSERT_EQ(1u, state.m_arrOthers.size());
        EXPECT_EQ(c.second, state.m_arrOthers[0]);
        EXPECT_TRUE(state.m_bOtherLanded);
        EXPECT_EQ(900u, state.m_msOtherLanded);
    }
}

// The landing-time choice: learnt from single landings 750..1000 ms after the cast key (median
// 850, tolerance 150 + the second largest distance from it, 100: 600..1100 ms fits). Clearly not
// ours: beyond one and a half tolerances (before 475 or after 1225 ms) and beyond the span of the
// kept landings by the span and the floor (250 + 150: before 350 or after 1400 ms).
TEST(LandingDelayChoice, OnlyTheOneThatFitsIsChosen) {
    LandingDelay d;
    const uint32_t learnt[] = {800, 750, 850, 900, 1000, 950, 820};
    for (int i = 0; i < LandingDelay::kMinLearnt - 1; ++i) d.Learn(learnt[i]);
    EXPECT_EQ(LandingPick::Neither, d.Choose(850, 2500)) << "nothing learnt yet: as ever, cast again";
    for (int i = LandingDelay::kMinLearnt - 1; i < 7; ++i) d.Learn(learnt[i]);
    ASSERT_EQ(850u, d.TypicalMs());
    ASSERT_EQ(250u, d.ToleranceMs());
    struct Case { const char* what; uint32_t first, second; LandingPick pick; };
    const Case cases[] = {
        {"ours first, theirs late", 900, 2400, LandingPick::First},
        {"theirs first, ours next", 120, 1050, LandingPick::Second},
        {"both fit", 700, 1000, LandingPick::Neither},
        {"none fits", 100, 2600, LandingPick::Neither},
        {"ours at the edge, theirs clearly out", 600, 1401, LandingPick::First},
        {"theirs early, clearly out", 349, 1100, LandingPick::Second},
        {"theirs past the tolerances but within the span's reach", 600, 1400, LandingPick::Neither},
        {"theirs early, within the span's reach", 350, 1100, LandingPick::Neither},
        {"theirs just outside: it might be ours", 600, 1101, LandingPick::Neither},
        {"theirs at one and a half tolerances", 1225, 850, LandingPick::Neither},
        {"ours just outside, theirs fits: never theirs", 1101, 850, LandingPick::Neither},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.pick, d.Choose(c.first, c.second)) << c.what;
    // Four landings of a wide spread: the tolerance (150 + 80 around 780) would put our own next
    // landing at 1200 ms "clearly" out although one of the four came at 1150, and take theirs at
    // 800 for ours. The span (700..1150) keeps anything up to 1750 ms possibly ours.
    {
        LandingDelay wide;
        for (uint32_t ms : {700u, 760u, 800u, 1150u}) wide.Learn(ms);
        ASSERT_TRUE(wide.Learnt());
        EXPECT_EQ(LandingPick::Neither, wide.Choose(1200, 800)) << "ours late in its spread, theirs fits";
        EXPECT_EQ(LandingPick::Neither, wide.Choose(800, 1750));
        EXPECT_EQ(LandingPick::First, wide.Choose(800, 1751)) << "theirs beyond the span's reach";
    }
    // A single stray landing (a stall) does not stretch the tolerance to reach it; the kept ones
    // are the latest.
    d.Learn(2900);
    EXPECT_EQ(875u, d.TypicalMs());
    EXPECT_EQ(275u, d.ToleranceMs());
    EXPECT_FALSE(d.Fits(2900));
    for (int i = 0; i < LandingDelay::kKeep; ++i) d.Learn(400);
    EXPECT_EQ(400u, d.TypicalMs());
    EXPECT_EQ(LandingDelay::kFloorMs, d.ToleranceMs());
}

// Through the watch: casts with one landing teach the delay as their bobber is found; then in a
// cast where another angler's bobber lands first (200 ms after our key) and ours next (900 ms),
// ours is kept, theirs never joins the box and is no candidate again; a cast with a landing that
// was not found teaches nothing.
TEST_F(VisionBobber, TheLandingThatFitsOurDelayIsOurs) {
    s.m_iAllFindFloatTimes = 1;
    auto picture = [&](std::vector<cv::Point> spots) {
        cv::Mat img = Picture();
        for (const cv::Point& p : spots) Spot(img, p.x, p.y);
        return img;
    };
    for (uint32_t ms : {850u, 900u, 950u, 800u, 900u}) {
        st.ResetBox();
        cv::Mat a = picture({{60, 40}}), b = picture({{60, 41}}), c = picture({{60, 40}});
        WatchLanding(a, s, st, ms);
        WatchLanding(b, s, st, ms + 50);
        ASSERT_TRUE(FindBobber(c, s, st, nullptr));
        ASSERT_TRUE(FindBobber(c, s, st, nullptr));  // a later search of the same cast learns nothing more
        EXPECT_FALSE(st.m_bOtherLanded) << "ours alone";
    }
    ASSERT_TRUE(st.m_landingDelay.Learnt());
    EXPECT_EQ(900u, st.m_landingDelay.TypicalMs());

    st.ResetBox();
    const std::pair<uint32_t, std::vector<cv::Point>> watch[] = {
        {200, {{120, 20}}}, {250, {{121, 20}}},                // theirs lands
        {900, {{121, 20}, {60, 40}}}, {950, {{120, 21}, {60, 41}}},  // ours lands
        {1500, {{120, 20}, {60, 40}}}, {1550, {{121, 21}, {60, 40}}},
    };
    for (const auto& w : watch) {
        cv::Mat img = picture(w.second);
        WatchLanding(img, s, st, w.first);
    }
    EXPECT_FALSE(st.m_bAmbiguous);
    EXPECT_EQ(cv::Point(60, 41), st.m_ptOwn);
    EXPECT_EQ(2, st.m_iLandings);
    // Theirs landed first, at 200 ms: how long its angler was away is known to that moment.
    EXPECT_TRUE(st.m_bOtherLanded);
    EXPECT_EQ(200u, st.m_msOtherLanded);
    // The pictures kept for the rest are of ours only: those around theirs went with the choice.
    ASSERT_EQ(2u, st.m_arrOwnLooks.size());
    for (const BobberState::OwnLook& l : st.m_arrOwnLooks) EXPECT_EQ(cv::Point(60 - 14, 41 - 14), l.origin);
    cv::Mat search = picture({{120, 20}, {60, 40}});
    ASSERT_TRUE(FindBobber(search, s, st, nullptr));
    ExpectBox({50, 30, 70, 50}, st);
    EXPECT_EQ(900u, st.m_landingDelay.TypicalMs());

    // Both fit: cast again, as without anything learnt.
    st.ResetBox();
    for (const auto& w : std::vector<std::pair<uint32_t, std::vector<cv::Point>>>{
             {800, {{120, 20}}}, {850, {{121, 20}}}, {900, {{121, 20}, {60, 40}}}, {950, {{120, 21}, {60, 41}}}}) {
        cv::Mat img = picture(w.second);
        WatchLanding(img, s, st, w.first);
    }
    EXPECT_TRUE(st.m_bAmbiguous);
    // Whichever was theirs landed no earlier than the first of the two.
    EXPECT_TRUE(st.m_bOtherLanded);
    EXPECT_EQ(800u, st.m_msOtherLanded);
    st.ResetBox();
    EXPECT_FALSE(st.m_bOtherLanded);
}

// Once our bobber has landed and settled, every picture of the landing watch keeps the mask
// around it, so the sight cue can know its rest before listening begins: taught from them, cut to
// the patch at the box the search then makes, the cue is ready at the first pass. Pictures of its
// first moments in the water are not kept, nor those around a bobber that turned out to be another
// angler's (see the test above); a patch that reaches beyond the kept masks teaches nothing.
TEST_F(VisionBobber, TheWatchKeepsOurSettledBobbersPicturesForItsRest) {
    struct Case { const char* what; cv::Point landing; cv::Point keptOrigin; cv::Size keptSize; };
    const int side = kPatchSize + 8;
    const Case cases[] = {
        {"in open water", {100, 60}, {86, 46}, {side, side}},
        {"at the picture's left edge", {6, 60}, {0, 46}, {6 + 14, side}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BobberState st;  // a fresh run for each case
        for (uint32_t ms = 800; ms <= 2900; ms += 50) {
            cv::Mat img = Picture();
            Spot(img, c.landing.x, c.landing.y + (ms / 400) % 2);  // rocking by a pixel
            WatchLanding(img, s, st, ms);
        }
        ASSERT_TRUE(st.m_bOwnKnown);
        ASSERT_EQ(800u, st.m_msOwn);
        // From 300 ms after the landing: 1100 .. 2900.
        ASSERT_EQ(37u, st.m_arrOwnLooks.size());
        EXPECT_EQ(1100u, st.m_arrOwnLooks.front().ms);
        for (const BobberState::OwnLook& l : st.m_arrOwnLooks) {
            EXPECT_EQ(c.keptOrigin, l.origin);
            EXPECT_EQ(c.keptSize, l.mask.size());
            EXPECT_EQ(25, cv::countNonZero(l.mask)) << "the whole spot, at " << l.ms << " ms";
        }
        cv::Mat search = Picture();
        Spot(search, c.landing.x, c.landing.y);
        ASSERT_TRUE(FindBobber(search, s, st, nullptr));
        const cv::Point corner(st.m_rcBobber.left, st.m_rcBobber.top);
        SightCue taught;
        TeachRestFromLanding(st, corner, 10000, taught);
        if (c.landing.x - kPatchSize / 2 >= 0) {
            EXPECT_TRUE(taught.Ready());
            EXPECT_NEAR(kPatchSize / 2.0, taught.RestPlace().x, 0.01);
        } else {
            EXPECT_FALSE(taught.Ready()) << "the box reaches beyond the picture: nothing to cut";
        }
        SightCue beyond;
        TeachRestFromLanding(st, corner + cv::Point(5, 0), 10000, beyond);
        EXPECT_FALSE(beyond.Ready()) << "a patch beyond the kept masks";
        st.ResetBox();
        EXPECT_TRUE(st.m_arrOwnLooks.empty());
    }
}

TEST_F(VisionBobber, MeanTruncatesTowardZeroForNegativeSums) {
    s.m_iAllFindFloatTimes = 2;
    for (int x : {5, 4}) {
        cv::Mat img = Picture();
        Spot(img, x, 50);
        FindBobber(img, s, st, nullptr);
    }
    EXPECT_EQ(-5, static_cast<int>(st.m_rcBobber.left));  // (-5 + -6) / 2 = -5.5 -> -5
    EXPECT_EQ(14, static_cast<int>(st.m_rcBobber.right)); // (15 + 14) / 2 = 14.5 -> 14
}

TEST_F(VisionBobber, CentroidTiesGoToTheEvenInteger) {
    struct Case { int x0, y0; int cx, cy; };
    // 2 x 3 blocks (area 2): centroid x = x0 + 0.5; 3 x 2: y = y0 + 0.5.
    const Case cases[] = {{10, 30, 10, 31}, {11, 30, 12, 31}};
    for (const Case& k : cases) {
        BobberState fresh;
        cv::Mat img = Picture();
        Block(img, k.x0, k.y0, 2, 3);
        ASSERT_TRUE(FindBobber(img, s, fresh, nullptr));
        EXPECT_EQ(k.cx - 10, static_cast<int>(fresh.m_rcBobber.left)) << k.x0;
        EXPECT_EQ(k.cy - 10, static_cast<int>(fresh.m_rcBobber.top));
    }
    for (const Case& k : {Case{40, 10, 41, 10}, Case{40, 11, 41, 12}}) {
        BobberState fresh;
        cv::Mat img = Picture();
        Block(img, k.x0, k.y0, 3, 2);
        ASSERT_TRUE(FindBobber(img, s, fresh, nullptr));
        EXPECT_EQ(k.cy - 10, static_cast<int>(fresh.m_rcBobber.top)) << k.y0;
    }
    // The rounding itself, on contours given directly.
    int x = 0, y = 0;
    EXPECT_TRUE(ContourCentroid({{10, 0}, {11, 0}, {11, 1}, {10, 1}}, x, y));  // (10.5, 0.5)
    EXPECT_EQ(10, x); EXPECT_EQ(0, y);
    EXPECT_TRUE(ContourCentroid({{11, 1}, {12, 1}, {12, 2}, {11, 2}}, x, y));  // (11.5, 1.5)
    EXPECT_EQ(12, x); EXPECT_EQ(2, y);
    EXPECT_FALSE(ContourCentroid({{3, 3}, {9, 3}}, x, y));  // no area
}

TEST_F(VisionBobber, NoFindLeavesTheStateAlone) {
    st.m_rcBobber.left = 7; st.m_iFindCount = 2;
    cv::Mat img = Picture();
    EXPECT_FALSE(FindBobber(img, s, st, nullptr));
    EXPECT_EQ(7, static_cast<int>(st.m_rcBobber.left));
    EXPECT_EQ(2, static_cast<int>(st.m_iFindCount));
}

TEST_F(VisionBobber, TestModeShowsTheWholeMaskBeforeTheContourSearch) {
    cv::Mat img = Picture();
    Spot(img, 60, 40);
    RecordingPreview preview;
    FindBobber(img, s, st, &preview);
    EXPECT_TRUE(preview.drawn.empty());
    s.m_bTestFloat = 1;
    cv::Mat again = Picture();
    Spot(again, 60, 40);
    FindBobber(again, s, st, &preview);
    ASSERT_EQ(1u, preview.drawn.size());
    EXPECT_EQ(IDC_PREVIEW_TEST, preview.drawn[0].frame);
    EXPECT_EQ(CV_8UC1, preview.drawn[0].image.type());
    EXPECT_EQ(25, cv::countNonZero(preview.drawn[0].image));
    EXPECT_EQ(255, preview.drawn[0].image.at<uchar>(40, 60));
}

}  // namespace
