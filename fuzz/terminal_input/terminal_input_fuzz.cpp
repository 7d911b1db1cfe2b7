// The terminal's bytes, whole and cut into reads of every size: the events agree, nothing is
// used up that was not there, and each event is one the machine can take.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "frontends/terminal/input_decoder.h"
#include "fuzz_checks.h"

namespace {

using quorvex::InputEvent;
using quorvex::fuzz::require;
using namespace quorvex::terminal;

// Compares field by field, so a field added to InputEvent goes unchecked by the agreement tests
// until it is listed here too.
bool sameEvent(const InputEvent& left, const InputEvent& right) {
    return left.kind == right.kind && left.key == right.key && left.button == right.button &&
           left.cell == right.cell && left.pixel == right.pixel &&
           left.buttonsDown == right.buttonsDown;
}

bool sameEvents(const std::vector<InputEvent>& left, const std::vector<InputEvent>& right) {
    // The sizes must match before the loop, which uses one index for both vectors; a lost or extra
    // event at the end also counts as a difference.
    if (left.size() != right.size()) return false;
    for (std::size_t at = 0; at < left.size(); ++at)
        if (!sameEvent(left[at], right[at])) return false;
    return true;
}

void checkEvent(const InputEvent& event) {
    using Kind = InputEvent::Kind;
    require(event.kind != Kind::Close && event.kind != Kind::Break && event.kind != Kind::Hangup,
            "the decoder never closes nor breaks");
    require(!event.pixel, "terminal reports are in cells");
    switch (event.kind) {
        case Kind::Key:
            require(event.key.size() == 1 || (event.key.size() == 2 && event.key[0] == 0),
                    "a key is one character or code 0 and a scan code");
            require(!event.cell, "a key has no cell");
            break;
        case Kind::Press:
            require(event.button == 1 || event.button == 2 || event.button == 4,
                    "a press names one button");
            require(event.cell.has_value(), "a press has a cell");
            break;
        case Kind::Release:
            require(
                event.button == 0 || event.button == 1 || event.button == 2 || event.button == 4,
                "a release names one button or all");
            require(event.cell.has_value(), "a release has a cell");
            break;
        case Kind::Move:
            require(event.button == 0 && event.cell.has_value(), "a move has a cell only");
            require(!event.buttonsDown || *event.buttonsDown == 0,
                    "a motion report tells at most that no button is down");
            break;
        case Kind::Close:
        case Kind::Hangup:
        case Kind::Break:
            break;
    }
}

// Decodes as the terminal's reader does: each read appended to what was left over.
std::vector<InputEvent> decodeInReads(std::string_view bytes,
                                      const std::vector<std::size_t>& readSizes) {
    std::vector<InputEvent> events;
    std::string pending;
    Carry carry = Carry::Nothing;
    std::size_t at = 0;
    for (std::size_t read = 0; at < bytes.size(); ++read) {
        std::size_t size = readSizes.empty() ? 1 : readSizes[read % readSizes.size()];
        pending.append(bytes.substr(at, size));
        at += size;
        DecodedInput decoded =
            decodeTerminalInput(pending, Arrival::MoreMayFollow, TerminalCharset::utf8(), carry);
        require(decoded.consumed <= pending.size(), "consumed stays inside the input");
        require(decoded.carry == Carry::Nothing || decoded.consumed == pending.size(),
                "a sequence being dropped holds no bytes back");
        pending.erase(0, decoded.consumed);
        carry = decoded.carry;
        events.insert(events.end(), decoded.events.begin(), decoded.events.end());
    }
    DecodedInput last =
        decodeTerminalInput(pending, Arrival::NothingFollows, TerminalCharset::utf8(), carry);
    require(last.consumed == pending.size(), "with nothing to follow every byte is used");
    events.insert(events.end(), last.events.begin(), last.events.end());
    return events;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);

    DecodedInput whole = decodeTerminalInput(bytes, Arrival::MoreMayFollow);
    require(whole.consumed <= bytes.size(), "consumed stays inside the input");
    DecodedInput rest = decodeTerminalInput(bytes.substr(whole.consumed), Arrival::NothingFollows,
                                            TerminalCharset::utf8(), whole.carry);
    require(rest.consumed == bytes.size() - whole.consumed,
            "with nothing to follow every byte is used");
    std::vector<InputEvent> expected = whole.events;
    expected.insert(expected.end(), rest.events.begin(), rest.events.end());
    for (const InputEvent& event : expected) checkEvent(event);

    require(sameEvents(decodeInReads(bytes, {}), expected), "byte by byte agrees with whole");
    // Read sizes from the input's own first bytes, so the fuzzer explores the cuts too.
    std::vector<std::size_t> readSizes;
    for (std::size_t at = 0; at < bytes.size() && at < 4; ++at)
        readSizes.push_back(1 + static_cast<unsigned char>(bytes[at]) % 16);
    require(sameEvents(decodeInReads(bytes, readSizes), expected), "any cut agrees with whole");
    return 0;
}
