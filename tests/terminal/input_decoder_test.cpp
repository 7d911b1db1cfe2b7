/*
 * Feeds byte strings to decodeTerminalInput and compares the events, written as text, and the
 * number of bytes consumed. Most tests are tables for expectComplete, which wants the whole string
 * used even where it gives no event. Between calls the caller keeps the state: it erases the
 * consumed bytes, appends what arrives next and hands the carry back. The Arrival argument settles
 * an unfinished sequence: with MoreMayFollow a short one stays in the buffer, with NothingFollows
 * it is read as typed keys.
 */
#include "frontends/terminal/input_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorvex::terminal {
namespace {

using Kind = InputEvent::Kind;

// An event as text, so a table states what it expects in one readable line.
std::string describe(const InputEvent& event) {
    auto where = [&] {
        // A report may lack a cell. Where there is one, the row is printed first, the reverse of
        // the mouse reports' own order.
        if (!event.cell) return std::string("nowhere");
        return std::to_string(event.cell->first) + "," + std::to_string(event.cell->second);
    };
    switch (event.kind) {
        case Kind::Key: {
            std::string text = "key";
            // Unsigned, so that é prints as 130 and not as a negative number. A two-byte key
            // prints both: cursor up is 0 72.
            for (unsigned char c : event.key) text += " " + std::to_string(c);
            return text;
        }
        case Kind::Press:
            return "press " + std::to_string(event.button) + " at " + where();
        case Kind::Release:
            return "release " + std::to_string(event.button) + " at " + where();
        case Kind::Move:
            return "move at " + where();
        case Kind::Break:
            return "break";
        case Kind::Close:
            return "close";
        case Kind::Hangup:
            return "hangup";
    }
    return "?";
}

std::vector<std::string> describeAll(const DecodedInput& input) {
    std::vector<std::string> texts;
    for (const InputEvent& event : input.events) texts.push_back(describe(event));
    return texts;
}

struct Case {
    std::string bytes;
    std::vector<std::string> events;
};

void expectComplete(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        DecodedInput input = decodeTerminalInput(c.bytes, Arrival::MoreMayFollow);
        EXPECT_EQ(describeAll(input), c.events) << "bytes: " << ::testing::PrintToString(c.bytes);
        // Input that is dropped and input that is held back both give no events; the count tells
        // them apart.
        EXPECT_EQ(input.consumed, c.bytes.size()) << ::testing::PrintToString(c.bytes);
    }
}

TEST(InputDecoder, PlainKeys) {
    // Both line ends become 13 and both erase bytes 8. The NUL is built by count because a literal
    // would end at the zero byte and test an empty string. It is consumed without an event.
    expectComplete({
        {"a", {"key 97"}},
        {"Z~", {"key 90", "key 126"}},
        {" ", {"key 32"}},
        {"\r", {"key 13"}},
        {"\n", {"key 13"}},
        {"\x7f", {"key 8"}},
        {"\b", {"key 8"}},
        {"\t", {"key 9"}},
        {"\x01", {"key 1"}},
        {std::string(1, '\0'), {}},
    });
}

TEST(InputDecoder, Utf8TextBecomesCodePage437) {
    // Characters the code page lacks are consumed whole, so no stray byte of the euro sign turns
    // into a key. A broken character costs its lead byte alone: the a after it still counts. That
    // literal is split because a would otherwise be read as another hex digit.
    expectComplete({
        {"\xc3\xa9", {"key 130"}},      // é
        {"\xe2\x94\x80", {"key 196"}},  // ─
        {"\xc3\x87x", {"key 128", "key 120"}},
        {"\xe2\x82\xac", {}},      // € is not in the code page
        {"\xf0\x9f\x98\x80", {}},  // nor is an emoji
        {"\xff", {}},              // not UTF-8 at all
        {"\xc3"
         "a",
         {"key 97"}},  // a lead byte without its continuation
    });
}

TEST(InputDecoder, CursorAndEditingKeysInEveryForm) {
    // Home comes as [H, OH, [1~ or [7~ and gives 71 each time. A modifier changes the code just
    // for Ctrl with Home or End: parameter 5 turns 71 into 119, while Shift+Home (2) stays 71 and
    // Ctrl+Up stays 72.
    expectComplete({
        {"\x1b[A", {"key 0 72"}},
        {"\x1b[B", {"key 0 80"}},
        {"\x1b[C", {"key 0 77"}},
        {"\x1b[D", {"key 0 75"}},
        {"\x1bOA", {"key 0 72"}},
        {"\x1bOD", {"key 0 75"}},
        {"\x1b[1;5A", {"key 0 72"}},
        {"\x1b[H", {"key 0 71"}},
        {"\x1b[F", {"key 0 79"}},
        {"\x1bOH", {"key 0 71"}},
        {"\x1bOF", {"key 0 79"}},
        {"\x1b[1~", {"key 0 71"}},
        {"\x1b[7~", {"key 0 71"}},
        {"\x1b[4~", {"key 0 79"}},
        {"\x1b[8~", {"key 0 79"}},
        {"\x1b[2~", {"key 0 82"}},
        {"\x1b[3~", {"key 0 83"}},
        {"\x1b[5~", {"key 0 73"}},
        {"\x1b[6~", {"key 0 81"}},
        {"\x1b[Z", {"key 0 15"}},
        {"\x1bOM", {"key 13"}},
        // Ctrl+Home and Ctrl+End, in the xterm and the rxvt forms.
        {"\x1b[1;5H", {"key 0 119"}},
        {"\x1b[1;5F", {"key 0 117"}},
        {"\x1b[7;5~", {"key 0 119"}},
        {"\x1b[8^", {"key 0 117"}},
        {"\x1b[1;2H", {"key 0 71"}},
    });
}

TEST(InputDecoder, FunctionKeysInEveryForm) {
    // The codes run from 59 for F1 to 68 for F10 without a gap, but the numbers before the tilde
    // skip 16: 15 is F5 with 63, 17 is F6 with 64.
    expectComplete({
        {"\x1bOP", {"key 0 59"}},
        {"\x1bOQ", {"key 0 60"}},
        {"\x1bOR", {"key 0 61"}},
        {"\x1bOS", {"key 0 62"}},
        {"\x1b[11~", {"key 0 59"}},
        {"\x1b[12~", {"key 0 60"}},
        {"\x1b[13~", {"key 0 61"}},
        {"\x1b[14~", {"key 0 62"}},
        {"\x1b[15~", {"key 0 63"}},
        {"\x1b[17~", {"key 0 64"}},
        {"\x1b[18~", {"key 0 65"}},
        {"\x1b[19~", {"key 0 66"}},
        {"\x1b[20~", {"key 0 67"}},
        {"\x1b[21~", {"key 0 68"}},
        {"\x1b[1;2P", {"key 0 59"}},
        {"\x1b[[A", {"key 0 59"}},
        {"\x1b[[E", {"key 0 63"}},
        // Keys the machine has no code for are dropped whole.
        {"\x1b[23~", {}},
        {"\x1b[200~", {}},
        {"\x1b[?1;2c", {}},
        {"\x1b[ q", {}},
    });
}

TEST(InputDecoder, SgrMouseReports) {
    // The report gives column then row, so 9;18 is row 18, column 9; M presses and m releases.
    // Codes 0, 1 and 2 become buttons 1, 4 and 2. Added to the code, 4 is Shift and 16 is Ctrl,
    // both ignored, 32 marks motion and 64 the wheel.
    expectComplete({
        {"\x1b[<0;9;18M", {"press 1 at 18,9"}},
        {"\x1b[<0;9;18m", {"release 1 at 18,9"}},
        {"\x1b[<2;1;1M", {"press 2 at 1,1"}},
        {"\x1b[<2;1;1m", {"release 2 at 1,1"}},
        {"\x1b[<1;80;60M", {"press 4 at 60,80"}},
        {"\x1b[<1;80;60m", {"release 4 at 60,80"}},
        {"\x1b[<32;5;6M", {"move at 6,5"}},       // motion with the left button held
        {"\x1b[<35;5;6M", {"move at 6,5"}},       // motion with no button
        {"\x1b[<64;5;6M", {}},                    // wheel up
        {"\x1b[<65;5;6M", {}},                    // wheel down
        {"\x1b[<4;3;2M", {"press 1 at 2,3"}},     // with Shift held
        {"\x1b[<16;3;2m", {"release 1 at 2,3"}},  // with Ctrl held
        {"\x1b[<0;300;200M", {"press 1 at 200,300"}},
        {"\x1b[<0;9M", {}},  // malformed: dropped, not a key
        {"\x1b[<0;9;18Ma", {"press 1 at 18,9", "key 97"}},
    });
}

TEST(InputDecoder, AMotionWithNoButtonSaysNoneIsDown) {
    DecodedInput none = decodeTerminalInput("\x1b[<35;5;6M", Arrival::NothingFollows);
    ASSERT_EQ(none.events.size(), 1u);
    // Code 35 is 32 for motion plus 3 for no button. An unset value would not equal 0, so this
    // also proves that the report states the buttons.
    EXPECT_EQ(none.events[0].buttonsDown, 0);
    // A drag names one held button and says nothing of the others.
    DecodedInput drag = decodeTerminalInput("\x1b[<32;5;6M", Arrival::NothingFollows);
    ASSERT_EQ(drag.events.size(), 1u);
    EXPECT_FALSE(drag.events[0].buttonsDown);
}

TEST(InputDecoder, LegacyMouseReports) {
    // Each number travels as one byte with 32 added: column 9 is byte 41, and column 200 is byte
    // 232, which must be read neither as negative nor as UTF-8. Code 3 is a release that does not
    // name its button, hence release 0.
    auto report = [](int code, int column, int row) {
        return std::string("\x1b[M") + static_cast<char>(code + 32) +
               static_cast<char>(column + 32) + static_cast<char>(row + 32);
    };
    expectComplete({
        {report(0, 9, 18), {"press 1 at 18,9"}},
        {report(1, 9, 18), {"press 4 at 18,9"}},
        {report(2, 9, 18), {"press 2 at 18,9"}},
        {report(3, 9, 18), {"release 0 at 18,9"}},
        {report(32, 10, 18), {"move at 18,10"}},
        {report(64, 10, 18), {}},
        {report(0, 200, 60), {"press 1 at 60,200"}},
    });
}

TEST(InputDecoder, EscAloneWaitsForTheDelayThenCounts) {
    DecodedInput waiting = decodeTerminalInput("\x1b", Arrival::MoreMayFollow);
    EXPECT_TRUE(waiting.events.empty());
    // Esc may be the start of a sequence, so the byte stays with the caller, who asks again with
    // NothingFollows once the delay is over.
    EXPECT_EQ(waiting.consumed, 0u);

    DecodedInput alone = decodeTerminalInput("\x1b", Arrival::NothingFollows);
    EXPECT_EQ(describeAll(alone), std::vector<std::string>{"key 27"});
    EXPECT_EQ(alone.consumed, 1u);
}

TEST(InputDecoder, EscBeforeAnOrdinaryKeyIsTwoKeys) {
    // No delay is needed once the next byte shows that Esc began no sequence. In the last case a
    // second Esc breaks off the first, whose bytes become keys 27 and 91.
    expectComplete({
        {"\x1b"
         "a",
         {"key 27", "key 97"}},
        {"\x1b\x1b[A", {"key 27", "key 0 72"}},
        {"\x1b[\x1b[B", {"key 27", "key 91", "key 0 80"}},
    });
}

TEST(InputDecoder, EscAfterTheDelayLetsTheRestBeRead) {
    // A sequence cut short for longer than the delay was Esc typed before other keys.
    DecodedInput input = decodeTerminalInput("\x1b[", Arrival::NothingFollows);
    EXPECT_EQ(describeAll(input), (std::vector<std::string>{"key 27", "key 91"}));
    EXPECT_EQ(input.consumed, 2u);
}

TEST(InputDecoder, SequencesSplitAcrossReadsWaitForTheirRest) {
    const std::vector<std::string> whole = {
        "\x1b[<0;9;18M", "\x1b[<2;41;30m", "\x1b[15~",
        "\x1bOP",        "\x1b[A",         std::string("\x1b[M") + char(32) + char(41) + char(50),
        "\xe2\x94\x80",
    };
    for (const std::string& sequence : whole) {
        DecodedInput expected = decodeTerminalInput(sequence, Arrival::MoreMayFollow);
        // A sequence without an event would make the comparisons below prove nothing.
        ASSERT_EQ(expected.events.size(), 1u) << ::testing::PrintToString(sequence);
        for (std::size_t cut = 1; cut < sequence.size(); ++cut) {
            // The x before the cut sequence must be delivered at once and alone consumed, not held
            // back with the unfinished rest.
            std::string buffer = "x" + sequence.substr(0, cut);
            DecodedInput first = decodeTerminalInput(buffer, Arrival::MoreMayFollow);
            EXPECT_EQ(describeAll(first), std::vector<std::string>{"key 120"})
                << ::testing::PrintToString(buffer);
            ASSERT_EQ(first.consumed, 1u) << ::testing::PrintToString(buffer);
            // The x has to go before the rest is added, or it would be decoded twice.
            buffer.erase(0, first.consumed);
            buffer += sequence.substr(cut);
            DecodedInput rest = decodeTerminalInput(buffer, Arrival::MoreMayFollow);
            EXPECT_EQ(describeAll(rest), describeAll(expected)) << ::testing::PrintToString(buffer);
            EXPECT_EQ(rest.consumed, sequence.size());
        }
    }
}

// Reads `bytes` in pieces of `size` as the terminal's reader does, the carry passed on, and
// then once more with nothing to follow.
std::vector<std::string> decodeInPieces(const std::string& bytes, std::size_t size) {
    std::vector<std::string> events;
    std::string pending;
    Carry carry = Carry::Nothing;
    for (std::size_t at = 0; at < bytes.size(); at += size) {
        pending += bytes.substr(at, size);
        DecodedInput input =
            decodeTerminalInput(pending, Arrival::MoreMayFollow, TerminalCharset::utf8(), carry);
        for (const std::string& event : describeAll(input)) events.push_back(event);
        pending.erase(0, input.consumed);
        // Tells the next call that it starts inside a sequence being dropped. Without it, the
        // digits still to come would be read as keys.
        carry = input.carry;
        EXPECT_LE(pending.size(), 256u) << "an overlong sequence is not held";
    }
    DecodedInput last =
        decodeTerminalInput(pending, Arrival::NothingFollows, TerminalCharset::utf8(), carry);
    for (const std::string& event : describeAll(last)) events.push_back(event);
    return events;
}

TEST(InputDecoder, AnOverlongSequenceIsDroppedWholeUpToItsFinalByte) {
    struct Overlong {
        const char* name;
        std::string bytes;
        std::vector<std::string> events;
    };
    // The letter after a final byte shows that dropping stops exactly there: M ends the hundred
    // digits and d is key 100. A control byte also ends the sequence but is kept, so the carriage
    // return gives 13.
    const Overlong cases[] = {
        {"a hundred digits", "\x1b[" + std::string(100, '1') + "Md", {"key 100"}},
        {"five thousand semicolons", "\x1b[<" + std::string(5000, ';') + "Mq", {"key 113"}},
        {"letters among intermediates", "\x1b[" + std::string(3000, ' ') + "~c", {"key 99"}},
        {"SS3 digits", "\x1bO" + std::string(400, '2') + "Pz", {"key 122"}},
        {"a control byte ends it", "\x1b[" + std::string(300, '1') + "\rx", {"key 13", "key 120"}},
        {"never ended", "\x1b[" + std::string(300, '1'), {}},
    };
    for (const Overlong& test : cases) {
        // Pieces of one byte, of just under and exactly 256, and of more must all give the same
        // events, wherever the cuts fall.
        for (std::size_t size : {std::size_t{1}, std::size_t{7}, std::size_t{255}, std::size_t{256},
                                 std::size_t{4096}})
            EXPECT_EQ(decodeInPieces(test.bytes, size), test.events) << test.name << " " << size;
    }
    // Once nothing follows, the garbage is over: what comes next is read.
    DecodedInput cut =
        decodeTerminalInput("\x1b[" + std::string(300, '1'), Arrival::NothingFollows);
    // Were the dropping still carried on, the c would be taken as the sequence's final byte and
    // lost.
    EXPECT_EQ(cut.carry, Carry::Nothing);
    EXPECT_EQ(describeAll(decodeTerminalInput("c", Arrival::MoreMayFollow, TerminalCharset::utf8(),
                                              cut.carry)),
              std::vector<std::string>{"key 99"});
}

TEST(InputDecoder, MalformedSequencesAreUsedUpToTheirFinalByte) {
    // A sequence with parameters that make no sense is still consumed to its final byte, so none
    // of its digits leak out as keys; the x behind the second one is read normally. ESC O 2 P is
    // the exception that still gives a key.
    expectComplete({
        {"\x1b[<0;-5;-5M", {}},
        {"\x1b[<0;-5;-5Mx", {"key 120"}},
        {"\x1b[<0;5;5;5M", {}},
        {"\x1b[<0;5:3;5M", {}},
        {"\x1b[<0;5;5A", {}},
        {"\x1b[1 ;2A", {}},  // a parameter after an intermediate
        {"\x1b[1;2$~", {}},
        {"\x1b[?25$p", {}},
        {"\x1b[>0;1u", {}},
        {"\x1b[[x", {}},
        {"\x1bO2P", {"key 0 59"}},  // Shift+F1 the old way
        {"\x1bO2;3x", {}},
    });
}

TEST(InputDecoder, AControlByteInsideASequenceEndsIt) {
    // A short sequence broken by a control byte is given back as keys, unlike an overlong one: ESC
    // [ < 0 becomes 27, 91, 60 and 48. The control byte then counts by itself, and an Esc can
    // begin a new sequence.
    expectComplete({
        {"\x1b[<0\x01", {"key 27", "key 91", "key 60", "key 48", "key 1"}},
        {"\x1bO\x1b[A", {"key 27", "key 79", "key 0 72"}},
        {"\x1b[[\r", {"key 27", "key 91", "key 91", "key 13"}},
    });
}

}  // namespace
}  // namespace quorvex::terminal
