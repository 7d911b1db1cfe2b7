// The CPU as wired in (the library, the memory bus, the guards around it) against a sample of a
// single-step suite recorded on a real 8086: 25 cases of each opcode form, one instruction
// each, registers and memory compared after it. Where a later CPU differs from the 8086 on
// purpose, or the library does, the form is listed below with the reason; every other form
// must match in every case.
#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "machine/pc/cpu/cpu.h"
#include "machine/pc/video.h"

namespace quorvex::testing {
namespace {

using nlohmann::json;

// The forms that differ, each with why: the 8086's aliases and undocumented forms that later
// CPUs gave other meanings or refuse (the library runs a 386's real mode), and the library's
// own misses.
const std::map<std::string, const char*> ExpectedDifferences = {
    {"60", "an alias of JO on the 8086; PUSHA from the 186 on"},
    {"61", "an alias of JNO on the 8086; POPA from the 186 on"},
    {"62", "an alias of JB on the 8086; BOUND from the 186 on"},
    {"63", "an alias of JNB on the 8086; ARPL on the 386"},
    {"64", "an alias of JZ on the 8086; the FS prefix on the 386"},
    {"65", "an alias of JNZ on the 8086; the GS prefix on the 386"},
    {"66", "an alias of JBE on the 8086; the operand size prefix on the 386"},
    {"67", "an alias of JNBE on the 8086; the address size prefix on the 386"},
    {"68", "an alias of JS on the 8086; PUSH imm16 from the 186 on"},
    {"69", "an alias of JNS on the 8086; IMUL imm16 from the 186 on"},
    {"6A", "an alias of JP on the 8086; PUSH imm8 from the 186 on"},
    {"6B", "an alias of JNP on the 8086; IMUL imm8 from the 186 on"},
    {"6C", "an alias of JL on the 8086; INSB from the 186 on"},
    {"6D", "an alias of JNL on the 8086; INSW from the 186 on"},
    {"6E", "an alias of JLE on the 8086; OUTSB from the 186 on"},
    {"6F", "an alias of JNLE on the 8086; OUTSW from the 186 on"},
    {"8C", "segment registers 4-7 alias ES-DS on the 8086; FS, GS or invalid on a 386"},
    {"8E", "as 8C, and MOV CS, which later CPUs refuse"},
    {"8F", "POP r/m ignores its register field on the 8086; later CPUs refuse 1-7"},
    {"C0", "an alias of RET imm16 on the 8086; shifts by imm8 from the 186 on"},
    {"C1", "an alias of RET on the 8086; shifts by imm8 from the 186 on"},
    {"C6", "MOV r/m, imm8 ignores its register field on the 8086; later CPUs refuse 1-7"},
    {"C7", "MOV r/m, imm16 ignores its register field on the 8086; later CPUs refuse 1-7"},
    {"C8", "an alias of RETF imm16 on the 8086; ENTER from the 186 on"},
    {"C9", "an alias of RETF on the 8086; LEAVE from the 186 on"},
    {"D0.6", "the 8086's undocumented SETMO; a shift left on later CPUs"},
    {"D1.6", "the 8086's undocumented SETMO; a shift left on later CPUs"},
    {"D2.6", "the 8086's undocumented SETMOC; a shift left on later CPUs"},
    {"D3.6", "the 8086's undocumented SETMOC; a shift left on later CPUs"},
    {"D0.7", "SAR r/m, 1: the library leaves OF as it was (it is cleared)"},
    {"D1.7", "SAR r/m, 1: the library leaves OF as it was (it is cleared)"},
    {"FF.7", "an undocumented alias of PUSH r/m on the 8086; later CPUs refuse it"},
    {"54", "PUSH SP pushes SP as it was before the push (the 8086 pushes it after)"},
    {"9C", "PUSHF: FLAGS bits 12-15 are 0 on a 386 in real mode, 1 on the 8086"},
    {"D2.4", "SHL by CL: a 386 masks the count to 5 bits; the library clears OF for 0"},
    {"D2.5", "SHR by CL: a 386 masks the count to 5 bits; the library clears OF for 0"},
    {"D2.7", "SAR by CL: a 386 masks the count; the library errs for counts 8-31"},
    {"D3.4", "SHL by CL: a 386 masks the count to 5 bits; the library clears OF for 0"},
    {"D3.5", "SHR by CL: a 386 masks the count to 5 bits; the library clears OF for 0"},
    {"D3.7", "SAR by CL: a 386 masks the count; the library errs for counts 8-31"},
    {"D4", "AAM: the library's ZF, SF and PF after it"},
    {"F6.6", "DIV: a divide error pushes the faulting instruction's IP (the 8086 the next)"},
    {"F6.7", "IDIV: the faulting IP, as DIV; the 8086 also faults on a quotient of -128"},
    {"F7.6", "DIV: a divide error pushes the faulting instruction's IP (the 8086 the next)"},
    {"F7.7", "IDIV: the faulting IP, as DIV; the 8086 also faults on a quotient of -32768"},
};

// Gives the unpacked text of the file, or an empty string when it cannot be opened. The caller
// hands the result straight to json::parse, which throws on empty text, so an unreadable file ends
// the test with an exception and not with zero cases compared.
std::string readGzip(const std::filesystem::path& path) {
    gzFile file = gzopen(path.c_str(), "rb");
    if (!file) return {};
    std::string text;
    char buffer[1 << 16];
    // gzread gives 0 at the end and -1 on an error. Both end the loop, so after an error the text
    // holds what was unpacked before it.
    for (int n; (n = gzread(file, buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(n));
    gzclose(file);
    return text;
}

// The Cpu takes a services object by reference. These calls do nothing, so registers and memory
// after a step come from the CPU and the bus alone.
class NoServices final : public pc::CpuServices {
  public:
    void serve(std::uint8_t, pc::Registers&) override {}
    void poll() override {}
    void halted() override {}
};

// The memory a case runs in. The bus is built from references to memory and video, so both must be
// declared before it. One Sample serves the whole run, which is why runCase has to zero the bytes
// it touched.
struct Sample {
    pc::AddressSpace memory;
    pc::VideoMemory video;
    pc::MemoryBus bus{memory, video};
    NoServices services;
    Sample() { bus.mapVideo(false); }
};

// The order decides which difference is reported, since runCase keeps the first: a wrong AX hides
// wrong flags. A name added here needs its own line in registerOf, or it would be compared as
// flags.
const char* const RegisterNames[] = {"ax", "bx", "cx", "dx", "cs", "ss", "ds",
                                     "es", "sp", "bp", "si", "di", "ip", "flags"};

std::uint32_t registerOf(const pc::Registers& r, std::string_view name) {
    if (name == "ax") return r.ax();
    if (name == "bx") return r.bx();
    if (name == "cx") return r.cx();
    if (name == "dx") return r.dx();
    if (name == "cs") return r.cs;
    if (name == "ss") return r.ss;
    if (name == "ds") return r.ds;
    if (name == "es") return r.es;
    if (name == "sp") return r.sp();
    if (name == "bp") return r.bp();
    if (name == "si") return r.si();
    if (name == "di") return r.di();
    if (name == "ip") return r.ip;
    // Whatever name is not matched above ends here, "flags" among them. The sample's values are 16
    // bits wide, so the upper half is cut off.
    return r.flags & 0xFFFF;
}

// Needs all fourteen keys: operator[] on a const json object must not be given an absent key. An
// initial state therefore has to be complete, while a final one may leave registers out.
pc::Registers registersOf(const json& regs) {
    pc::Registers r;
    r.eax = regs["ax"];
    r.ebx = regs["bx"];
    r.ecx = regs["cx"];
    r.edx = regs["dx"];
    r.cs = regs["cs"];
    r.ss = regs["ss"];
    r.ds = regs["ds"];
    r.es = regs["es"];
    r.esp = regs["sp"];
    r.ebp = regs["bp"];
    r.esi = regs["si"];
    r.edi = regs["di"];
    r.ip = regs["ip"];
    r.flags = regs["flags"];
    return r;
}

// The flags compared: the documented ones the metadata does not leave undefined (bits 12-15
// and the reserved 1, 3 and 5 read differently on every later CPU).
std::uint32_t flagsMask(const json& metadata, const std::string& form, const json& initial) {
    std::string opcode = form.substr(0, 2);
    const json* entry = &metadata["opcodes"][opcode];
    // A form such as "D3.4" is opcode D3 with register field 4: substr(0, 2) gives "D3" and
    // substr(3) gives "4". Its mask then comes from the entry under "reg". A plain form such as
    // "54" uses the opcode's own entry.
    if (form.size() > 2 && entry->contains("reg")) entry = &(*entry)["reg"][form.substr(3)];
    // Without a mask in the metadata, no flag counts as undefined.
    std::uint32_t mask = entry->value("flags-mask", 0xFFFFu);
    // D2 and D3 shift by CL, so what is undefined depends on the case and not on the form alone. A
    // count of 0 leaves the flags as they were, so they can all be compared. A count of 1 defines
    // OF (0800h), which the metadata's mask may leave out for larger counts. CX = 1201h gives a
    // count of 1.
    if ((opcode == "D2" || opcode == "D3")) {
        int count = initial["regs"]["cx"].get<int>() & 0xFF;
        if (count == 0) mask = 0xFFFF;
        if (count == 1) mask |= 0x0800;
    }
    // 0FD5h keeps bits 0, 2, 4 and 6 to 11. A metadata mask of F7FFh with a count of 3 gives
    // 07D5h, without OF; with a count of 1 it gives 0FD5h.
    return mask & 0x0FD5;
}

// Whether the case comes out as the 8086 left it; `why` tells the first difference.
bool runCase(Sample& sample, const json& metadata, const std::string& form, const json& test,
             std::string& why) {
    const json& initial = test["initial"];
    // Each entry is a pair of address and value. The instruction's own bytes must be in place
    // before the step.
    for (const json& byte : initial["ram"])
        sample.memory.write8(byte[0].get<std::uint32_t>(), byte[1].get<std::uint8_t>());
    // A new Cpu for each case, so no state inside it passes from one case to the next.
    pc::Cpu cpu(sample.bus, sample.services);
    pc::Registers start = registersOf(initial["regs"]);
    cpu.setRegisters(start);
    cpu.step();
    pc::Registers end = cpu.registers();
    const json& final = test["final"];
    std::uint32_t mask = flagsMask(metadata, form, initial);
    bool same = true;
    for (const char* name : RegisterNames) {
        // The final state may list just the registers that changed. One it leaves out must still
        // hold its starting value, so a stray change to it is caught as well.
        std::uint32_t expected = final["regs"].contains(name)
                                     ? final["regs"][name].get<std::uint32_t>()
                                     : registerOf(start, name);
        std::uint32_t got = registerOf(end, name);
        if (std::string_view(name) == "flags") {
            expected &= mask;
            got &= mask;
        }
        // Reads as found for expected, in decimal: "ax 18 for 19". Flags are shown after masking.
        if (expected != got && same) {
            why =
                std::string(name) + " " + std::to_string(got) + " for " + std::to_string(expected);
            same = false;
        }
    }
    for (const json& byte : final["ram"]) {
        auto address = byte[0].get<std::uint32_t>();
        if (sample.memory.read8(address) != byte[1].get<std::uint8_t>() && same) {
            why = "memory at " + std::to_string(address);
            same = false;
        }
    }
    // Both lists are zeroed because a step can write where the initial state had nothing, as a
    // push does on the stack. A case that differs must get here too, or its bytes would leak into
    // the next one; hence `same` and no early return.
    for (const json& byte : initial["ram"]) sample.memory.write8(byte[0].get<std::uint32_t>(), 0);
    for (const json& byte : final["ram"]) sample.memory.write8(byte[0].get<std::uint32_t>(), 0);
    return same;
}

TEST(CpuSample, EveryFormMatchesTheRecorded8086ButThoseListed) {
    std::filesystem::path path = QUORVEX_CPU_SAMPLE;
    if (!std::filesystem::exists(path)) GTEST_SKIP() << "no sample at " << path;
    json sample = json::parse(readGzip(path));
    auto cells = std::make_unique<Sample>();
    std::set<std::string> differing;
    int cases = 0, failed = 0, documented = 0, documentedFailed = 0;
    for (const auto& [form, tests] : sample["tests"].items()) {
        std::string firstWhy;
        int wrong = 0;
        for (const json& test : tests) {
            std::string why;
            ++cases;
            if (!runCase(*cells, sample["metadata"], form, test, why)) {
                if (firstWhy.empty()) firstWhy = test["name"].get<std::string>() + ": " + why;
                ++wrong;
            }
        }
        const json& entry = sample["metadata"]["opcodes"][form.substr(0, 2)];
        // The status sits where the mask does: under the register field if the opcode is split by
        // it, otherwise on the opcode.
        bool isDocumented =
            (form.size() > 2 && entry.contains("reg") ? entry["reg"][form.substr(3)] : entry)
                .value("status", "") == "normal";
        if (isDocumented) {
            documented += static_cast<int>(tests.size());
            documentedFailed += wrong;
        }
        if (wrong == 0) continue;
        // Listed forms count here too, so the summary can show fewer matches than cases while the
        // test passes.
        failed += wrong;
        differing.insert(form);
        // The list permits a difference but does not demand one: a listed form that matches
        // throughout has already gone on to the next. ADD_FAILURE does not stop the test, so the
        // remaining forms still run and the summary is printed.
        if (!ExpectedDifferences.count(form))
            ADD_FAILURE() << form << ": " << wrong << " of " << tests.size() << " differ, first "
                          << firstWhy;
    }
    std::cout << cases - failed << " of " << cases
              << " cases match (documented forms: " << documented - documentedFailed << " of "
              << documented << "); forms differing: " << differing.size() << "\n";
}

}  // namespace
}  // namespace quorvex::testing
