#include "machine/host/parameter_limit.h"

namespace quorvex::host {

namespace {
constexpr char Escape = '\x1b';
bool isParameterByte(char byte) {
    return byte >= 0x30 && byte <= 0x3f;
}
bool isSeparator(char byte) {
    return byte == ';' || byte == ':';
}
bool isFinal(char byte) {
    return byte >= 0x40 && byte <= 0x7e;
}
// What ends an escape sequence other than CSI; controls, intermediates and other bytes
// before it are taken as the terminal may take them, as part of a CSI still to come.
bool isEscapeFinal(char byte) {
    return byte >= 0x30 && byte <= 0x7e;
}
// CAN and SUB abandon a sequence; the terminal carries out every other control inside one.
bool isCancel(char byte) {
    return byte == '\x18' || byte == '\x1a';
}
}  // namespace

std::string ParameterLimit::filter(std::string_view bytes) {
    std::string kept;
    kept.reserve(bytes.size());
    for (char byte : bytes) {
        switch (state_) {
            case State::Text:
                if (byte == Escape) state_ = State::Escape;
                break;
            case State::Escape:
                if (byte == '[') {
                    state_ = State::Parameters;
                    separators_ = 0;
                } else if (isCancel(byte) || isEscapeFinal(byte)) {
                    state_ = State::Text;
                }
                break;
            case State::Parameters:
                if (byte == Escape) {
                    state_ = State::Escape;
                } else if (isParameterByte(byte)) {
                    // The separator that would open a seventeenth parameter, and all after it.
                    if (isSeparator(byte)) ++separators_;
                    if (separators_ >= MostParameters) continue;
                } else if (isFinal(byte) || isCancel(byte)) {
                    state_ = State::Text;
                }
                break;
        }
        kept += byte;
    }
    return kept;
}

}  // namespace quorvex::host
