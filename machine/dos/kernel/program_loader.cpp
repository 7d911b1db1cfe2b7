/*
 * Turns a program file into a program laid out in the machine's memory, ready to start. The file
 * is first read into a ProgramFile, by its header or whole; loadProgram then takes two arena
 * blocks, one for the environment and one for the PSP with the image, and fills them. It returns
 * the PSP's segment and the entry registers but does not make the program current: that is left to
 * the caller. An overlay uses the same ProgramFile but only has its image written and relocated.
 * The environment functions build and read back the string block that the loader extends with the
 * program's path.
 */
#include "machine/dos/kernel/program_loader.h"

#include <algorithm>
#include <optional>

#include "machine/ascii.h"
#include "machine/dos/kernel/dos_tables.h"

namespace quorvex::dos::kernel {

namespace {

// A 64 KiB segment less the 100h bytes of the PSP before the image.
constexpr std::size_t MostComBytes = 0xFF00;
constexpr std::size_t MostImageBytes = 0xA0000;  // conventional memory holds no more
constexpr std::uint16_t PspParagraphs = 0x10;
constexpr std::size_t MostEnvironment = 0x8000;

// Little-endian; a word that does not lie wholly within the bytes reads as 0, so a header cut
// short gives zero fields.
std::uint16_t word(std::string_view bytes, std::size_t at) {
    if (at + 1 >= bytes.size()) return 0;
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                      (static_cast<unsigned char>(bytes[at + 1]) << 8));
}

// Rounds up, so 17 bytes take 2 paragraphs, and stops at FFFFh rather than wrapping to a small
// size.
std::uint16_t paragraphsOf(std::size_t bytes) {
    return static_cast<std::uint16_t>(std::min<std::size_t>((bytes + 15) / 16, 0xFFFF));
}

ProgramFile readExe(File& file, std::string_view header) {
    ProgramFile program;
    program.exe = true;
    std::uint64_t fileSize = file.size();
    std::uint16_t lastPage = word(header, 0x02);
    // The header counts 512-byte pages and the bytes used in the last one, 0 meaning a full page.
    // With 3 pages and 50h bytes in the last: 1536 - (512 - 80) = 1104 bytes, header included.
    std::uint64_t declared = std::uint64_t{word(header, 0x04)} * 512;
    if (lastPage != 0 && declared >= 512) declared -= 512 - (lastPage & 0x1FF);
    std::uint64_t start = std::uint64_t{word(header, 0x08)} * 16;
    std::uint64_t end = std::min(declared, fileSize);
    // When the file or the declared size ends within the header, the image stays empty.
    if (end > start) {
        file.seek(static_cast<std::int64_t>(start));
        program.image = file.read(std::min<std::uint64_t>(end - start, MostImageBytes));
    }
    program.minimumExtra = word(header, 0x0A);
    program.maximumExtra = word(header, 0x0C);
    program.ss = word(header, 0x0E);
    program.sp = word(header, 0x10);
    program.ip = word(header, 0x14);
    program.cs = word(header, 0x16);
    std::uint16_t count = word(header, 0x06);
    if (count > 0) {
        file.seek(word(header, 0x18));
        std::string table = file.read(std::size_t{count} * 4);
        // Each entry is four bytes, offset then segment. The read may return fewer than the count
        // promises; a partial entry at its end is dropped.
        for (std::size_t at = 0; at + 3 < table.size(); at += 4)
            program.relocations.emplace_back(word(table, at), word(table, at + 2));
    }
    return program;
}

// C:\GAMES\play.exe gives PLAY; the colon counts as a separator for a path such as C:PLAY.EXE.
std::string programName(std::string_view path) {
    std::size_t slash = path.find_last_of("\\:");
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    return upperCase(name.substr(0, name.find('.')));
}

// Each relocation adds `relocation` to its word. With `end`, one whose word lies outside the
// program's own block, from `base` up to that segment, is left out: a damaged table changes
// no one else's memory (DOS's control blocks included).
void applyRelocations(pc::AddressSpace& memory, const ProgramFile& file, std::uint16_t base,
                      std::uint16_t relocation, std::optional<std::uint16_t> end = {}) {
    for (auto [offset, segment] : file.relocations) {
        // Worked out in 32 bits so that a far entry cannot wrap round and seem to lie inside. With
        // base 1010h, the entry 0002:0004 names linear 10124h.
        std::uint32_t linear = (std::uint32_t{base} + segment) * 16 + offset;
        if (end && (linear + 2 > std::uint32_t{*end} * 16)) continue;
        auto at = static_cast<std::uint16_t>(base + segment);
        memory.write16(at, offset,
                       static_cast<std::uint16_t>(memory.read16(at, offset) + relocation));
    }
}

}  // namespace

ProgramFile readProgramFile(Dos& dos, std::string_view path) {
    File file = dos.openFile(path, OpenMode::Read);
    std::string header = file.read(0x1C);
    // The signature decides, not the extension: a .COM file that starts with MZ is loaded as an
    // .EXE.
    if (header.starts_with("MZ") || header.starts_with("ZM")) return readExe(file, header);
    file.seek(0);
    ProgramFile program;
    // One byte more than allowed is asked for, which is enough to tell a file that is too large
    // from one that just fits.
    program.image = file.read(MostComBytes + 1);
    if (program.image.size() > MostComBytes) throw DosFailure{DosError::NotEnoughMemory};
    return program;
}

bool isHostProgram(Dos& dos, std::string_view path) {
    File file = dos.openFile(path, OpenMode::Read);
    std::string start = file.read(4);
    // The literal is in two pieces because the E would otherwise be taken as another hex digit of
    // the escape.
    return start ==
               "\x7F"
               "ELF" ||
           start.starts_with("#!");
}

LoadedProgram loadProgram(KernelState& state, const ProgramFile& file, const LoadSetup& setup) {
    pc::AddressSpace& memory = state.memory;
    MemoryArena& arena = state.arena;
    std::string environment = setup.environment;
    // After the strings come a word with the value 1 and the program's full path, where a program
    // looks for its own name. The length 2 is given because the literal holds a zero byte.
    environment += std::string("\x01\x00", 2) + setup.programPath + '\0';
    // Owned by DOS for now: the owner is to be the PSP, whose segment is known only after the
    // second allocation.
    std::uint16_t environmentSegment =
        arena.allocate(paragraphsOf(environment.size()), MemoryArena::DosOwner);
    memory.writeBytes(environmentSegment, 0, environment);

    std::uint16_t imageParagraphs = paragraphsOf(file.image.size());
    // The least that will do: PSP, image and the header's minimum, or one more paragraph for a
    // .COM file so there is room for a stack.
    std::uint32_t needed = PspParagraphs + imageParagraphs + (file.exe ? file.minimumExtra : 1);
    std::uint32_t wanted = 0xFFFF;
    // A .COM file, or an .EXE with both extras 0, takes the largest block. Otherwise, an image of
    // 100h paragraphs with extras 20h and 40h needs 130h and wants 150h; a maximum below the
    // minimum is raised to what is needed.
    if (file.exe && (file.minimumExtra | file.maximumExtra) != 0)
        wanted = std::max<std::uint32_t>(
            needed, PspParagraphs + imageParagraphs + std::uint32_t{file.maximumExtra});
    // Asked once the environment has its block, so it counts only what is left for the program.
    std::uint16_t largest = arena.largestFree();
    if (needed > largest || needed > 0xFFFF) {
        // Given back before the throw, or a failed load would leave the environment's block
        // allocated.
        arena.release(environmentSegment);
        throw ArenaFailure{DosError::NotEnoughMemory, largest};
    }
    auto size = static_cast<std::uint16_t>(std::min<std::uint32_t>(wanted, largest));
    std::uint16_t psp = arena.allocate(size, MemoryArena::DosOwner);
    arena.setOwner(psp, psp);
    arena.setOwner(environmentSegment, psp);
    std::string name = programName(setup.programPath);
    arena.name(psp, name);
    arena.name(environmentSegment, name);

    PspSetup pspSetup;
    pspSetup.segment = psp;
    pspSetup.endSegment = static_cast<std::uint16_t>(psp + size);
    pspSetup.parent = setup.parent;
    pspSetup.environment = environmentSegment;
    pspSetup.terminate = setup.terminate;
    pspSetup.controlBreak = interruptVector(memory, 0x23);
    pspSetup.criticalError = interruptVector(memory, 0x24);
    pspSetup.dosCall = oldDosCall();
    writePsp(memory, pspSetup);
    // Must follow writePsp, which clears the PSP and leaves an empty tail.
    writeCommandTail(memory, psp, setup.tail);
    Dos& dos = state.dos();
    std::uint16_t validity =
        parseTailFcbs(memory, psp, setup.tail, [&](int drive) { return dos.driveExists(drive); });

    pc::Registers entry;
    entry.flags = 0x0202;
    entry.setAx(validity);
    entry.setCx(0x00FF);
    entry.setDx(psp);
    entry.ds = entry.es = psp;
    if (file.exe) {
        // The image begins right after the PSP, and the header's CS and SS count from here.
        auto base = static_cast<std::uint16_t>(psp + PspParagraphs);
        memory.writeBytes(base, 0, file.image);
        applyRelocations(memory, file, base, base, pspSetup.endSegment);
        entry.cs = static_cast<std::uint16_t>(base + file.cs);
        entry.ip = file.ip;
        entry.ss = static_cast<std::uint16_t>(base + file.ss);
        entry.setSp(file.sp);
    } else {
        memory.writeBytes(psp, 0x100, file.image);
        entry.cs = entry.ss = psp;
        entry.ip = 0x100;
        // The stack starts at the top of the segment, or of the block when that is smaller: 800h
        // paragraphs give SP 7FFEh, a full 64 KiB gives FFFEh. The zero word there lets a near RET
        // reach the INT 20h at PSP:0000.
        std::uint32_t top = std::min<std::uint32_t>(std::uint32_t{size} * 16, 0x10000);
        entry.setSp(static_cast<std::uint16_t>(top - 2));
        memory.write16(psp, entry.sp(), 0);
    }
    entry.setSi(entry.ip);
    entry.setDi(entry.sp());
    return {psp, entry};
}

void loadOverlay(KernelState& state, const ProgramFile& file, std::uint16_t segment,
                 std::uint16_t relocation) {
    state.memory.writeBytes(segment, 0, file.image);
    if (file.exe) applyRelocations(state.memory, file, segment, relocation);
}

std::string environmentStrings(const Environment& environment) {
    std::string strings;
    for (const auto& [name, value] : environment.entries()) {
        strings += name + "=" + value;
        strings += '\0';
    }
    // An empty environment is two zeros, the same form environmentStringsAt gives for one.
    if (strings.empty()) strings += '\0';
    strings += '\0';
    return strings;
}

std::string environmentStringsAt(const pc::AddressSpace& memory, std::uint16_t segment) {
    std::string bytes = memory.readBytes(segment, 0, MostEnvironment);
    // Tested apart because an empty block may hold a single 0; the search for two would then run
    // on into whatever follows.
    if (bytes.starts_with(std::string(1, '\0'))) return std::string(2, '\0');
    std::size_t end = bytes.find(std::string(2, '\0'));
    if (end == std::string::npos) throw DosFailure{DosError::BadEnvironment};
    // Keeps both zeros but drops the program path behind them, as loadProgram appends the new
    // program's own.
    return bytes.substr(0, end + 2);
}

}  // namespace quorvex::dos::kernel
