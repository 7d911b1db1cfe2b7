/*
 * Queues steps on a scripted frontend and draws them out with waitEvent, checking that the virtual
 * clock stops at the deadline when nothing is due by then, and otherwise at the moment of the next
 * step. Tones are stamped from the same clock. Waiting on with nothing queued ends in
 * ScriptExhausted, whose message includes the screen last presented.
 */
#include "frontends/script/script_frontend.h"

#include <gtest/gtest.h>

namespace quorvex {
namespace {

TEST(ScriptFrontend, StepsArriveAtTheirVirtualTimes) {
    ScriptFrontend script;
    script.click(3, 4, 1, 1000).key('x', 500);
    EXPECT_FALSE(script.waitEvent(999));  // until 999
    EXPECT_EQ(script.clock().milliseconds(), 999);
    auto press = script.waitEvent(1009);
    ASSERT_TRUE(press);
    EXPECT_EQ(press->kind, InputEvent::Kind::Press);
    EXPECT_EQ(press->cell, (std::pair{3, 4}));
    EXPECT_EQ(script.clock().milliseconds(), 1000);
    auto release = script.waitEvent(2000);
    ASSERT_TRUE(release);
    EXPECT_EQ(release->kind, InputEvent::Kind::Release);
    EXPECT_EQ(script.clock().milliseconds(), 1000 + ScriptFrontend::ClickHoldMs);
    auto key = script.waitEvent(std::nullopt);
    ASSERT_TRUE(key);
    EXPECT_EQ(key->key, "x");
    EXPECT_TRUE(script.finished());
}

TEST(ScriptFrontend, WaitingForInputItDoesNotHaveEndsWithAClearError) {
    ScriptFrontend script;
    pc::VideoMemory video;
    video.setCell(1, 1, pc::Cell{'Q', 7});
    script.present(video, pc::PointerView{});
    try {
        // Each deadline is 50 ms past the present virtual time, so the waits could go on for ever;
        // the exception is the way out of the loop.
        for (;;) script.waitEvent(script.clock().milliseconds() + 50);
    } catch (const ScriptExhausted& error) {
        EXPECT_NE(std::string(error.what()).find("no more input"), std::string::npos);
        EXPECT_NE(std::string(error.what()).find(" 1|Q"), std::string::npos);
        return;
    }
}

TEST(ScriptFrontend, RecordsTonesAtVirtualTimes) {
    ScriptFrontend script;
    script.virtualClock().advance(250);
    script.tone(1400, 55);
    script.bell();
    ASSERT_EQ(script.tones().size(), 2u);
    EXPECT_EQ(script.tones()[0].at, 250);
    EXPECT_EQ(script.tones()[0].hertz, 1400);
    EXPECT_EQ(script.tones()[1].hertz, 0);
}

}  // namespace
}  // namespace quorvex
