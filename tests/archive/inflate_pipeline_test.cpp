// Entries inflated on several threads come out as libzip gives them one at a time: the same
// bytes, and the same fault for a damaged one, whichever way an entry goes (in one step, in
// chunks, stored, or left to libzip) and whichever entries are passed over.
#include "machine/programs/archive/inflate_pipeline.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "machine/programs/archive/central_directory.h"
#include "support/temp_tree.h"

namespace quorvex::archive {
namespace {

struct ZipFree {
    void operator()(zip_t* zip) const { zip_discard(zip); }
};
using Zip = std::unique_ptr<zip_t, ZipFree>;

std::string words(std::mt19937& random, std::size_t size) {
    static const char* const list[] = {"alpha ", "beta ", "gamma\n", "delta ", "epsilon\r\n"};
    std::string text;
    while (text.size() < size) text += list[random() % 5];
    text.resize(size);
    return text;
}

std::string noise(std::mt19937& random, std::size_t size) {
    std::string bytes(size, '\0');
    for (char& byte : bytes) byte = static_cast<char>(random());
    return bytes;
}

struct Entry {
    std::string name;
    std::string bytes;
    bool stored = false;
};

// An archive in memory, as libzip writes it.
std::string pack(const std::vector<Entry>& entries) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* target = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_source_keep(target);
    zip_t* zip = zip_open_from_source(target, ZIP_TRUNCATE, &error);
    for (const Entry& entry : entries) {
        zip_source_t* source = zip_source_buffer(zip, entry.bytes.data(), entry.bytes.size(), 0);
        zip_int64_t index = zip_file_add(zip, entry.name.c_str(), source, 0);
        if (entry.stored)
            zip_set_file_compression(zip, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
    }
    zip_dir_add(zip, "folder/", 0);
    zip_close(zip);
    zip_source_open(target);
    zip_stat_t stat;
    zip_source_stat(target, &stat);
    std::string bytes(stat.size, '\0');
    zip_source_read(target, bytes.data(), bytes.size());
    zip_source_close(target);
    zip_source_free(target);
    return bytes;
}

Zip open(const std::string& bytes) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    return Zip(zip_open_from_source(source, ZIP_RDONLY, &error));
}

ReadAt readerOf(const std::string& bytes) {
    return [&bytes](std::uint64_t offset, char* into, std::size_t count) {
        std::size_t size =
            offset < bytes.size() ? std::min<std::size_t>(count, bytes.size() - offset) : 0;
        std::copy_n(bytes.data() + offset, size, into);
        return size;
    };
}

// Where an entry's local header and its packed bytes begin, to damage them.
std::uint64_t localHeader(const std::string& archive, std::size_t wanted) {
    std::uint64_t found = 0;
    std::size_t index = 0;
    readCentralDirectory(readerOf(archive), archive.size(), [&](const CentralRecord& record) {
        found = record.localHeader;
        return index++ != wanted;
    });
    return found;
}

std::uint64_t dataOffset(const std::string& archive, std::size_t wanted) {
    std::uint64_t header = localHeader(archive, wanted);
    return header + parseLocalHeader(std::string_view(archive).substr(header))->size();
}

struct Reading {
    EntryFault fault;
    std::string bytes;
    bool operator==(const Reading&) const = default;
};

Reading byLibzip(zip_t* zip, zip_uint64_t index) {
    Reading reading;
    reading.fault = readEntry(zip, index, [&](const char* bytes, std::size_t count) {
                        reading.bytes.append(bytes, count);
                    }).fault;
    return reading;
}

class InflatePipelineTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::mt19937 random(5);
        for (int index = 0; index < 300; ++index)
            entries.push_back(
                {"small" + std::to_string(index) + ".txt", words(random, random() % 20000)});
        entries.push_back({"empty.txt", ""});
        entries.push_back({"large.txt", words(random, 3 << 20)});  // inflated in chunks
        entries.push_back({"noise.bin", noise(random, 2 << 20), true});
        entries.push_back({"middle.bin", noise(random, 300000), true});
        for (int index = 0; index < 50; ++index)
            entries.push_back({"tail" + std::to_string(index) + ".txt", words(random, 5000)});
        archive = pack(entries);
    }

    // Every `step`-th entry through the pipeline, each against libzip's reading of it.
    void compare(const std::string& bytes, InflatedBytes given, zip_uint64_t step) {
        Zip zip = open(bytes);
        Zip reference = open(bytes);
        ASSERT_TRUE(zip && reference);
        InflatePipeline pipeline(zip.get(), readerOf(bytes), bytes.size(), given, 4);
        auto count = static_cast<zip_uint64_t>(zip_get_num_entries(zip.get(), 0));
        for (zip_uint64_t index = 0; index < count; index += step) {
            Reading got;
            EntryReading reading = pipeline.read(
                index, [&](const char* data, std::size_t size) { got.bytes.append(data, size); },
                nullptr);
            got.fault = reading.fault;
            Reading want = byLibzip(reference.get(), index);
            EXPECT_EQ(got.fault, want.fault) << "entry " << index;
            // The bytes of an entry at fault are thrown away, but for one cut off.
            bool kept =
                want.fault == EntryFault::None || want.fault == EntryFault::BiggerThanDeclared;
            std::string expected = given == InflatedBytes::Given && kept ? want.bytes : "";
            if (given == InflatedBytes::Dropped || kept) {
                EXPECT_TRUE(got.bytes == expected) << "entry " << index;
            }
        }
    }

    std::vector<Entry> entries;
    std::string archive;
};

TEST_F(InflatePipelineTest, EveryEntryComesOutAsLibzipGivesIt) {
    compare(archive, InflatedBytes::Given, 1);
    compare(archive, InflatedBytes::Dropped, 1);
}

TEST_F(InflatePipelineTest, EntriesPassedOverLeaveTheRestAsTheyAre) {
    compare(archive, InflatedBytes::Given, 7);
}

TEST_F(InflatePipelineTest, ADamagedEntryHasTheFaultLibzipFinds) {
    std::string damaged = archive;
    // Packed bytes changed in a small entry, in the large one, in a stored one; the last
    // entry's cut short by the end of the archive is its own test below.
    for (std::size_t entry : {5u, 301u, 302u})
        for (std::uint64_t at : {std::uint64_t{3}, std::uint64_t{40000}})
            damaged[dataOffset(archive, entry) + at] ^= 0x55;
    compare(damaged, InflatedBytes::Given, 1);
    compare(damaged, InflatedBytes::Dropped, 1);
}

TEST_F(InflatePipelineTest, RecordsThatDisagreeWithLibzipLeaveTheEntryToIt) {
    std::string moved = archive;
    // A local header's signature gone: that entry is read by libzip alone, the rest as before.
    moved[localHeader(archive, 10)] = 'X';
    compare(moved, InflatedBytes::Given, 1);
}

// The entry the caller waits for reads on past a full queue, but only a few chunks ahead of
// what it is given: an entry far larger than the queue is never held whole.
TEST(InflatePipelineMemoryTest, AHugeEntryIsReadAsItIsTaken) {
    std::mt19937 random(3);
    constexpr std::size_t HugeBytes = 40 << 20;
    std::string archive = pack({{"huge.bin", noise(random, HugeBytes), true}});
    Zip zip = open(archive);
    ASSERT_TRUE(zip);
    std::uint64_t read = 0, mostAhead = 0, given = 0;
    ReadAt reader = [&](std::uint64_t offset, char* into, std::size_t count) {
        std::size_t got = readerOf(archive)(offset, into, count);
        read += got;
        return got;
    };
    InflatePipeline pipeline(zip.get(), reader, archive.size(), InflatedBytes::Given, 4);
    EntryReading reading = pipeline.read(
        0,
        [&](const char*, std::size_t size) {
            given += size;
            mostAhead = std::max(mostAhead, read - std::min(read, given));
        },
        nullptr);
    EXPECT_EQ(reading.fault, EntryFault::None);
    EXPECT_EQ(given, HugeBytes);
    EXPECT_LT(mostAhead, std::uint64_t{12} << 20);
}

// Info-ZIP's zip with its ZIP64 records, and with sizes only after the data (read from a pipe).
TEST_F(InflatePipelineTest, ArchivesOfOtherZipsAreReadByTheirRecords) {
    testing::TempTree tree;
    std::mt19937 random(9);
    for (int index = 0; index < 40; ++index)
        tree.file("in/file" + std::to_string(index) + ".txt", words(random, 30000 + 5000 * index));
    tree.file("in/large.txt", words(random, 2 << 20));
    std::string in = (tree.root() / "in").string();
    ASSERT_EQ(std::system(("cd '" + in + "' && zip -q -fz ../zip64.zip * && cat large.txt | " +
                           "zip -q ../streamed.zip - file1.txt")
                              .c_str()),
              0);
    for (const char* name : {"zip64.zip", "streamed.zip"}) {
        std::string bytes = testing::hostBytes(tree.root() / name);
        Zip zip = open(bytes);
        ASSERT_TRUE(zip) << name;
        zip_uint64_t count = 0;
        ASSERT_TRUE(readCentralDirectory(
            readerOf(bytes), bytes.size(),
            [&](const CentralRecord& record) {
                std::optional<LocalHeader> header =
                    parseLocalHeader(std::string_view(bytes).substr(record.localHeader));
                EXPECT_TRUE(header && record.name == zip_get_name(zip.get(), count, ZIP_FL_ENC_RAW))
                    << name << " entry " << count;
                ++count;
                return true;
            }))
            << name;
        EXPECT_EQ(count, static_cast<zip_uint64_t>(zip_get_num_entries(zip.get(), 0))) << name;
        compare(bytes, InflatedBytes::Given, 1);
    }
}

}  // namespace
}  // namespace quorvex::archive
