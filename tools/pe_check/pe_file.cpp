/*
 * Parses a PE image held in memory into a PeFile. Image reads little-endian fields and throws
 * PeError on any read past the buffer. ParsePe checks the MZ and PE signatures and builds a Layout
 * from the section table, which maps relative virtual addresses to file offsets. It then passes
 * the export, import and resource directories to ReadExports, ReadImports and ReadVersion, each
 * filling its own fields of one PeFile. Image and Layout hold references, so neither may outlive
 * the vector or Image it was built from.
 */
#include "pe_file.h"

#include <fstream>
#include <iterator>

#include "common/utf16.h"

namespace zelt::pe {
namespace {

class Image {
 public:
  explicit Image(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}

  uint16_t U16(size_t at) const {
    Need(at, 2);
    return static_cast<uint16_t>(bytes_[at] | bytes_[at + 1] << 8);
  }
  uint32_t U32(size_t at) const {
    Need(at, 4);
    return static_cast<uint32_t>(bytes_[at]) | static_cast<uint32_t>(bytes_[at + 1]) << 8 |
           static_cast<uint32_t>(bytes_[at + 2]) << 16 |
           static_cast<uint32_t>(bytes_[at + 3]) << 24;
  }
  std::string Ascii(size_t at) const {
    std::string text;
    // Need runs before every byte, the terminator included, so text running off the buffer throws
    // instead of stopping.
    for (Need(at, 1); bytes_[at] != 0; Need(++at, 1)) text += static_cast<char>(bytes_[at]);
    return text;
  }
  // A zero-terminated UTF-16 text of at most `maxChars` characters.
  std::string Utf16(size_t at, size_t maxChars) const {
    std::u16string text;
    for (size_t i = 0; i < maxChars; ++i) {
      const char16_t c = U16(at + 2 * i);
      if (c == 0) break;
      text += c;
    }
    return Utf8FromUtf16(text);
  }

  void Need(size_t at, size_t count) const {
    // Checks at against the size first, so the subtraction cannot wrap and neither can at + count.
    if (at > bytes_.size() || count > bytes_.size() - at) throw PeError("truncated PE file");
  }

 private:
  const std::vector<uint8_t>& bytes_;
};

struct Section {
  uint32_t virtualAddress, virtualSize, rawOffset, rawSize;
};

class Layout {
 public:
  Layout(const Image& image, std::vector<Section> sections)
      : image_(image), sections_(std::move(sections)) {}
  // The span is the larger of virtual and raw size. The result may lie past the file end, which
  // later reads catch. Example: a section at 0x1000 with raw offset 0x400 maps rva 0x1234 to
  // 0x634.
  size_t Offset(uint32_t rva) const {
    for (const Section& s : sections_) {
      const uint32_t span = s.virtualSize > s.rawSize ? s.virtualSize : s.rawSize;
      if (rva >= s.virtualAddress && rva - s.virtualAddress < span)
        return s.rawOffset + (rva - s.virtualAddress);
    }
    throw PeError("address outside every section");
  }
  const Image& image() const { return image_; }

 private:
  const Image& image_;
  std::vector<Section> sections_;
};

void ReadExports(const Layout& layout, uint32_t rva, PeFile& file) {
  const Image& image = layout.image();
  const size_t dir = layout.Offset(rva);
  // At +20 is the count of address-table entries, at +24 the count of names, and at +32 the RVA of
  // the table of name RVAs.
  file.exportedFunctions = image.U32(dir + 20);
  const uint32_t names = image.U32(dir + 24);
  const size_t nameTable = names > 0 ? layout.Offset(image.U32(dir + 32)) : 0;
  for (uint32_t i = 0; i < names; ++i)
    file.exportNames.push_back(image.Ascii(layout.Offset(image.U32(nameTable + 4 * i))));
}

void ReadImports(const Layout& layout, uint32_t rva, PeFile& file) {
  const Image& image = layout.image();
  // Import descriptors are 20 bytes. The list ends at one whose name, +0 and +16 fields are all
  // zero; without such an end, it runs until a read throws.
  for (size_t entry = layout.Offset(rva);; entry += 20) {
    const uint32_t name = image.U32(entry + 12);
    if (name == 0 && image.U32(entry) == 0 && image.U32(entry + 16) == 0) break;
    file.importedDlls.push_back(image.Ascii(layout.Offset(name)));
  }
}

// One node of the version information tree: length, value length, type, key, value, children,
// each part aligned on 4 bytes from the start of the resource.
void ReadVersionBlock(const Image& image, size_t base, size_t at, size_t end,
                      const std::string& parentKey, PeFile& file, int depth) {
  if (depth > 4) throw PeError("version resource nested too deep");
  const uint16_t length = image.U16(at);
  const uint16_t valueLength = image.U16(at + 2);
  const uint16_t type = image.U16(at + 4);
  // A block must hold its three 16-bit header fields and stay inside its parent, which bounds
  // every later read of it.
  if (length < 6 || at + length > end) throw PeError("bad version resource block");
  const std::string key = image.Utf16(at + 6, (length - 6) / 2);
  size_t value = at + 6 + 2 * (Utf16FromUtf8(key).size() + 1);
  // Rounds up relative to base: with base 100 and value 107, (7 + 3) & ~3 = 8 gives 108.
  value = base + ((value - base + 3) & ~size_t{3});
  // Type 1 marks text, whose length counts 16-bit characters.
  const size_t valueBytes = type == 1 ? 2u * valueLength : valueLength;
  if (depth == 0) {
    if (key != "VS_VERSION_INFO" || valueBytes < 52 || image.U32(value) != 0xFEEF04BD)
      throw PeError("bad version resource header");
    const uint32_t ms = image.U32(value + 8), ls = image.U32(value + 12);
    file.fixedFileVersion = std::to_string(ms >> 16) + "." + std::to_string(ms & 0xFFFF) + "." +
                            std::to_string(ls >> 16) + "." + std::to_string(ls & 0xFFFF);
  } else if (depth == 3 && parentKey.size() == 8) {
    file.versionStrings[key] = valueLength > 0 ? image.Utf16(value, valueLength) : "";
  }
  size_t child = value + valueBytes;
  for (;;) {
    child = base + ((child - base + 3) & ~size_t{3});
    // Children must fit inside this block. A zero length ends the list, since child would never
    // advance.
    if (child + 6 > at + length) break;
    const uint16_t childLength = image.U16(child);
    if (childLength == 0) break;
    ReadVersionBlock(image, base, child, at + length, key, file, depth + 1);
    child += childLength;
  }
}

// Resource tree: type 16 (version), then its first name and first language.
void ReadVersion(const Layout& layout, uint32_t rva, PeFile& file) {
  const Image& image = layout.image();
  const size_t root = layout.Offset(rva);
  // Entries are 8 bytes from +16, named ones first. The scan returns the offset word of the first
  // entry with the wanted id, or of the very first entry when any is set.
  const auto find = [&](size_t dir, uint32_t wanted, bool any) -> uint32_t {
    const uint16_t named = image.U16(dir + 12), ids = image.U16(dir + 14);
    for (uint32_t i = 0; i < static_cast<uint32_t>(named) + ids; ++i) {
      const size_t entry = dir + 16 + 8 * i;
      if (any || image.U32(entry) == wanted) return image.U32(entry + 4);
    }
    throw PeError("no version resource");
  };
  const uint32_t type = find(root, 16, false);
  // A set high bit marks a root-relative subdirectory offset.
  if ((type & 0x80000000u) == 0) throw PeError("bad resource directory");
  const uint32_t name = find(root + (type & 0x7FFFFFFFu), 0, true);
  if ((name & 0x80000000u) == 0) throw PeError("bad resource directory");
  const uint32_t language = find(root + (name & 0x7FFFFFFFu), 0, true);
  // The data entry holds an RVA and a size, and the whole range is checked before parsing.
  const size_t data = root + language;
  const size_t start = layout.Offset(image.U32(data));
  const uint32_t size = image.U32(data + 4);
  image.Need(start, size);
  ReadVersionBlock(image, start, start, start + size, "", file, 0);
}

}  // namespace

PeFile ParsePe(const std::vector<uint8_t>& bytes) {
  const Image image(bytes);
  if (image.U16(0) != 0x5A4D) throw PeError("not an MZ executable");
  const size_t pe = image.U32(0x3C);
  if (image.U32(pe) != 0x00004550) throw PeError("no PE signature");
  PeFile file;
  file.machine = image.U16(pe + 4);
  const uint16_t sectionCount = image.U16(pe + 6);
  const uint16_t optionalSize = image.U16(pe + 20);
  const size_t optional = pe + 24;
  const uint16_t magic = image.U16(optional);
  if (magic != 0x10B && magic != 0x20B) throw PeError("unknown optional header");
  // The data directories sit 96 bytes into a 0x10B header and 112 bytes into a 0x20B one, with
  // their count in the word just before.
  const size_t directories = optional + (magic == 0x10B ? 96 : 112);
  const uint32_t directoryCount = image.U32(directories - 4);

  std::vector<Section> sections;
  // Section headers follow the optional header at 40 bytes each: virtual size +8, address +12, raw
  // size +16, raw offset +20.
  const size_t table = optional + optionalSize;
  for (uint16_t i = 0; i < sectionCount; ++i) {
    const size_t s = table + 40u * i;
    sections.push_back({image.U32(s + 12), image.U32(s + 8), image.U32(s + 20), image.U32(s + 16)});
  }
  const Layout layout(image, std::move(sections));
  const auto directory = [&](uint32_t index) -> uint32_t {
    // Indexes past the declared count read as zero, so absent directories are skipped.
    return index < directoryCount ? image.U32(directories + 8 * index) : 0;
  };
  if (directory(0) != 0) ReadExports(layout, directory(0), file);
  if (directory(1) != 0) ReadImports(layout, directory(1), file);
  if (directory(2) != 0) ReadVersion(layout, directory(2), file);
  return file;
}

PeFile ReadPeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw PeError("cannot open " + path);
  // The extra parentheses keep this from parsing as a function declaration.
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
  return ParsePe(bytes);
}

}  // namespace zelt::pe
