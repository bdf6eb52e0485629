// picture-copies: smaller copies of PNG pictures for the browser build's package. Each picture is scaled
// by one factor (filtered in linear light, as the eye sees it) and written as the PNG of the fewest
// channels that keep it (RGB when it is opaque), rows filtered and compressed with zlib's best effort.
// tools/web.sh builds it for the host; the page packages the level cards' copies while the desktop keeps
// the full-size pictures.
//
//   picture-copies --scale 0.667 --out DIR FILE.png...
//
// Every copy is read back and compared with the pixels meant, so a fault in the writer fails the build
// instead of reaching a player's screen.

// A program of one file: the stb implementations are compiled here, the reader for PNG alone.
#define STBI_ONLY_PNG
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>
#define STB_IMAGE_RESIZE_IMPLEMENTATION
#include <stb/stb_image_resize.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Checked before a file is read. It also keeps the byte count, at most 33554432, well inside the
// int that Load hands to stb as a length.
constexpr uintmax_t k_maxFileBytes = 32u << 20;
// At this limit an RGBA picture takes 8192 * 8192 * 4 = 268435456 bytes, so pixel and row sizes
// still fit the 32-bit counts used by zlib and by the PNG chunks.
constexpr int k_maxSide = 8192;

// The pixels are packed without padding, width * height * channels bytes in all; the row
// arithmetic in FilteredRows and the comparison in SameWhenRead depend on it. Load gives 4
// channels, and only Scaled goes down to 3.
struct Picture {
    int width = 0, height = 0, channels = 0;  // channels: 3 (RGB) or 4 (RGBA)
    std::vector<uint8_t> pixels;              // rows from the top
};

bool ReadBounded(const fs::path& file, std::string& bytes, std::string& error) {
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) {
        error = "not a regular file";
        return false;
    }
    const uintmax_t size = fs::file_size(file, ec);
    // The error code is tested first because a failed file_size returns the largest uintmax_t,
    // which would otherwise be reported as the file's size. An empty file is refused here too.
    if (ec || size == 0 || size > k_maxFileBytes) {
        error = ec ? ec.message() : "size " + std::to_string(size) + " bytes is outside 1.." + std::to_string(k_maxFileBytes);
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (!in && !in.eof()) {
        error = "cannot read it";
        return false;
    }
    return true;
}

bool Load(const fs::path& file, Picture& p, std::string& error) {
    std::string bytes;
    if (!ReadBounded(file, bytes, error)) return false;
    const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
    const int length = static_cast<int>(bytes.size());
    int w = 0, h = 0, n = 0;
    // Only the header is parsed here, so a picture with excessive sides is turned away before the
    // decoder allocates memory for its pixels.
    if (!stbi_info_from_memory(data, length, &w, &h, &n) || w < 1 || h < 1 || w > k_maxSide || h > k_maxSide) {
        error = "not a picture of at most " + std::to_string(k_maxSide) + " pixels a side";
        return false;
    }
    // The final 4 asks for RGBA whatever the file holds, while n still receives the file's own
    // channel count, which is not used afterwards.
    stbi_uc* rgba = stbi_load_from_memory(data, length, &w, &h, &n, 4);
    if (!rgba) {
        error = std::string("not a readable picture (") + stbi_failure_reason() + ")";
        return false;
    }
    p.width = w;
    p.height = h;
    p.channels = 4;
    p.pixels.assign(rgba, rgba + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    stbi_image_free(rgba);
    return true;
}

// Sides round to the nearest pixel but never below 1: at 0.667 a 1000 by 3 picture becomes 667 by
// 2, and at 0.25 a single pixel stays one pixel.
Picture Scaled(const Picture& in, double scale) {
    Picture out;
    out.width = std::max(1, static_cast<int>(std::lround(in.width * scale)));
    out.height = std::max(1, static_cast<int>(std::lround(in.height * scale)));
    out.channels = 4;
    out.pixels.resize(static_cast<size_t>(out.width) * static_cast<size_t>(out.height) * 4);
    // The zero strides mean packed rows. The 4, 3 and 0 are the channel count, the index of alpha
    // and no flags, so colours are weighted by alpha while filtering and transparent pixels don't
    // bleed into their neighbours.
    stbir_resize_uint8_srgb(in.pixels.data(), in.width, in.height, 0, out.pixels.data(), out.width, out.height, 0, 4, 3, 0);
    bool opaque = true;
    for (size_t i = 3; i < out.pixels.size() && opaque; i += 4) opaque = out.pixels[i] == 255;
    if (opaque) {
        size_t o = 0;
        // Drops alpha in place. The write position never passes the read position: the third pixel
        // is read from bytes 8 to 10 and written to 6 to 8, in rising order, so nothing is
        // overwritten before it is read.
        for (size_t i = 0; i < out.pixels.size(); i += 4)
            for (size_t c = 0; c < 3; ++c) out.pixels[o++] = out.pixels[i + c];
        out.pixels.resize(o);
        out.channels = 3;
    }
    return out;
}

// Picks whichever of left (a), above (b) and upper left (c) lies closest to a + b - c. With 10, 20
// and 12 the estimate is 18, the distances are 8, 2 and 6, and b wins. Ties must go to a, then b,
// then c, because a PNG decoder repeats the same choice.
int Paeth(int a, int b, int c) {
    const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return a;
    return pb <= pc ? b : c;
}

// Each row with the filter whose bytes, read as signed, sum smallest: the usual guess at what deflate
// packs best.
std::vector<uint8_t> FilteredRows(const Picture& p) {
    const size_t stride = static_cast<size_t>(p.width) * static_cast<size_t>(p.channels);
    const size_t bpp = static_cast<size_t>(p.channels);
    std::vector<uint8_t> out;
    out.reserve((stride + 1) * static_cast<size_t>(p.height));
    std::vector<uint8_t> candidate(stride), best(stride);
    for (size_t y = 0; y < static_cast<size_t>(p.height); ++y) {
        const uint8_t* row = p.pixels.data() + y * stride;
        const uint8_t* up = y ? row - stride : nullptr;
        uint64_t bestCost = UINT64_MAX;
        uint8_t bestFilter = 0;
        // The values of f are PNG's own filter numbers (none, left, above, average, Paeth), since
        // the winner is stored as the byte in front of the row.
        for (uint8_t f = 0; f < 5; ++f) {
            uint64_t cost = 0;
            for (size_t x = 0; x < stride; ++x) {
                // The left neighbour is the same channel one pixel back, hence bpp bytes.
                // Neighbours outside the picture count as 0, as the decoder assumes.
                const int a = x >= bpp ? row[x - bpp] : 0, b = up ? up[x] : 0, c = (up && x >= bpp) ? up[x - bpp] : 0;
                const int predicted = f == 0 ? 0 : f == 1 ? a : f == 2 ? b : f == 3 ? (a + b) / 2 : Paeth(a, b, c);
                // The difference wraps modulo 256, which the decoder undoes by adding modulo 256.
                // For 5 predicted as 10 the byte is 251, read as -5, and costs 5.
                candidate[x] = static_cast<uint8_t>(row[x] - predicted);
                cost += static_cast<uint64_t>(std::abs(static_cast<int8_t>(candidate[x])));
            }
            // The strict comparison leaves a tie with the lower filter number, and filter 0 beats
            // the initial maximum, so best is filled for every row.
            if (cost < bestCost) {
                bestCost = cost;
                bestFilter = f;
                // Swapping avoids a copy; the old contents left in candidate are overwritten in
                // full by the next filter.
                best.swap(candidate);
            }
        }
        out.push_back(bestFilter);
        out.insert(out.end(), best.begin(), best.end());
    }
    return out;
}

// PNG stores integers with the highest byte first: 667 becomes 00 00 02 9b.
void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

void PutChunk(std::vector<uint8_t>& out, const char type[4], const std::vector<uint8_t>& data) {
    PutU32(out, static_cast<uint32_t>(data.size()));
    // Taken after the length is written, because the checksum covers the type and the data but not
    // the length.
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    PutU32(out, static_cast<uint32_t>(crc32(0, out.data() + start, static_cast<uInt>(out.size() - start))));
}

bool Encode(const Picture& p, std::vector<uint8_t>& png, std::string& error) {
    const std::vector<uint8_t> rows = FilteredRows(p);
    // The worst-case size, so compress2 cannot run out of room. The variable goes in as the
    // capacity and comes back as the bytes used, hence the resize below.
    uLongf packedSize = compressBound(static_cast<uLong>(rows.size()));
    std::vector<uint8_t> packed(packedSize);
    if (compress2(packed.data(), &packedSize, rows.data(), static_cast<uLong>(rows.size()), Z_BEST_COMPRESSION) != Z_OK) {
        error = "zlib cannot compress the pixels";
        return false;
    }
    packed.resize(packedSize);
    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    png.assign(signature, signature + 8);
    std::vector<uint8_t> header;
    PutU32(header, static_cast<uint32_t>(p.width));
    PutU32(header, static_cast<uint32_t>(p.height));
    header.push_back(8);                                 // bits a channel
    header.push_back(p.channels == 4 ? 6 : 2);           // RGBA or RGB
    header.insert(header.end(), {0, 0, 0});              // deflate, adaptive filters, not interlaced
    PutChunk(png, "IHDR", header);
    PutChunk(png, "IDAT", packed);
    PutChunk(png, "IEND", {});
    return true;
}

bool SameWhenRead(const std::vector<uint8_t>& png, const Picture& p) {
    int w = 0, h = 0, n = 0;
    stbi_uc* back = stbi_load_from_memory(png.data(), static_cast<int>(png.size()), &w, &h, &n, p.channels);
    if (!back) return false;
    // The sizes and channels are compared before memcmp, which keeps it from reading past the
    // decoded buffer. Here n is the count stored in the file, so an opaque copy must really have
    // been written as RGB.
    const bool same = w == p.width && h == p.height && n == p.channels &&
                      std::memcmp(back, p.pixels.data(), p.pixels.size()) == 0;
    stbi_image_free(back);
    return same;
}

// Writes beside the target and then renames, so that a failed write leaves an earlier copy under
// the final name untouched.
bool WriteReplacing(const fs::path& file, const std::vector<uint8_t>& bytes, std::string& error) {
    const fs::path part = file.string() + ".part";
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // Flushing brings out write errors that buffering would hide until the stream closes, when
        // nobody could report them. The enclosing block closes the file before the rename.
        if (!out.flush()) {
            error = "cannot write " + part.string();
            return false;
        }
    }
    std::error_code ec;
    fs::rename(part, file, ec);
    if (ec) {
        error = "cannot rename " + part.string() + ": " + ec.message();
        fs::remove(part, ec);
        return false;
    }
    return true;
}

int Usage() {
    std::cerr << "usage: picture-copies --scale FACTOR --out DIR FILE.png...  (0 < FACTOR <= 1)\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    double scale = 0;
    fs::path outDir;
    std::vector<fs::path> files;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if ((arg == "--scale" || arg == "--out") && i + 1 >= argc) return Usage();
        if (arg == "--scale") {
            char* end = nullptr;
            errno = 0;
            scale = std::strtod(argv[++i], &end);
            // Refuses overflow, trailing text such as 0.5x, and, through the negated range test,
            // NaN.
            if (errno || *end || !(scale > 0 && scale <= 1)) return Usage();
        } else if (arg == "--out") {
            outDir = argv[++i];
        } else if (arg.rfind("--", 0) == 0) {
            return Usage();
        } else {
            files.emplace_back(arg);
        }
    }
    // An accepted factor is above 0, so 0 here means that --scale was not given.
    if (scale == 0 || outDir.empty() || files.empty()) return Usage();
    std::error_code ec;
    fs::create_directories(outDir, ec);
    if (!fs::is_directory(outDir, ec)) {
        std::cerr << "picture-copies: cannot make the folder " << outDir.string() << "\n";
        return 1;
    }
    // Copies are named after their pictures: two of one name would overwrite each other.
    std::set<fs::path> names;
    // The whole list is checked before the first picture is converted, so a bad name leaves no
    // copies behind. The extension test is case-sensitive: A.PNG is refused.
    for (const fs::path& f : files)
        if (f.extension() != ".png" || !names.insert(f.filename()).second) {
            std::cerr << "picture-copies: " << f.string() << ": " << (f.extension() != ".png" ? "not a .png" : "a second picture of that name")
                      << "\n";
            return 1;
        }
    // The first failure ends the run with status 1; copies finished before it stay in the folder.
    for (const fs::path& f : files) {
        std::string error;
        Picture picture;
        std::vector<uint8_t> png;
        if (!Load(f, picture, error)) {
            std::cerr << "picture-copies: " << f.string() << ": " << error << "\n";
            return 1;
        }
        const Picture copy = Scaled(picture, scale);
        if (!Encode(copy, png, error)) {
            std::cerr << "picture-copies: " << f.string() << ": " << error << "\n";
            return 1;
        }
        if (!SameWhenRead(png, copy)) {
            std::cerr << "picture-copies: " << f.string() << ": the copy does not read back as written\n";
            return 1;
        }
        if (!WriteReplacing(outDir / f.filename(), png, error)) {
            std::cerr << "picture-copies: " << error << "\n";
            return 1;
        }
    }
    return 0;
}
