// The heard position against a scripted device: a callback of 512 frames every 512 / 44100 s, each
// rendered in 256-frame sub-blocks, of a module whose rows last 2000 frames and which stops at a
// known frame. The device plays a frame one buffer after the callback that handed it over.
#include "music/heard.h"

#include <gtest/gtest.h>

namespace {

const int rate = 44100;
const int buffer = 512;
const int subBlock = 256;
const int64_t rowFrames = 2000;
const int64_t endFrame = 64 * rowFrames * 3 + 777;  // three orders and a bit of a fourth

int64_t ns(double seconds) { return int64_t(seconds * 1e9); }

struct scriptedDevice {
    heardring ring;
    heardclock clock;
    int64_t handed = 0;
    bool ended = false;

    // What the live callback does: the position at each sub-block's start, the end where it falls.
    void callback(double seconds) {
        for (int done = 0; done < buffer; done += subBlock) {
            if (!ended) {
                int64_t row = handed / rowFrames;
                publishPosition(ring, handed, int(row / 64), int(row % 64), 0);
                if (handed + subBlock > endFrame) {
                    publishPosition(ring, endFrame, int(row / 64), int(row % 64), 1);
                    ended = true;
                }
            }
            handed += subBlock;
        }
        stampDevice(clock, handed, 2 * buffer, ns(seconds));
    }
};

TEST(heard, followsTheDeviceRowByRowAndReportsTheEnd) {
    scriptedDevice device;
    EXPECT_EQ(frameAtOutput(device.clock, ns(0), rate), -1);  // nothing stamped yet
    EXPECT_EQ(positionAtFrame(device.ring, 0).order, -1);

    int64_t previous = -1;
    int lastOrder = -1, lastRow = -1;
    bool sawEnd = false;
    for (int k = 0; k < 2000; k++) {
        double callbackAt = double(k) * buffer / rate;
        device.callback(callbackAt);
        for (int q = 0; q < 7; q++) {  // queries between this callback and the next
            double t = callbackAt + (q / 7.0) * buffer / rate;
            int64_t frame = frameAtOutput(device.clock, ns(t), rate);
            int64_t truth = int64_t(t * rate) - buffer;  // the frame leaving the speakers
            if (truth < 0) truth = -1;                   // the first buffer is still on its way
            ASSERT_GE(frame, previous);
            ASSERT_NEAR(double(frame), double(truth), 1.0);
            previous = frame;
            heardposition p = positionAtFrame(device.ring, frame);
            if (frame < 0) {
                EXPECT_EQ(p.order, -1);
                continue;
            }
            int64_t row = (frame < endFrame ? frame : endFrame - 1) / rowFrames;
            int64_t reported = int64_t(p.order) * 64 + p.row;
            // The row switches on the heard frame, or at most one sub-block after it.
            EXPECT_TRUE(reported == row || (reported == row - 1 && frame - row * rowFrames < subBlock))
                << "frame " << frame << " row " << row << " reported " << reported;
            EXPECT_TRUE(p.order > lastOrder || (p.order == lastOrder && p.row >= lastRow));
            lastOrder = p.order;
            lastRow = p.row;
            EXPECT_EQ(p.ended, frame >= endFrame ? 1 : 0) << "frame " << frame;
            sawEnd = sawEnd || p.ended;
        }
    }
    EXPECT_TRUE(sawEnd);
    EXPECT_EQ(lastOrder, 3);  // the last position heard stays after the end
}

TEST(heard, neverRunsAheadOfWhatWasHanded) {
    scriptedDevice device;
    device.callback(0.0);
    // The audio thread stalls: the estimate runs on with the wall clock up to the last frame handed.
    EXPECT_EQ(frameAtOutput(device.clock, ns(0.005), rate), -1);  // still on its way
    EXPECT_EQ(frameAtOutput(device.clock, ns(0.02), rate), int64_t(0.02 * rate) - buffer);
    EXPECT_EQ(frameAtOutput(device.clock, ns(10.0), rate), device.handed);
    EXPECT_EQ(frameAtOutput(device.clock, ns(20.0), rate), device.handed);
}

TEST(heard, aLateCallbackNeverTakesThePositionBack) {
    scriptedDevice device;
    device.callback(0.0);
    int64_t before = frameAtOutput(device.clock, ns(0.02), rate);
    ASSERT_GT(before, 0);
    // The next callback's stamp says the output is behind the estimate: the estimate holds.
    stampDevice(device.clock, 2 * buffer, 2 * buffer, ns(0.0201));
    EXPECT_EQ(frameAtOutput(device.clock, ns(0.0201), rate), before);
    EXPECT_GT(frameAtOutput(device.clock, ns(0.03), rate), before);
}

TEST(heard, theRingKeepsItsNewestRecordsAcrossTheWrap) {
    heardring ring;
    for (int i = 0; i < 3 * heardRingSize + 5; i++)
        publishPosition(ring, int64_t(i) * 100, i / 64 % 512, i % 64, 0);
    int newest = 3 * heardRingSize + 4;
    heardposition p = positionAtFrame(ring, int64_t(newest) * 100 + 50);
    EXPECT_EQ(p.frame, int64_t(newest) * 100);
    EXPECT_EQ(p.row, newest % 64);
    int older = newest - heardRingSize + 1;  // the oldest record still in the ring
    p = positionAtFrame(ring, int64_t(older) * 100 + 99);
    EXPECT_EQ(p.frame, int64_t(older) * 100);
    EXPECT_EQ(p.order, older / 64 % 512);
    EXPECT_EQ(p.row, older % 64);
}

TEST(heard, recordsKeepLargeFramesAndTheHighestPositions) {
    heardring ring;
    const int64_t hours = int64_t(44100) * 3600 * 100;  // a hundred hours of audio
    publishPosition(ring, hours, 255, 255, 1);
    heardposition p = positionAtFrame(ring, hours);
    EXPECT_EQ(p.frame, hours);
    EXPECT_EQ(p.order, 255);
    EXPECT_EQ(p.row, 255);
    EXPECT_EQ(p.ended, 1);
    EXPECT_EQ(positionAtFrame(ring, hours - 1).order, -1);
}

}  // namespace
