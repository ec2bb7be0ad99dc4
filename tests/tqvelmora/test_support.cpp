#include "test_support.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <stdexcept>

namespace tqvtest {

namespace {
int nibble(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    throw std::invalid_argument(std::string("not a hex digit: ") + c);
}
} // namespace

Bytes from_hex(std::string_view hex) {
    if (hex.size() % 2 != 0) throw std::invalid_argument("odd hex length");
    Bytes out(hex.size() / 2);
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<std::uint8_t>(nibble(hex[2 * i]) * 16 + nibble(hex[2 * i + 1]));
    return out;
}

std::string to_hex(const Bytes& bytes) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string s;
    for (auto b : bytes) {
        s += digits[b >> 4];
        s += digits[b & 15];
    }
    return s;
}

std::string to_lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](char c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; });
    return s;
}

std::filesystem::path data_dir() { return TQV_TEST_DATA_DIR; }

std::vector<TdesVector> read_rsp(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("cannot open " + file.string());
    std::vector<TdesVector> out;
    std::map<std::string, std::string> fields;
    bool encrypt = true;
    const auto flush = [&] {
        if (fields.empty()) return;
        TdesVector v;
        v.where = file.filename().string() + (encrypt ? " ENCRYPT" : " DECRYPT") + " COUNT " + fields["COUNT"];
        v.encrypt = encrypt;
        if (fields.count("KEYs")) {
            const Bytes k = from_hex(fields["KEYs"]);
            for (int i = 0; i < 3; ++i) v.key.insert(v.key.end(), k.begin(), k.end());
        } else {
            for (const char* name : {"KEY1", "KEY2", "KEY3"}) {
                const Bytes k = from_hex(fields.at(name));
                v.key.insert(v.key.end(), k.begin(), k.end());
            }
        }
        if (fields.count("IV")) v.iv = from_hex(fields["IV"]);
        v.plaintext = from_hex(fields.at("PLAINTEXT"));
        v.ciphertext = from_hex(fields.at("CIPHERTEXT"));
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
            flush();
            encrypt = line == "[ENCRYPT]";
            continue;
        }
        const auto eq = line.find(" = ");
        if (eq == std::string::npos) throw std::runtime_error("unexpected line in " + file.string() + ": " + line);
        const std::string name = line.substr(0, eq);
        if (name == "COUNT") flush();
        fields[name] = line.substr(eq + 3);
    }
    flush();
    return out;
}

Guarded::Guarded(std::size_t size, char fill, bool terminated) : size_(size), buf_(size + kGuard, kSentinel) {
    std::fill(buf_.begin(), buf_.begin() + static_cast<std::ptrdiff_t>(size), fill);
    if (terminated) buf_[size] = '\0';
    original_ = buf_;
}

bool Guarded::guard_intact() const {
    return std::equal(buf_.begin() + static_cast<std::ptrdiff_t>(size_), buf_.end(),
                      original_.begin() + static_cast<std::ptrdiff_t>(size_));
}

} // namespace tqvtest
