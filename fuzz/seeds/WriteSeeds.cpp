// Writes the seed corpora of the fuzz targets: every NIST CAVP Triple-DES
// vector found in the given folder (for both TDEA targets, encrypting and
// decrypting, CBC and ECB) and a table of padding and hex cases (for the
// others), each as the input that makes the harness draw that call.
//
// usage: fuzz_write_seeds <folder of .rsp files> <output folder>

#include "HexCalls.h"
#include "PaddingCalls.h"
#include "ReferencePadding.h"
#include "ScriptedChoices.h"
#include "TdeaCalls.h"
#include "VectorFiles.h"
#include "WrapperCalls.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

namespace fs = std::filesystem;
using kestrune::harness::ScriptedChoices;

namespace {

// One target's corpus folder; its files are numbered in the order of the Write calls, from
// seed-00000.
class SeedFolder {
public:
    SeedFolder(const fs::path& root, const std::string& target) : path_(root / target) {
        fs::create_directories(path_);
    }

    // Runs `draw` against the script and writes what it read.
    template <class Draw>
    void Write(ScriptedChoices script, Draw draw) {
        // The draw runs only for its side effect: each question it asks adds bytes to the script's
        // encoding. The script is a copy, so callers can pass the same one to several targets and
        // each file still starts from an empty encoding.
        draw(script);
        char name[32];
        std::snprintf(name, sizeof name, "seed-%05d", count_++);
        // Binary mode keeps a 0x0A byte from becoming two bytes on Windows, which would shift
        // every later answer.
        std::ofstream out(path_ / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(script.encoding().data()),
                  static_cast<std::streamsize>(script.encoding().size()));
    }

    int count() const { return count_; }

private:
    fs::path path_;
    int count_ = 0;
};

// Returns the number of vectors written, 0 if the folder holds none.
int WriteTdeaSeeds(const fs::path& vectors, const fs::path& out) {
    // Both folders are created before the vectors are looked for, so they exist even when 0 is
    // returned.
    SeedFolder bytes(out, "fuzz_tdea_bytes_mode"), hex(out, "fuzz_tdea_hex_mode");
    if (!fs::is_directory(vectors)) return 0;
    for (const auto& entry : fs::recursive_directory_iterator(vectors)) {
        if (entry.path().extension() != ".rsp") continue;
        // True for names that start with "TCBC"; every other .rsp file is scripted as mode 1.
        const bool cbc = entry.path().filename().string().rfind("TCBC", 0) == 0;
        for (const kestrune::vectors::TdesVector& v : kestrune::vectors::ReadRsp(entry.path())) {
            ScriptedChoices script;
            script.picks["mode"] = cbc ? 0 : 1;
            script.picks["direction"] = v.encrypt ? 0 : 1;
            script.bytes["key"] = v.key;
            script.bytes["iv"] = v.iv;
            // The data is the input of the direction: the plaintext to encrypt, the ciphertext to
            // decrypt.
            script.bytes["data"] = v.encrypt ? v.plaintext : v.ciphertext;
            bytes.Write(script, kestrune::harness::DrawTdeaBytes);
            hex.Write(script, kestrune::harness::DrawTdeaHex);
        }
    }
    // Each vector goes once to both folders, so either count is the number of vectors.
    return bytes.count();
}

// Block lengths and data lengths around the edges of padding, valid and
// spoilt in each way the harness knows.
void WritePaddingSeeds(const fs::path& out) {
    SeedFolder padBytes(out, "fuzz_pad_bytes_block"), unpadBytes(out, "fuzz_pad_unpad_bytes"),
        padHex(out, "fuzz_pad_hex_block"), unpadHex(out, "fuzz_pad_unpad_hex"), wrappers(out, "fuzz_bas_velmora");
    for (int block : {1, 2, 8, 16, 255}) {
        for (int length : {0, 1, 7, 8, 9, 15, 16, 17, 254, 255, 256}) {
            for (std::uint32_t padding : {0u, 3u, 4u, 5u, 7u}) {
                ScriptedChoices script;
                script.picks["block length"] = 2;
                // The answer counts from zero: block length 8 is scripted as 7, 255 as 254.
                script.picks["valid block length"] = static_cast<std::uint32_t>(block - 1);
                script.picks["padding"] = padding;
                std::vector<std::uint8_t> data(static_cast<std::size_t>(length));
                // The cast wraps modulo 256: bytes 0, 1 and 7 are 11, 48 and 14 (from 270). As 37
                // is odd, no value repeats within 256 bytes.
                for (int i = 0; i < length; ++i)
                    data[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i * 37 + 11);
                script.bytes["data"] = data;
                unpadBytes.Write(script, kestrune::harness::DrawUnpadBytes);
                unpadHex.Write(script, kestrune::harness::DrawUnpadHex);
                // Once per block and length, which gives each pad target 5 x 11 = 55 seeds against
                // 275 for each unpad target.
                if (padding == 0) {
                    padBytes.Write(script, kestrune::harness::DrawPadBytesBlock);
                    padHex.Write(script, kestrune::harness::DrawPadHexBlock);
                }
                // Eight of the lengths are below 40, so the wrappers get 5 x 8 x 7 = 280 seeds.
                if (padding == 0 && length < 40) {
                    for (std::uint32_t op = 0; op < 7; ++op) {
                        script.picks["wrapper"] = op;
                        script.bytes["bytes"] = data;
                        script.bytes["text"] = std::vector<std::uint8_t>(data.begin(), data.end());
                        wrappers.Write(script, kestrune::harness::DrawWrapperCall);
                    }
                }
            }
        }
    }
}

void WriteHexSeeds(const fs::path& out) {
    SeedFolder toHex(out, "fuzz_cnv_hex_str_from_bytes"), fromHex(out, "fuzz_cnv_bytes_from_hex_str");
    for (int length : {0, 1, 2, 8, 24, 100}) {
        for (std::uint32_t style = 0; style < 8; ++style) {
            ScriptedChoices script;
            std::vector<std::uint8_t> data(static_cast<std::size_t>(length));
            // Counts down from 255 and wraps below zero: byte 13 is 8, byte 14 is 245 (from -11).
            for (int i = 0; i < length; ++i)
                data[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(255 - i * 19);
            // The same data stands under both names; a name that a draw never asks for adds
            // nothing to its seed.
            script.bytes["input"] = data;
            script.bytes["bytes"] = data;
            script.picks["hex"] = style;
            // One seed per length here, against eight, one for each style, for the opposite
            // conversion.
            if (style == 0) toHex.Write(script, kestrune::harness::DrawHexStrFromBytes);
            fromHex.Write(script, kestrune::harness::DrawBytesFromHexStr);
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: " << argv[0] << " <folder of .rsp files> <output folder>\n";
        return 2;
    }
    const fs::path out = argv[2];
    // Deletes the output folder with all it holds, so no seed of an earlier run stays behind. This
    // must come before the first SeedFolder, whose constructor creates its folder.
    fs::remove_all(out);
    // Runs first, so that a folder without vectors ends the program with 1 before the other seeds
    // are written.
    if (WriteTdeaSeeds(argv[1], out) == 0) {
        std::cerr << argv[0] << ": no Triple-DES vectors in " << argv[1] << "\n";
        return 1;
    }
    WritePaddingSeeds(out);
    WriteHexSeeds(out);
    return 0;
}
