// The desktop icon: a few cells of the main screen drawn with the window's own 8x8 font and
// palette, the mouse pointer over a tagged name, written as an SVG of square pixels and as a
// PNG of the same pixels, for desktops that draw SVG badly.
#include <array>
#include <cstdint>
#include <exception>
#include <fstream>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include <zlib.h>

#include "frontends/window/code_page_font.h"
#include "frontends/window/frame_renderer.h"
#include "frontends/window/vga_palette.h"
#include "frontends/window/window_geometry.h"

namespace {

using quorvex::window::Frame;

constexpr int Cells = 6;
constexpr int CellSize = 8;
constexpr int Side = Cells * CellSize;

struct IconRow {
    std::array<std::uint8_t, Cells> characters;
    std::array<std::uint8_t, Cells> colours;
};

// A panel's frame in light cyan around the drive's name in yellow, a bright white (tagged) name
// and two light grey ones, as code page 437 codes.
constexpr std::array<IconRow, Cells> Picture = {{
    {{201, 205, 205, 205, 205, 187}, {11, 11, 11, 11, 11, 11}},
    {{186, 'C', ':', '\\', ' ', 186}, {11, 14, 14, 14, 14, 11}},
    {{186, 240, 240, ' ', 240, 186}, {11, 15, 15, 15, 7, 11}},
    {{186, 240, 240, ' ', 240, 186}, {11, 7, 7, 7, 7, 11}},
    {{186, 240, ' ', ' ', 240, 186}, {11, 7, 7, 7, 7, 11}},
    {{200, 205, 205, 205, 205, 188}, {11, 11, 11, 11, 11, 11}},
}};

Frame drawPicture(const quorvex::window::CodePageFont& font) {
    Frame frame{Side, Side, std::vector<std::uint32_t>(Side * Side, 0)};
    for (int row = 0; row < Cells; ++row) {
        for (int column = 0; column < Cells; ++column) {
            const IconRow& cells = Picture[static_cast<std::size_t>(row)];
            const auto& glyph = font.glyph(cells.characters[static_cast<std::size_t>(column)]);
            std::uint32_t ink =
                quorvex::window::VgaPalette[cells.colours[static_cast<std::size_t>(column)]];
            for (int y = 0; y < CellSize; ++y)
                for (int x = 0; x < CellSize; ++x)
                    if (glyph.lit(x, y))
                        frame.pixels[static_cast<std::size_t>((row * CellSize + y) * Side +
                                                              column * CellSize + x)] = ink;
        }
    }
    // The pointer's tip on the tagged name.
    quorvex::window::drawPointer(quorvex::window::screenOf(quorvex::pc::VideoMode::Grid80x60),
                                 {20, 20}, frame);
    return frame;
}

std::string hexColour(std::uint32_t rgb) {
    static const char* digits = "0123456789abcdef";
    std::string text = "#";
    for (int shift = 20; shift >= 0; shift -= 4) text += digits[(rgb >> shift) & 15];
    return text;
}

// Each run of one colour along a row becomes one rectangle.
void writeSvg(const Frame& frame, std::ostream& out) {
    out << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << frame.width << "\" height=\""
        << frame.height << "\" viewBox=\"0 0 " << frame.width << ' ' << frame.height
        << "\" shape-rendering=\"crispEdges\">\n";
    for (int y = 0; y < frame.height; ++y) {
        int x = 0;
        while (x < frame.width) {
            std::uint32_t colour = frame.at(x, y);
            int end = x;
            while (end < frame.width && frame.at(end, y) == colour) ++end;
            out << "<rect x=\"" << x << "\" y=\"" << y << "\" width=\"" << end - x
                << "\" height=\"1\" fill=\"" << hexColour(colour) << "\"/>\n";
            x = end;
        }
    }
    out << "</svg>\n";
}

void appendBigEndian(std::string& bytes, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<char>(value >> shift));
}

// One chunk: its length, type and data, and the CRC of type and data.
void writeChunk(std::ostream& out, const char* type, const std::string& data) {
    std::string chunk;
    appendBigEndian(chunk, static_cast<std::uint32_t>(data.size()));
    std::string body = std::string(type, 4) + data;
    chunk += body;
    appendBigEndian(chunk,
                    static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()),
                                                     static_cast<uInt>(body.size()))));
    out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
}

// 8-bit RGB, each row led by filter 0, the rows compressed whole.
void writePng(const Frame& frame, std::ostream& out) {
    out.write("\x89PNG\r\n\x1a\n", 8);
    std::string header;
    appendBigEndian(header, static_cast<std::uint32_t>(frame.width));
    appendBigEndian(header, static_cast<std::uint32_t>(frame.height));
    header += std::string("\x08\x02\x00\x00\x00", 5);
    writeChunk(out, "IHDR", header);
    std::string rows;
    for (int y = 0; y < frame.height; ++y) {
        rows.push_back('\0');
        for (int x = 0; x < frame.width; ++x) {
            std::uint32_t rgb = frame.at(x, y);
            for (int shift = 16; shift >= 0; shift -= 8)
                rows.push_back(static_cast<char>(rgb >> shift));
        }
    }
    uLongf size = compressBound(static_cast<uLong>(rows.size()));
    std::vector<Bytef> packed(size);
    if (compress2(packed.data(), &size, reinterpret_cast<const Bytef*>(rows.data()),
                  static_cast<uLong>(rows.size()), Z_BEST_COMPRESSION) != Z_OK)
        throw std::runtime_error("cannot compress the icon");
    writeChunk(out, "IDAT", std::string(reinterpret_cast<const char*>(packed.data()), size));
    writeChunk(out, "IEND", "");
}

template <typename Writer>
void writeFile(const char* path, const Frame& frame, Writer write) {
    std::ofstream out(path, std::ios::binary);
    write(frame, out);
    out.close();
    if (!out) throw std::runtime_error(std::string("cannot write ") + path);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: make_icon OUTPUT.svg OUTPUT.png\n";
        return 2;
    }
    try {
        Frame frame = drawPicture(quorvex::window::CodePageFont::load(CellSize));
        writeFile(argv[1], frame, writeSvg);
        writeFile(argv[2], frame, writePng);
    } catch (const std::exception& error) {
        std::cerr << "make_icon: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
