/*
 * Builds small icon files byte by byte and checks what the reader makes of them. ico() puts a
 * directory in front of pictures made by dib() or of PNG bytes; best_ico_picture returns the
 * largest picture, ico_pictures the whole list. A bitmap comes back as RGBA bytes, a PNG as its
 * own undecoded bytes. read_ico_file loads a file from disk and refuses one over a size bound.
 */
#include "platform/ico_file.h"

#include <gtest/gtest.h>

#include "platform/text_file.h"
#include "tests/support/temp_dir.h"

namespace tavelio {
namespace {

// Icon files are little-endian: the low byte goes first, and put32 likewise writes its low half
// first.
void put16(std::string& b, unsigned v) {
  b += static_cast<char>(v & 0xFF);
  b += static_cast<char>((v >> 8) & 0xFF);
}
void put32(std::string& b, unsigned v) {
  put16(b, v & 0xFFFF);
  put16(b, v >> 16);
}

// A BITMAPINFOHEADER picture of 2 × 2 pixels, rows bottom up.
std::string dib(int bits, const std::string& bottom_row, const std::string& top_row, const std::string& mask) {
  std::string d;
  put32(d, 40);
  put32(d, 2);
  put32(d, 4);  // colour rows and mask rows
  put16(d, 1);
  put16(d, static_cast<unsigned>(bits));
  // The fields above fill 16 bytes; these 24 zeros complete the 40 announced in the first one.
  d += std::string(24, '\0');
  return d + bottom_row + top_row + mask;
}

std::string ico(const std::vector<std::pair<int, std::string>>& pictures) {  // (size, data)
  std::string b;
  put16(b, 0);
  put16(b, 1);
  put16(b, static_cast<unsigned>(pictures.size()));
  // Data starts behind the 6-byte header and one 16-byte entry a picture: at 38 for two pictures.
  std::size_t offset = 6 + 16 * pictures.size();
  for (const auto& [size, data] : pictures) {
    b += static_cast<char>(size);
    b += static_cast<char>(size);
    b += std::string(2, '\0');
    put16(b, 1);
    // Says 32 bits even for the 24-bit picture, so the decoder has to go by the bitmap's own
    // header.
    put16(b, 32);
    put32(b, static_cast<unsigned>(data.size()));
    put32(b, static_cast<unsigned>(offset));
    offset += data.size();
  }
  for (const auto& p : pictures) b += p.second;
  return b;
}

TEST(IcoFile, DecodesBitmapEntriesTopRowFirst) {
  // 32-bit BGRA: bottom row blue, green; top row red, half-transparent white.
  const std::string bgra = dib(32, std::string("\xFF\0\0\xFF\0\xFF\0\xFF", 8), std::string("\0\0\xFF\xFF\xFF\xFF\xFF\x80", 8), "");
  const IcoPicture p = best_ico_picture(ico({{2, bgra}}));
  EXPECT_TRUE(p.png.empty());
  // The file's blue-first bytes come out red first, and the top row, stored last, comes first.
  EXPECT_EQ(p.rgba, (std::vector<std::uint8_t>{255, 0, 0, 255, 255, 255, 255, 128, 0, 0, 255, 255, 0, 255, 0, 255}));

  // 24-bit with an AND mask: rows padded to 4 bytes; mask bit 1 is transparent.
  const std::string bottom("\xFF\0\0\0\xFF\0\0\0", 8), top("\0\0\xFF\xFF\xFF\xFF\0\0", 8);
  // 0x40 is binary 01000000: the leftmost bit is the first pixel, so the second one gets alpha 0
  // and keeps its white.
  const std::string mask = std::string("\x00\0\0\0", 4) + std::string("\x40\0\0\0", 4);  // top row's second pixel
  const IcoPicture q = best_ico_picture(ico({{2, dib(24, bottom, top, mask)}}));
  EXPECT_EQ(q.rgba, (std::vector<std::uint8_t>{255, 0, 0, 255, 255, 255, 255, 0, 0, 0, 255, 255, 0, 255, 0, 255}));
}

TEST(IcoFile, TakesTheLargestPictureAndPassesPngThrough) {
  // Only the signature is real, so the test passes only if the bytes are handed on undecoded.
  const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + "rest of a png";
  const std::string small = dib(32, std::string(8, '\0'), std::string(8, '\0'), "");
  const IcoPicture p = best_ico_picture(ico({{2, small}, {0, png}}));  // 0 means 256
  EXPECT_EQ(p.width, 256);
  EXPECT_EQ(p.png, png);

  const IcoPicture ours = best_ico_picture(read_file_bytes(std::string(TAVELIO_SOURCE_DIR) + "/icon.ico"));
  EXPECT_EQ(ours.width, 256);
}

TEST(IcoFile, ListsEveryPictureOfOurIcon) {
  const std::vector<IcoPicture> pictures = ico_pictures(read_file_bytes(std::string(TAVELIO_SOURCE_DIR) + "/icon.ico"));
  std::vector<int> sizes;
  for (const IcoPicture& p : pictures) {
    sizes.push_back(p.width);
    EXPECT_EQ(p.height, p.width);
    if (p.png.empty()) {
      EXPECT_EQ(p.rgba.size(), static_cast<std::size_t>(p.width * p.height * 4)) << p.width;
    }
  }
  EXPECT_EQ(sizes, (std::vector<int>{16, 32, 48, 64, 256}));
  EXPECT_FALSE(pictures.back().png.empty());
}

// Our icon with bytes after its pictures, grown to each size: read up to
// the bound, refused beyond it without being read (the sparse 3 GB file
// would take 3 GB of memory and seconds to read).
TEST(IcoFile, AFileOverTheBoundIsRefusedUnread) {
  struct Case {
    const char* name;
    std::uintmax_t size;
    bool read;
  } const cases[] = {
      {"at the bound", kMaxIcoFileBytes, true},
      {"one byte over", kMaxIcoFileBytes + 1, false},
      {"a sparse file of 3 GB", std::uintmax_t{3} << 30, false},
  };
  test::TempDir dir;
  const std::filesystem::path icon = dir / "icon.ico";
  for (const Case& c : cases) {
    // Copied afresh each round, since the round before has resized the file.
    std::filesystem::copy_file(std::string(TAVELIO_SOURCE_DIR) + "/icon.ico", icon,
                               std::filesystem::copy_options::overwrite_existing);
    std::filesystem::resize_file(icon, c.size);
    if (c.read) {
      const std::string bytes = read_ico_file(icon);
      EXPECT_EQ(bytes.size(), c.size) << c.name;
      EXPECT_EQ(ico_pictures(bytes).size(), 5u) << c.name;
    } else {
      try {
        read_ico_file(icon);
        ADD_FAILURE() << c.name << ": read";
      } catch (const IcoError& e) {
        EXPECT_STREQ(e.what(), "icon file larger than 1 MiB (1048576 bytes)") << c.name;
      }
    }
  }
  // A missing file is a FileError, apart from the IcoError for bad content.
  EXPECT_THROW(read_ico_file(dir / "missing.ico"), FileError);
}

TEST(IcoFile, BrokenFilesAreRefused) {
  // Cut at 10, the file ends inside its only 16-byte entry; cut by 4, the picture runs past the
  // end. The last case is an 8-bit bitmap with no rows at all.
  const std::string good = ico({{2, dib(32, std::string(8, '\0'), std::string(8, '\0'), "")}});
  const std::string cases[] = {"", "not an icon at all", good.substr(0, 10), good.substr(0, good.size() - 4),
                               ico({{2, dib(8, "", "", "")}})};
  for (const std::string& bytes : cases) {
    EXPECT_THROW(best_ico_picture(bytes), IcoError) << bytes.size();
    EXPECT_THROW(ico_pictures(bytes), IcoError) << bytes.size();
  }
}

}  // namespace
}  // namespace tavelio
