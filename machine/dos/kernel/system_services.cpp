// What a program asks of DOS itself: the vectors (25h, 35h), the version (30h: DOS 5.0), BREAK
// and VERIFY (33h, 2Eh, 54h), the date and time (2Ah-2Dh), a name parsed into an FCB (29h), the
// switch character (37h), the country (38h, 65h, 66h: the United States, code page 437) and
// the last error (59h).
#include <cmath>
#include <ctime>

#include "machine/dos/kernel/dos_tables.h"
#include "machine/dos/kernel/fcb_name.h"
#include "machine/dos/kernel/services.h"

namespace quorvex::dos::kernel {

namespace {

constexpr std::uint16_t Version = 0x0005;  // 5.0: AL the major number, AH the minor
constexpr std::uint16_t CodePage = 437;
constexpr std::uint16_t Country = 1;
constexpr std::int64_t SecondsPerDay = 86400;

// The pointer comes in through DS:DX here but goes out through ES:BX in `getVector`, so a program
// that saves a vector and puts it back has to move it between registers.
void setVector(KernelState& state, pc::Registers& registers) {
    setInterruptVector(state.memory, registers.al(), {registers.ds, registers.dx()});
}

void getVector(KernelState& state, pc::Registers& registers) {
    FarPointer vector = interruptVector(state.memory, registers.al());
    registers.es = vector.segment;
    registers.setBx(vector.offset);
}

void version(KernelState&, pc::Registers& registers) {
    registers.setAx(Version);
    registers.setBx(0xFF00);  // BH the maker's number; BL:CX no serial number
    registers.setCx(0);
}

// Subfunctions by AL. An unknown one is answered with AL = FFh and no failure is thrown, so the
// call does not become the last error through here.
void breakAndVersion(KernelState& state, pc::Registers& registers) {
    switch (registers.al()) {
        case 0x00:
            registers.setDl(state.breakChecking ? 1 : 0);
            return;
        case 0x01:
            state.breakChecking = registers.dl() != 0;
            return;
        case 0x02: {
            // DL carries the new setting in and the old one out, so the old one is kept before the
            // state changes.
            bool was = state.breakChecking;
            state.breakChecking = registers.dl() != 0;
            registers.setDl(was ? 1 : 0);
            return;
        }
        case 0x05:
            registers.setDl(3);
            return;  // booted from C:
        case 0x06:
            registers.setBx(Version);
            registers.setDx(0x1000);  // revision 0, DOS in the high memory area
            return;
        default:
            registers.setAl(0xFF);
            return;
    }
}

void setVerify(KernelState& state, pc::Registers& registers) {
    state.verifying = registers.al() != 0;
}

void getVerify(KernelState& state, pc::Registers& registers) {
    registers.setAl(state.verifying ? 1 : 0);
}

// The host's local date moved by the whole days that `setDate` has added up. The offset goes on
// before the conversion to local time, so month ends and leap years come out of `localtime_r`.
std::tm today(KernelState& state) {
    std::time_t now = std::time(nullptr) + state.dayOffset * SecondsPerDay;
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

void getDate(KernelState& state, pc::Registers& registers) {
    std::tm local = today(state);
    registers.setCx(static_cast<std::uint16_t>(local.tm_year + 1900));
    registers.setDh(static_cast<std::uint8_t>(local.tm_mon + 1));
    registers.setDl(static_cast<std::uint8_t>(local.tm_mday));
    registers.setAl(static_cast<std::uint8_t>(local.tm_wday));
}

// The date is the machine's for the rest of the run; the host's clock is left alone.
void setDate(KernelState& state, pc::Registers& registers) {
    std::tm wanted{};
    wanted.tm_year = registers.cx() - 1900;
    wanted.tm_mon = registers.dh() - 1;
    wanted.tm_mday = registers.dl();
    // Noon keeps the day the same even if daylight saving moves the clock by an hour, and -1 lets
    // `mktime` find out whether it applies on that date.
    wanted.tm_hour = 12;
    wanted.tm_isdst = -1;
    std::tm check = wanted;
    // `mktime` rolls an impossible date over to a real one, so a changed day or month shows that
    // the date does not exist: 30 February 2023 comes back as 2 March. Month 0 becomes December of
    // the year before and is refused too.
    if (registers.cx() < 1980 || registers.cx() > 2099 || std::mktime(&check) == -1 ||
        check.tm_mday != registers.dl() || check.tm_mon != wanted.tm_mon) {
        registers.setAl(0xFF);
        return;
    }
    // Today, with the offset in force already in it, is put at noon as well, so that the
    // difference counts days and not the hour of the call.
    std::tm now = today(state);
    now.tm_hour = 12;
    now.tm_min = now.tm_sec = 0;
    now.tm_isdst = -1;
    // Two noons across a change to summer time lie 23 hours apart, about 0.96 of a day; the
    // rounding below makes that 1.
    double days = std::difftime(std::mktime(&check), std::mktime(&now)) / SecondsPerDay;
    // Added to the old offset, not put in its place, because `today` already counted the old one.
    state.dayOffset += static_cast<std::int64_t>(std::llround(days));
    registers.setAl(0);
}

// The machine's time of day in seconds, from 0 up to a day: the process's clock plus what
// `setTime` has added.
double secondsNow(KernelState& state) {
    double seconds = state.process().clock().secondsSinceMidnight() + state.secondsOffset;
    seconds = std::fmod(seconds, double(SecondsPerDay));
    // `fmod` keeps the sign, so an offset that reaches back past midnight needs a day added: 3600
    // on the clock with an offset of -7200 gives -3600, which becomes 82800, or 23:00.
    return seconds < 0 ? seconds + SecondsPerDay : seconds;
}

void getTime(KernelState& state, pc::Registers& registers) {
    // Whole hundredths of a second, split by integer division: 3661.25 seconds is 366125, which
    // gives hour 1, minute 1, second 1 and 25 hundredths.
    auto hundredths = static_cast<std::int64_t>(secondsNow(state) * 100);
    registers.setCh(static_cast<std::uint8_t>(hundredths / 360000));
    registers.setCl(static_cast<std::uint8_t>(hundredths / 6000 % 60));
    registers.setDh(static_cast<std::uint8_t>(hundredths / 100 % 60));
    registers.setDl(static_cast<std::uint8_t>(hundredths % 100));
}

void setTime(KernelState& state, pc::Registers& registers) {
    // Checked before anything changes, so a refused time leaves the offset as it was.
    if (registers.ch() > 23 || registers.cl() > 59 || registers.dh() > 59 || registers.dl() > 99) {
        registers.setAl(0xFF);
        return;
    }
    double wanted =
        registers.ch() * 3600.0 + registers.cl() * 60.0 + registers.dh() + registers.dl() / 100.0;
    // `secondsNow` includes the offset in force, so only the difference is added: at 10:00, asking
    // for 09:00 lowers the offset by 3600.
    state.secondsOffset += wanted - secondsNow(state);
    registers.setAl(0);
}

// 29h: DS:SI the text, ES:DI the FCB; SI moves past the name.
void parseName(KernelState& state, pc::Registers& registers) {
    pc::AddressSpace& memory = state.memory;
    std::string text = memory.readString(registers.ds, registers.si(), '\0', 128);
    // What the FCB holds now, the drive byte and the 11 characters of the name, goes to the parser
    // along with the option bits in AL. It must be read before the writes below replace it.
    FcbName before{memory.read8(registers.es, registers.di()),
                   memory.readBytes(registers.es, registers.di() + 1u, 11)};
    Dos& dos = state.dos();
    FcbParse parse = parseFcbName(text, registers.al(), before,
                                  [&](int drive) { return dos.driveExists(drive); });
    memory.write8(registers.es, registers.di(), parse.result.drive);
    memory.writeBytes(registers.es, registers.di() + 1u, parse.result.name);
    // Only SI moves, wrapping at 64K; DS stays, so the program can call again to parse the next
    // word.
    registers.setSi(static_cast<std::uint16_t>(registers.si() + parse.consumed));
    // A drive that does not exist outranks wildcards: with both, AL is FFh and not 01h.
    registers.setAl(parse.invalidDrive ? 0xFF : parse.wildcards ? 0x01 : 0x00);
}

void switchCharacter(KernelState& state, pc::Registers& registers) {
    if (registers.al() == 0x00) {
        registers.setAl(0);
        registers.setDl(state.switchChar);
    } else if (registers.al() == 0x01) {
        state.switchChar = registers.dl();
        registers.setAl(0);
    } else {
        registers.setAl(0xFF);
    }
}

// The 34 bytes of the country's information: dates m-d-y, "$", "," and "." and "-" and ":",
// two decimals, a 12-hour clock, the case map, ",".
std::string countryInformation(std::uint16_t dosSegment) {
    // Bytes not set below stay 0, and that zero has a meaning: it ends each separator's text, and
    // it chooses the m-d-y order and the 12-hour clock.
    std::string info(34, '\0');
    info[2] = '$';
    info[7] = ',';
    info[9] = '.';
    info[11] = '-';
    info[13] = ':';
    info[16] = 2;
    // A far pointer to the case map routine in DOS's segment, offset first, each word with its low
    // byte first.
    info[18] = static_cast<char>(dos_tables::CaseMap & 0xFF);
    info[19] = static_cast<char>(dos_tables::CaseMap >> 8);
    info[20] = static_cast<char>(dosSegment & 0xFF);
    info[21] = static_cast<char>(dosSegment >> 8);
    info[22] = ',';
    return info;
}

void country(KernelState& state, pc::Registers& registers) {
    if (registers.dx() == 0xFFFF) return;  // setting the country: the one there is stays
    state.memory.writeBytes(registers.ds, registers.dx(), countryInformation(state.dosSegment));
    registers.setAx(Country);
    registers.setBx(Country);
}

void extendedCountry(KernelState& state, pc::Registers& registers) {
    pc::AddressSpace& memory = state.memory;
    std::uint8_t function = registers.al();
    std::uint16_t segment = registers.es;
    std::uint16_t at = registers.di();
    // The answer that subfunctions 02h to 07h share: five bytes at ES:DI, the subfunction's number
    // and then a far pointer to the table, which stays in DOS's segment and is not copied.
    auto table = [&](std::uint16_t offset) {
        memory.write8(segment, at, function);
        memory.write16(segment, at + 1u, offset);
        memory.write16(segment, at + 3u, state.dosSegment);
        registers.setCx(5);
    };
    switch (function) {
        case 0x01: {
            std::string info = countryInformation(state.dosSegment);
            std::string answer(7, '\0');
            answer[0] = 0x01;
            // The length counts what follows its own two bytes: the country and code page words
            // (4) and the 34 bytes of information, 38 in all. With the number and the length the
            // whole answer is 41 bytes.
            answer[1] = static_cast<char>(info.size() + 4);
            answer[3] = static_cast<char>(Country);
            answer[5] = static_cast<char>(CodePage & 0xFF);
            answer[6] = static_cast<char>(CodePage >> 8);
            answer += info;
            // CX is the size of the program's buffer. A smaller one gets the front of the answer,
            // and CX then tells how much was written.
            std::size_t room = std::min<std::size_t>(registers.cx(), answer.size());
            memory.writeBytes(segment, at, answer.substr(0, room));
            registers.setCx(static_cast<std::uint16_t>(room));
            break;
        }
        case 0x02:
            table(dos_tables::UpperCase);
            break;
        case 0x04:
            table(dos_tables::FileUpperCase);
            break;
        case 0x05:
            table(dos_tables::FileCharacters);
            break;
        case 0x06:
            table(dos_tables::Collating);
            break;
        case 0x07:
            table(dos_tables::DoubleByte);
            break;
        case 0x20:
        case 0x21:
        case 0x22: {
            // Capitals of a character (DL), of CX characters at DS:DX, of a text ending in 0.
            auto capital = [&](std::uint8_t character) -> std::uint8_t {
                if (character >= 'a' && character <= 'z')
                    return static_cast<std::uint8_t>(character - 32);
                if (character >= 0x80)
                    return memory.read8(state.dosSegment,
                                        dos_tables::UpperCase + 2u + character - 0x80u);
                return character;
            };
            if (function == 0x20) {
                registers.setDl(capital(registers.dl()));
                break;
            }
            // For 22h the length is measured once, before the loop; the ending 0 is not counted
            // and so stays in place.
            std::size_t count = function == 0x21
                                    ? registers.cx()
                                    : memory.readString(registers.ds, registers.dx()).size();
            for (std::size_t index = 0; index < count; ++index) {
                std::uint32_t offset = registers.dx() + static_cast<std::uint32_t>(index);
                memory.write8(registers.ds, offset, capital(memory.read8(registers.ds, offset)));
            }
            break;
        }
        default:
            throw DosFailure{DosError::InvalidFunction};
    }
    // The capital functions, 20h to 22h, leave AX alone.
    if (function < 0x20) registers.setAx(CodePage);
}

void codePage(KernelState&, pc::Registers& registers) {
    if (registers.al() == 0x01) {
        registers.setBx(CodePage);
        registers.setDx(CodePage);
        return;
    }
    if (registers.al() == 0x02) {
        // Choosing code page 437 succeeds and changes nothing, as it is the one in force; any
        // other fails as a file not found.
        if (registers.bx() != CodePage) throw DosFailure{DosError::FileNotFound};
        return;
    }
    throw DosFailure{DosError::InvalidFunction};
}

void inDosFlag(KernelState& state, pc::Registers& registers) {
    registers.es = state.dosSegment;
    registers.setBx(dos_tables::InDos);
}

void listOfLists(KernelState& state, pc::Registers& registers) {
    registers.es = state.dosSegment;
    registers.setBx(dos_tables::ListOfLists);
}

// 63h 00h: the lead bytes of double-byte characters: none.
void leadBytes(KernelState& state, pc::Registers& registers) {
    if (registers.al() != 0x00) {
        registers.setAl(0xFF);
        return;
    }
    registers.ds = state.dosSegment;
    // SI points past the table's two leading bytes, straight at the list, while subfunction 07h of
    // 65h gives the start of the table.
    registers.setSi(dos_tables::DoubleByte + 2);
    registers.setAl(0);
}

// Reading the error does not clear it, so a second call gives the same answer. CL keeps what it
// held.
void lastError(KernelState& state, pc::Registers& registers) {
    ErrorDetail detail = errorDetailOf(state.lastError);
    registers.setAx(static_cast<std::uint16_t>(state.lastError));
    registers.setBh(detail.errorClass);
    registers.setBl(detail.action);
    registers.setCh(detail.locus);
}

}  // namespace

// Fills only the entries named here and leaves the others as they were. A new service needs its
// line here, or the dispatcher's table does not lead to it.
void addSystemServices(ServiceTable& table) {
    table[0x25] = setVector;
    table[0x29] = parseName;
    table[0x2A] = getDate;
    table[0x2B] = setDate;
    table[0x2C] = getTime;
    table[0x2D] = setTime;
    table[0x2E] = setVerify;
    table[0x30] = version;
    table[0x33] = breakAndVersion;
    table[0x34] = inDosFlag;
    table[0x35] = getVector;
    table[0x37] = switchCharacter;
    table[0x38] = country;
    table[0x52] = listOfLists;
    table[0x54] = getVerify;
    table[0x59] = lastError;
    table[0x63] = leadBytes;
    table[0x65] = extendedCountry;
    table[0x66] = codePage;
}

}  // namespace quorvex::dos::kernel
