// The plane mapping, host:port and scale parsing: plain arithmetic, checked case by case.

#include "rlink/LinkMapping.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using rlink::FromPlane;
using rlink::PlanePoint;
using rlink::ToPlane;

TEST(LinkMapping, SoundUnitsGoOnThePlaneWithTheListenerAsReference) {
    struct Case {
        int x, z;
        double scale;
        double px, py;
    } cases[] = {
        {0, -5, 0.1, 0, 0},        // the listener's own place is the reference point
        {0, 0, 0.1, 0, 0.5},       // the centre is half a metre ahead
        {12, 30, 0.1, 1.2, 3.5},   // right and ahead
        {-60, -60, 0.1, -6, -5.5}, // a corner behind
        {7, 5, 2.0, 14, 20},       // another scale
    };
    for (const Case& c : cases) {
        const PlanePoint p = ToPlane(c.x, c.z, c.scale);
        EXPECT_NEAR(p.x, c.px, 1e-12) << c.x << "," << c.z;
        EXPECT_NEAR(p.y, c.py, 1e-12) << c.x << "," << c.z;
        // and back to the same whole units
        EXPECT_EQ(FromPlane(p, c.scale), (rlink::PlaneToSound{c.x, c.z}));
    }
}

TEST(LinkMapping, ComingBackRoundsToWholeUnitsInsideTheRoom) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        PlanePoint p;
        int x, z;
    } cases[] = {
        {{1.234, 0.5}, 12, 0},  {{1.25, 0.55}, 13, 1},       {{-1.25, 0.46}, -13, 0}, // halves away from zero
        {{100, 100}, 60, 60},   {{-100, -100}, -60, -60},                             // kept in the room
        {{inf, -inf}, 60, -60}, {{std::nan(""), 0.5}, 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FromPlane(c.p, 0.1), (rlink::PlaneToSound{c.x, c.z})) << c.p.x << "," << c.p.y;
    EXPECT_EQ(FromPlane({1, 1}, 0), (rlink::PlaneToSound{0, 0})); // no scale, no position
}

TEST(LinkMapping, HostPortAndScaleAreReadOrRefusedWithAReason) {
    struct Case {
        const char* text;
        const char* host; // nullptr: refused
        int port;
    } cases[] = {
        {"localhost:4711", "localhost", 4711},
        {"10.0.0.7:1", "10.0.0.7", 1},
        {"[::1]:65535", "::1", 65535},
        {"renderer.lab:0", nullptr, 0},
        {"renderer.lab:65536", nullptr, 0},
        {"renderer.lab:47x", nullptr, 0},
        {"renderer.lab", nullptr, 0},
        {":4711", nullptr, 0},
        {"::1:4711", nullptr, 0},
        {"[::1]4711", nullptr, 0},
    };
    for (const Case& c : cases) {
        std::string error;
        const auto hp = rlink::ParseHostPort(c.text, &error);
        if (!c.host) {
            EXPECT_FALSE(hp) << c.text;
            EXPECT_FALSE(error.empty()) << c.text;
            continue;
        }
        ASSERT_TRUE(hp) << c.text << ": " << error;
        EXPECT_EQ(hp->host, c.host);
        EXPECT_EQ(hp->port, c.port);
    }
    EXPECT_EQ(rlink::ParseScale(" 0.25 "), 0.25);
    EXPECT_EQ(rlink::ParseScale("1000"), 1000.0);
    for (const char* bad : {"", "0", "-1", "1e9", "nan", "inf", "0.1m", "1,5"})
        EXPECT_FALSE(rlink::ParseScale(bad)) << bad;
}

} // namespace
