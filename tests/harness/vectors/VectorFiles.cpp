/*
 * Turns two line-based text formats into lists of test cases. Both readers gather the fields of
 * one entry in a map, and a local flush makes a case of the map and clears it, doing nothing while
 * the map is empty. A flush runs at each entry boundary and once more after the last line, since
 * no boundary need follow the last entry.
 */
#include "VectorFiles.h"

#include "ReferenceHex.h"
#include "tqVelmora.h"

#include <fstream>
#include <map>
#include <stdexcept>

namespace kestrune::vectors {

namespace {

std::ifstream Open(const std::filesystem::path& file) {
    // Binary mode leaves a '\r' in place on each platform, so both readers remove it themselves.
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("cannot open " + file.string());
    return in;
}

std::string Trimmed(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r"), e = s.find_last_not_of(" \t\r");
    // A blank string has no first position, and substr would throw on npos.
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

} // namespace

std::vector<TdesVector> ReadRsp(const std::filesystem::path& file) {
    std::ifstream in = Open(file);
    std::vector<TdesVector> out;
    std::map<std::string, std::string> fields;
    bool encrypt = true;
    const auto flush = [&] {
        if (fields.empty()) return;
        TdesVector v;
        // COUNT may be missing and then reads as empty, while the fields fetched with at() throw
        // when absent.
        v.where = file.filename().string() + (encrypt ? " ENCRYPT" : " DECRYPT") + " COUNT " + fields["COUNT"];
        v.encrypt = encrypt;
        if (fields.count("KEYs")) {
            const Bytes k = reference::HexBytes(fields["KEYs"]);
            // KEYs is one value for all three keys, so its 8 bytes are repeated to make 24.
            for (int i = 0; i < 3; ++i) v.key.insert(v.key.end(), k.begin(), k.end());
        } else {
            for (const char* name : {"KEY1", "KEY2", "KEY3"}) {
                const Bytes k = reference::HexBytes(fields.at(name));
                v.key.insert(v.key.end(), k.begin(), k.end());
            }
        }
        if (fields.count("IV")) v.iv = reference::HexBytes(fields["IV"]);
        v.plaintext = reference::HexBytes(fields.at("PLAINTEXT"));
        v.ciphertext = reference::HexBytes(fields.at("CIPHERTEXT"));
        // Also catches a key part of the wrong size: a 7-byte KEYs would give 21 bytes here.
        if (v.key.size() != 24 || v.plaintext.size() != v.ciphertext.size())
            throw std::runtime_error("malformed entry " + v.where);
        out.push_back(std::move(v));
        fields.clear();
    };
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        if (line == "[ENCRYPT]" || line == "[DECRYPT]") {
            // Must come before the direction changes, because flush labels the pending entry with
            // the old one.
            flush();
            encrypt = line == "[ENCRYPT]";
            continue;
        }
        const auto eq = line.find(" = ");
        if (eq == std::string::npos) throw std::runtime_error("unexpected line in " + file.string() + ": " + line);
        const std::string name = line.substr(0, eq);
        // COUNT opens an entry, so the previous one is stored before this field goes into the map.
        if (name == "COUNT") flush();
        // Skips the three characters of " = ": in "COUNT = 0" the separator is at 5 and the value
        // starts at 8.
        fields[name] = line.substr(eq + 3);
    }
    flush();
    return out;
}

std::vector<PadCase> ReadPadVec(const std::filesystem::path& file) {
    std::ifstream in = Open(file);
    const std::string name = file.filename().string();
    std::vector<PadCase> cases;
    std::map<std::string, std::string> fields;
    bool valid = true;
    int lineNo = 0, entryLine = 0;
    const auto flush = [&] {
        if (fields.empty()) return;
        PadCase c{name + " line " + std::to_string(entryLine), valid, std::stoi(fields.at("BlockLength")),
                  reference::HexBytes(fields.at("In")),        {},    0};
        if (valid) {
            c.out = reference::HexBytes(fields.at("Out"));
        } else {
            const std::string e = fields.at("Error");
            // 1 only marks a name that is not known here, and the next line throws on it.
            c.error = e == "BAD_PADDING" ? TQV_E_BAD_PADDING : e == "PARTIAL_BLOCK" ? TQV_E_PARTIAL_BLOCK : 1;
            if (c.error == 1) throw std::runtime_error("unknown error " + e);
        }
        cases.push_back(std::move(c));
        fields.clear();
    };
    std::string line;
    while (std::getline(in, line)) {
        ++lineNo;
        line = Trimmed(line);
        if (line.empty()) {
            // A blank line ends an entry here, whereas ReadRsp skips blank lines.
            flush();
            continue;
        }
        if (line[0] == '#') continue;
        if (line == "[Valid]" || line == "[Invalid]") {
            // The pending entry still belongs to the old section, so it is stored before the flag
            // changes.
            flush();
            valid = line == "[Valid]";
            continue;
        }
        const auto eq = line.find('=');
        if (eq == std::string::npos) throw std::runtime_error("bad line " + std::to_string(lineNo));
        // Set at the first field only, so that messages point to the start of the entry.
        if (fields.empty()) entryLine = lineNo;
        fields[Trimmed(line.substr(0, eq))] = Trimmed(line.substr(eq + 1));
    }
    flush();
    return cases;
}

} // namespace kestrune::vectors
