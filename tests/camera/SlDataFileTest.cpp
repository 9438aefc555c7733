/*
 * Tests the .sl data file: a 312-byte image holding a length-prefixed 23-character header followed
 * by 72 little-endian 32-bit values, one per register. Encode and Decode work on byte buffers,
 * WriteFile and ReadFile on raw value arrays and files, and Save and Load on RegisterValues. The
 * tests chain these calls to check the byte layout, byte-exact round trips, and that Load changes
 * no stored value unless the whole image is accepted. A fixture gives each test its own temporary
 * folder plus raw byte helpers for hand-made images. Save failures are forced through a file-size
 * limit, a file used as a folder and a read-only folder.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "camera/RegisterValues.h"
#include "camera/SlDataFile.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;
using sltx::SlDataFile;
using Status = SlDataFile::LoadStatus;

namespace {

class SlDataFileTest : public ::testing::Test {
protected:
    // The ASSERT in SetUp ends the test before its body runs if the temporary folder could not be
    // made.
    void SetUp() override {
        ASSERT_TRUE(temp_.Made());
        dir_ = temp_.Path();
    }

    std::string PathOf(const std::string& name) const { return (dir_ / name).string(); }

    static void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        // Truncating first means a shorter case fully replaces a longer earlier one at the same
        // path, which the loops over cases rely on.
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    static std::vector<uint8_t> ReadBytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // A value set that differs from the defaults in every row, negatives included.
    static SlDataFile::Values Distinct() {
        SlDataFile::Values v{};
        // Row i holds i * 1000 + 7, negated when i is a multiple of 5: row 0 gives -7, row 1 gives
        // 1007, and row 5 gives -5007.
        for (size_t i = 0; i < v.size(); ++i) v[i] = static_cast<int32_t>(i * 1000 + 7) * (i % 5 == 0 ? -1 : 1);
        return v;
    }

    sltx::test::TempDir temp_{"sltx-slfile"};
    fs::path dir_;
};

TEST_F(SlDataFileTest, SaveWritesTheExact312ByteLayout) {
    RegisterValues values;
    // 0x01020304 in row 0 makes the byte order visible: the file must hold 04 03 02 01, least
    // significant byte first.
    values.SetValue(0, 0x01020304);
    values.SetValue(71, -2);
    const std::string path = PathOf("a.sl");
    ASSERT_TRUE(SlDataFile::Save(path, values).ok);

    const std::vector<uint8_t> bytes = ReadBytes(path);
    ASSERT_EQ(bytes.size(), 312u);
    // Byte 0 announces the header length, 23, and bytes 1 to 23 hold the text; row n's value then
    // starts at byte 24 + 4n, so 288 value bytes end the file at 312.
    EXPECT_EQ(bytes[0], 23);
    EXPECT_EQ(std::string(bytes.begin() + 1, bytes.begin() + 24), "SL-Q90 Data Version1.00");
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 24, bytes.begin() + 28), (std::vector<uint8_t>{4, 3, 2, 1}));
    // Register 10 defaults to 4359 = 0x1107, register 20 to 1088 = 0x0440.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 24 + 40, bytes.begin() + 28 + 40),
              (std::vector<uint8_t>{0x07, 0x11, 0, 0}));
    // Rows 10 and 20 are never set here; they start at bytes 64 and 104 and must hold the defaults
    // that a fresh RegisterValues carries.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 24 + 80, bytes.begin() + 28 + 80),
              (std::vector<uint8_t>{0x40, 0x04, 0, 0}));
    // Row 71 ends the file, and -2 is stored in two's complement as FE FF FF FF.
    EXPECT_EQ(std::vector<uint8_t>(bytes.end() - 4, bytes.end()), (std::vector<uint8_t>{0xFE, 0xFF, 0xFF, 0xFF}));
    // No temporary file stays behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_F(SlDataFileTest, RoundTripIsByteExactAndRestoresEveryValue) {
    const std::string first = PathOf("first.sl");
    const std::string second = PathOf("second.sl");
    // The round trip passes through WriteFile, Load and Save, so a raw array and a RegisterValues
    // holding the same values must produce identical bytes.
    ASSERT_TRUE(SlDataFile::WriteFile(first, Distinct()).ok);

    RegisterValues loaded;
    ASSERT_EQ(SlDataFile::Load(first, loaded).status, Status::Ok);
    for (int i = 0; i < sltx::reg::kCount; ++i) EXPECT_EQ(loaded.GetValue(i), Distinct()[static_cast<size_t>(i)]);

    ASSERT_TRUE(SlDataFile::Save(second, loaded).ok);
    EXPECT_EQ(ReadBytes(first), ReadBytes(second));
}

// Files that must not change a single stored value.
TEST_F(SlDataFileTest, RejectedFilesLeaveEveryValueUntouched) {
    // The mutated cases start from a valid image, so a single byte or the length alone decides
    // their result.
    const std::vector<uint8_t> good = SlDataFile::Encode(Distinct());
    auto with = [&](size_t offset, uint8_t byte) {
        std::vector<uint8_t> b = good;
        b[offset] = byte;
        return b;
    };
    auto prefix = [&](size_t n) { return std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(n)); };
    // The status meanings these cases pin down: Empty for zero bytes; Truncated when the data end
    // before the announced header or before the last value; Foreign when a whole header string is
    // present but has the wrong text or length. A first byte of 0xFF switches to a 16-bit length,
    // and 0xFF followed by 0xFFFF switches to a 32-bit one, so 0xFF 0x00 0x01 announces 256 bytes
    // that are not there.
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        Status expected;
    } cases[] = {
        {"empty file", {}, Status::Empty},
        {"one letter in lower case", with(1, 's'), Status::Foreign},
        {"last header letter differs", with(23, '1'), Status::Foreign},
        {"header one character shorter", with(0, 22), Status::Foreign},
        {"header announced longer", with(0, 24), Status::Foreign},
        {"16-bit length of another size", {0xFF, 0x00, 0x01, 'S', 'L'}, Status::Truncated},
        {"32-bit length announcing 4 GB", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, Status::Truncated},
        {"short text file", {'h', 'e', 'l', 'l', 'o', '\n'}, Status::Truncated},
        {"text file holding the string its first byte announces", std::vector<uint8_t>(200, 'h'), Status::Foreign},
        {"whole string of another length", {5, 'h', 'e', 'l', 'l', 'o'}, Status::Foreign},
        {"only the length byte", prefix(1), Status::Truncated},
        {"cut inside the header", prefix(10), Status::Truncated},
        {"cut right after the header", prefix(24), Status::Truncated},
        {"one byte short", prefix(311), Status::Truncated},
        {"16-bit length cut", {0xFF, 0x17}, Status::Truncated},
    };
    // The text cases depend on the first byte being read as a length: 'h' = 104 announces 104
    // characters, so the six-byte file is Truncated, while 200 'h' bytes hold a complete but wrong
    // string and are Foreign.
    for (const auto& c : cases) {
        const std::string path = PathOf("case.sl");
        WriteBytes(path, c.bytes);
        RegisterValues values;
        // A fresh RegisterValues per case starts at the defaults, so the check below shows that no
        // rejected file applied even part of its values.
        EXPECT_EQ(SlDataFile::Load(path, values).status, c.expected) << c.what;
        for (int i = 0; i < sltx::reg::kCount; ++i)
            ASSERT_EQ(values.GetValue(i), GetDefault(i, true)) << c.what << ", index " << i;
    }
}

TEST_F(SlDataFileTest, AcceptsExtraBytesAndTheLongArchiveFormsOfTheHeader) {
    const std::vector<uint8_t> good = SlDataFile::Encode(Distinct());
    std::vector<uint8_t> longer = good;
    // A valid image with 1000 bytes appended must still load, so bytes after the last value are
    // ignored.
    longer.insert(longer.end(), 1000, 0xAB);
    // The same header with its length 23 written in the 16-bit form, 0xFF then 23 0 little-endian;
    // form32 adds the 0xFFFF escape and a 32-bit 23. These forms shift the values two and six
    // bytes later.
    std::vector<uint8_t> form16 = {0xFF, 23, 0};
    form16.insert(form16.end(), good.begin() + 1, good.end());
    std::vector<uint8_t> form32 = {0xFF, 0xFF, 0xFF, 23, 0, 0, 0};
    form32.insert(form32.end(), good.begin() + 1, good.end());
    for (const auto& bytes : {longer, form16, form32}) {
        const std::string path = PathOf("ok.sl");
        WriteBytes(path, bytes);
        RegisterValues values;
        ASSERT_EQ(SlDataFile::Load(path, values).status, Status::Ok) << bytes.size() << " bytes";
        for (int i = 0; i < sltx::reg::kCount; ++i) EXPECT_EQ(values.GetValue(i), Distinct()[static_cast<size_t>(i)]);
    }
}

// Random images of every length up to past a full file: never a crash, and Ok
// only for an image that carries the header and all 72 values.
TEST_F(SlDataFileTest, DecodeSurvivesArbitraryBytes) {
    uint32_t seed = 12345;
    // A fixed-seed linear congruential generator feeds the same bytes on every run, so a failure
    // repeats; each byte is bits 16 to 23 of the new state.
    auto next = [&seed] { return static_cast<uint8_t>((seed = seed * 1103515245u + 12345u) >> 16); };
    const std::vector<uint8_t> good = SlDataFile::Encode(Distinct());
    // Sizes run from 0 to 8 past kFileSize, with 20 rounds each, so every cut point of the image
    // is tried.
    for (size_t size = 0; size <= SlDataFile::kFileSize + 8; ++size) {
        for (int round = 0; round < 20; ++round) {
            std::vector<uint8_t> bytes(size);
            for (uint8_t& b : bytes) b = next();
            // Every other round starts from the real header so later bytes are reached.
            for (size_t i = 0; round % 2 == 0 && i < size && i < 24; ++i) bytes[i] = good[i];
            SlDataFile::Values out{};
            const Status st = SlDataFile::Decode(bytes.data(), bytes.size(), out);
            // Ok is predicted from length and header alone, so the test also asserts that no value
            // byte can make Decode reject a full-length image whose header is right.
            const bool complete = size >= SlDataFile::kFileSize && std::equal(good.begin(), good.begin() + 24, bytes.begin());
            EXPECT_EQ(st == Status::Ok, complete) << "size " << size;
        }
    }
}

TEST_F(SlDataFileTest, UnreadablePathsReportTheirError) {
    SlDataFile::Values out{};
    // ReadFile reports an errno value in error alongside the Unreadable status.
    const auto missing = SlDataFile::ReadFile(PathOf("missing.sl"), out);
    EXPECT_EQ(missing.status, Status::Unreadable);
    EXPECT_EQ(missing.error, ENOENT);
    const auto folder = SlDataFile::ReadFile(dir_.string(), out);
    EXPECT_EQ(folder.status, Status::Unreadable);
    EXPECT_EQ(folder.error, EISDIR);
    const std::string fifo = PathOf("fifo.sl");
    // A FIFO is an existing path that is not a regular file; it must come back Unreadable without
    // the test opening a writer end.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(SlDataFile::ReadFile(fifo, out).status, Status::Unreadable);  // returns at once, no writer needed
}

// A save that cannot complete (here a file-size limit below 312 bytes makes the
// write fail half-way, as a full disk would) keeps the previous file as it was
// and leaves no temporary file. Works for root, which passes permission checks.
TEST_F(SlDataFileTest, FailedSaveKeepsTheOldFileIntact) {
    const std::string path = PathOf("keep.sl");
    ASSERT_TRUE(SlDataFile::WriteFile(path, Distinct()).ok);
    const std::vector<uint8_t> before = ReadBytes(path);

    // A write past RLIMIT_FSIZE raises SIGXFSZ, which by default ends the process; ignoring it
    // turns the same write into an EFBIG failure the test can check.
    struct sigaction ignore {}, old {};
    ignore.sa_handler = SIG_IGN;
    ASSERT_EQ(::sigaction(SIGXFSZ, &ignore, &old), 0);
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    // 100 bytes is below the 312 a file needs, so the save fails part-way rather than at its first
    // byte.
    small.rlim_cur = 100;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The limit and the old handler are restored right after this one call, before any
    // expectation, so later writes in this process are not capped.
    const SlDataFile::SaveResult r = SlDataFile::WriteFile(path, SlDataFile::Values{});
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::sigaction(SIGXFSZ, &old, nullptr);

    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, EFBIG);
    EXPECT_EQ(ReadBytes(path), before);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_F(SlDataFileTest, SaveBelowAFileFails) {
    const std::string plain = PathOf("plain");
    WriteBytes(plain, {1, 2, 3});
    // A regular file used as a folder in the path makes the save fail with ENOTDIR, and that file
    // must keep its three bytes.
    const auto r = SlDataFile::WriteFile(plain + "/a.sl", Distinct());
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, ENOTDIR);
    EXPECT_EQ(ReadBytes(plain), (std::vector<uint8_t>{1, 2, 3}));
}

TEST_F(SlDataFileTest, SaveIntoAReadOnlyFolderKeepsTheOldFile) {
    // Permissions bind only for other users than root.
    if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
    const std::string folder = PathOf("ro");
    fs::create_directory(folder);
    const std::string path = folder + "/a.sl";
    ASSERT_TRUE(SlDataFile::WriteFile(path, Distinct()).ok);
    const std::vector<uint8_t> before = ReadBytes(path);
    // Write permission on the folder is removed only around the one save and is restored before
    // the expectations, so the temporary folder can still be removed afterwards.
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    const auto denied = SlDataFile::WriteFile(path, SlDataFile::Values{});
    fs::permissions(folder, fs::perms::owner_all);
    EXPECT_FALSE(denied.ok);
    EXPECT_EQ(denied.error, EACCES);
    EXPECT_EQ(ReadBytes(path), before);
}

TEST_F(SlDataFileTest, SaveKeepsPermissionsAndSymbolicLinks) {
    const std::string target = PathOf("target.sl");
    const std::string link = PathOf("link.sl");
    ASSERT_TRUE(SlDataFile::WriteFile(target, SlDataFile::Values{}).ok);
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    fs::create_symlink(target, link);
    // Saving through the link must write the target's bytes, keep the link a link, and keep the
    // 0640 mode set on the target before.
    ASSERT_TRUE(SlDataFile::WriteFile(link, Distinct()).ok);
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(ReadBytes(target), SlDataFile::Encode(Distinct()));
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

} // namespace
