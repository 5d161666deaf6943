/*
 * Decodes icon bytes held in memory, after a bounded read of the file. Both picture functions
 * first pass the bytes through readable_entries, which checks the header and drops entries
 * pointing outside the data, then hand the chosen entries to picture_of. That copies out one
 * entry's bytes and either keeps them as PNG or has decode_dib turn them into RGBA. Nothing is
 * shared between calls, and damage is reported as IcoError.
 */
#include "platform/ico_file.h"

#include "platform/text_file.h"

namespace tavelio {
namespace {

constexpr std::size_t kHeaderSize = 6;
constexpr std::size_t kEntrySize = 16;
constexpr std::string_view kPngSignature = "\x89PNG\r\n\x1a\n";

// The casts to unsigned bytes keep values from 0x80 up from being sign-extended. There is no
// bounds check here, so callers must first make sure that the bytes exist.
std::uint32_t le16(const std::string& b, std::size_t at) {
  return static_cast<std::uint8_t>(b[at]) | (static_cast<std::uint8_t>(b[at + 1]) << 8);
}
std::uint32_t le32(const std::string& b, std::size_t at) { return le16(b, at) | (le16(b, at + 2) << 16); }

struct Entry {
  int width, height, bits;
  std::size_t offset, size;
};

// A BITMAPINFOHEADER entry: 32-bit BGRA, or 24-bit BGR with the AND mask
// giving transparency. Rows are stored bottom up; the stored height counts
// both the colour rows and the mask rows.
std::vector<std::uint8_t> decode_dib(const std::string& data, int width, int height) {
  if (data.size() < 40) throw IcoError("icon picture too short");
  const std::uint32_t header = le32(data, 0);
  const int bits = static_cast<int>(le16(data, 14));
  if (bits != 32 && bits != 24) throw IcoError("icon picture with " + std::to_string(bits) + "-bit colours is not supported");
  // Rows are padded to whole 4-byte units: 17 pixels of 24 bits are 408 bits, so 13 units or 52
  // bytes, and the mask row of 17 bits takes 4 bytes.
  const std::size_t stride = ((static_cast<std::size_t>(width) * bits + 31) / 32) * 4;
  const std::size_t mask_stride = ((static_cast<std::size_t>(width) + 31) / 32) * 4;
  const std::size_t pixels = header;
  const std::size_t mask = pixels + stride * static_cast<std::size_t>(height);
  // The mask counts towards the needed size only for 24-bit pictures, since 32-bit ones take
  // transparency from their own fourth byte and never read it.
  if (mask + (bits == 24 ? mask_stride * static_cast<std::size_t>(height) : 0) > data.size())
    throw IcoError("icon picture too short");
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  for (int y = 0; y < height; ++y) {
    const std::size_t row = pixels + stride * static_cast<std::size_t>(height - 1 - y);
    for (int x = 0; x < width; ++x) {
      const std::size_t px = row + static_cast<std::size_t>(x) * (bits / 8);
      std::uint8_t* out = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
      out[0] = static_cast<std::uint8_t>(data[px + 2]);
      out[1] = static_cast<std::uint8_t>(data[px + 1]);
      out[2] = static_cast<std::uint8_t>(data[px]);
      if (bits == 32) {
        out[3] = static_cast<std::uint8_t>(data[px + 3]);
      } else {
        const std::size_t mrow = mask + mask_stride * static_cast<std::size_t>(height - 1 - y);
        // The leftmost pixel is the highest bit: x = 10 is bit 5 of the row's second byte. A set
        // bit means transparent.
        const bool transparent = (static_cast<std::uint8_t>(data[mrow + x / 8]) >> (7 - x % 8)) & 1;
        out[3] = transparent ? 0 : 255;
      }
    }
  }
  return rgba;
}

// The directory's entries that lie inside the file. Throws IcoError when
// the header or the directory is damaged, or no entry is left.
std::vector<Entry> readable_entries(const std::string& bytes) {
  if (bytes.size() < kHeaderSize || le16(bytes, 0) != 0 || le16(bytes, 2) != 1) throw IcoError("not an icon file");
  const std::size_t count = le16(bytes, 4);
  if (count == 0 || bytes.size() < kHeaderSize + count * kEntrySize) throw IcoError("icon directory is damaged");
  std::vector<Entry> entries;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t at = kHeaderSize + i * kEntrySize;
    // A size byte cannot hold 256, so 0 stands for it.
    Entry e{static_cast<std::uint8_t>(bytes[at]) == 0 ? 256 : static_cast<std::uint8_t>(bytes[at]),
            static_cast<std::uint8_t>(bytes[at + 1]) == 0 ? 256 : static_cast<std::uint8_t>(bytes[at + 1]),
            static_cast<int>(le16(bytes, at + 6)), le32(bytes, at + 12), le32(bytes, at + 8)};
    // Comparing the offset first keeps the subtraction from wrapping below zero.
    if (e.offset > bytes.size() || e.size > bytes.size() - e.offset) continue;
    entries.push_back(e);
  }
  if (entries.empty()) throw IcoError("icon has no readable picture");
  return entries;
}

IcoPicture picture_of(const std::string& bytes, const Entry& e) {
  const std::string data = bytes.substr(e.offset, e.size);
  IcoPicture picture{e.width, e.height, {}, {}};
  // A PNG is passed on undecoded; width and height come from the directory either way.
  if (data.starts_with(kPngSignature))
    picture.png = data;
  else
    picture.rgba = decode_dib(data, e.width, e.height);
  return picture;
}

}  // namespace

std::string read_ico_file(const std::filesystem::path& path) {
  std::optional<std::string> bytes = read_file_bytes_up_to(path, kMaxIcoFileBytes);
  if (!bytes) throw IcoError("icon file larger than 1 MiB (" + std::to_string(kMaxIcoFileBytes) + " bytes)");
  return std::move(*bytes);
}

IcoPicture best_ico_picture(const std::string& bytes) {
  std::optional<Entry> best;
  for (const Entry& e : readable_entries(bytes)) {
    // Strict comparisons keep the earlier entry when both area and depth are equal. The depth
    // compared is the directory's, not the one in the picture's own header.
    if (!best || e.width * e.height > best->width * best->height ||
        (e.width * e.height == best->width * best->height && e.bits > best->bits))
      best = e;
  }
  // Dereferencing is sound because readable_entries throws rather than return an empty list.
  return picture_of(bytes, *best);
}

std::vector<IcoPicture> ico_pictures(const std::string& bytes) {
  std::vector<IcoPicture> pictures;
  for (const Entry& e : readable_entries(bytes)) pictures.push_back(picture_of(bytes, e));
  return pictures;
}

}  // namespace tavelio
