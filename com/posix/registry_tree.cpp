// The registry's keys and values in memory, and their text form.
#include <sstream>

#include "registry_file.h"

namespace tavrel::com {
namespace {

constexpr const char* kHeader = "TAVREL-REGISTRY 1";
constexpr const char* kRoot = "HKEY_CLASSES_ROOT";

// Folds ASCII letters only, whatever the locale; the bytes of a multi-byte character pass through
// unchanged.
char Folded(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// A path without a separator has an empty parent, which is what ends the upward walk in AddKey.
std::string Parent(const std::string& path) {
    const auto cut = path.rfind('\\');
    return cut == std::string::npos ? std::string() : path.substr(0, cut);
}

// True only for keys strictly below `key`, not for `key` itself. Requiring a separator right after
// the prefix keeps "CLSIDX" from counting as below "CLSID".
bool StartsWithKey(const std::string& path, const std::string& key) {
    if (path.size() <= key.size() || path[key.size()] != '\\') {
        return false;
    }
    // Two names are equal when neither sorts before the other, so this test ignores case exactly
    // as the map does.
    return !RegistryNameLess{}(path.substr(0, key.size()), key) &&
           !RegistryNameLess{}(key, path.substr(0, key.size()));
}

// Control characters become \xHH, a newline \x0A for instance, so that a value stays on one line;
// Parse splits the text at newlines before it unquotes anything.
std::string Quoted(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\\' || c == '"') {
            out += '\\';
            out += c;
        } else if (byte < 0x20 || byte == 0x7F) {
            static const char kDigits[] = "0123456789ABCDEF";
            out += "\\x";
            out += kDigits[byte >> 4];
            out += kDigits[byte & 0xF];
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// Gives -1 for anything but a hexadecimal digit, which Unquote uses to reject a malformed \x
// escape.
int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    c = Folded(c);
    return (c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1;
}

// Reads a quoted string starting at text[pos]; leaves pos after the closing quote.
bool Unquote(const std::string& text, std::size_t& pos, std::string& out) {
    if (pos >= text.size() || text[pos] != '"') {
        return false;
    }
    ++pos;
    out.clear();
    // On failure `out` may hold part of the string and `pos` may have moved, so a caller must use
    // neither.
    while (pos < text.size()) {
        const char c = text[pos++];
        if (c == '"') {
            return true;
        }
        if (c != '\\') {
            out += c;
            continue;
        }
        if (pos >= text.size()) {
            return false;
        }
        const char escaped = text[pos++];
        if (escaped == '\\' || escaped == '"') {
            out += escaped;
        } else if (escaped == 'x' && text.size() - pos >= 2 && HexValue(text[pos]) >= 0 &&
                   HexValue(text[pos + 1]) >= 0) {
            // For example, \x41 gives 4 * 16 + 1 = 65, the letter A.
            out += static_cast<char>(HexValue(text[pos]) * 16 + HexValue(text[pos + 1]));
            pos += 2;
        } else {
            return false;
        }
    }
    // The text ended before a closing quote.
    return false;
}

// Empty when the path names a key under the root within the registry's limits, else what is
// wrong with it.
std::string KeyPathProblem(const std::string& path) {
    if (!StartsWithKey(path + "\\", kRoot) && path != kRoot) {
        return "not a key under HKEY_CLASSES_ROOT: " + path;
    }
    std::size_t depth = 0;
    std::size_t start = 0;
    while (true) {
        const auto end = path.find('\\', start);
        const std::size_t length = (end == std::string::npos ? path.size() : end) - start;
        // An empty name comes from a doubled or a trailing separator, as in "HKEY_CLASSES_ROOT\".
        if (length == 0) {
            return "not a key under HKEY_CLASSES_ROOT: " + path;
        }
        if (length > kRegistryKeyNameMaxLength) {
            return "a key name longer than " + std::to_string(kRegistryKeyNameMaxLength) +
                   " characters";
        }
        for (std::size_t i = start; i < start + length; ++i) {
            // This also keeps out the byte '\1', which RegistryNameLess would treat as equal to a
            // separator.
            if (static_cast<unsigned char>(path[i]) < 0x20) {
                return "not a key under HKEY_CLASSES_ROOT: " + path;
            }
        }
        if (end == std::string::npos) {
            return {};
        }
        // Counts separators, so the root itself is not a level: 512 names below it pass and the
        // 513th is refused.
        if (++depth > kRegistryKeyMaxDepth) {
            return "a key nested deeper than " + std::to_string(kRegistryKeyMaxDepth) + " levels";
        }
        start = end + 1;
    }
}

// The bytes of the key's path and of each of its parents' paths.
std::size_t ImpliedKeyBytes(const std::string& path) {
    // "HKEY_CLASSES_ROOT\CLSID" counts 23 bytes for itself and 17 for its parent, 40 in all.
    std::size_t bytes = path.size();
    for (std::size_t at = path.find('\\'); at != std::string::npos; at = path.find('\\', at + 1)) {
        bytes += at;
    }
    return bytes;
}

}  // namespace

// The order on which DeleteTree and Subkeys rely. Sorted by its plain character code, "A-B" would
// fall between "A" and "A\B" and split the subtree of "A".
bool RegistryNameLess::operator()(const std::string& a, const std::string& b) const {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        // The separator sorts first, so that a key's subkeys follow it directly.
        const char ca = a[i] == '\\' ? '\1' : Folded(a[i]);
        const char cb = b[i] == '\\' ? '\1' : Folded(b[i]);
        if (ca != cb) {
            return static_cast<unsigned char>(ca) < static_cast<unsigned char>(cb);
        }
    }
    return a.size() < b.size();
}

bool RegistryTree::HasKey(const std::string& path) const {
    return m_keys.count(path) != 0;
}

void RegistryTree::CreateKey(const std::string& path) {
    AddKey(path);
}

// Returns 0 when the key already exists; its first spelling is then kept, even if `path` differs
// in case.
std::size_t RegistryTree::AddKey(const std::string& path) {
    // Every key's parents exist, so the walk up stops at the first key that is already there.
    std::size_t added = 0;
    for (std::string key = path; !key.empty(); key = Parent(key)) {
        if (!m_keys.try_emplace(key).second) {
            break;
        }
        added += key.size();
    }
    return added;
}

void RegistryTree::SetValue(const std::string& path, const std::string& name,
                            const std::string& value) {
    CreateKey(path);
    m_keys[path][name] = value;
}

std::optional<std::string> RegistryTree::GetValue(const std::string& path,
                                                  const std::string& name) const {
    const auto key = m_keys.find(path);
    if (key == m_keys.end()) {
        return std::nullopt;
    }
    const auto value = key->second.find(name);
    if (value == key->second.end()) {
        return std::nullopt;
    }
    // A value that is present but empty is returned as an empty string, distinct from the nullopt
    // of a missing one.
    return value->second;
}

void RegistryTree::DeleteValue(const std::string& path, const std::string& name) {
    const auto key = m_keys.find(path);
    if (key != m_keys.end()) {
        key->second.erase(name);
    }
}

void RegistryTree::DeleteTree(const std::string& path) {
    auto key = m_keys.find(path);
    if (key == m_keys.end()) {
        return;
    }
    key = m_keys.erase(key);
    // The subtree directly follows its key in the map, so the first key outside it ends the
    // deletion.
    while (key != m_keys.end() && StartsWithKey(key->first, path)) {
        key = m_keys.erase(key);
    }
}

std::vector<std::string> RegistryTree::Subkeys(const std::string& path) const {
    std::vector<std::string> names;
    auto key = m_keys.upper_bound(path);
    for (; key != m_keys.end() && StartsWithKey(key->first, path); ++key) {
        const std::string rest = key->first.substr(path.size() + 1);
        // Deeper descendants lie in the same range; a remaining separator tells them from direct
        // children.
        if (rest.find('\\') == std::string::npos) {
            names.push_back(rest);
        }
    }
    return names;
}

void RegistryTree::Overlay(const RegistryTree& other) {
    for (const auto& [path, values] : other.m_keys) {
        // Creates keys that have no values too, which the loop below would miss.
        CreateKey(path);
        for (const auto& [name, value] : values) {
            SetValue(path, name, value);
        }
    }
}

// Null means no such key, while a key without values gives an empty map. The pointer refers into
// the tree and dies with the key.
const RegistryTree::Values* RegistryTree::ValuesOf(const std::string& path) const {
    const auto key = m_keys.find(path);
    return key == m_keys.end() ? nullptr : &key->second;
}

std::string RegistryTree::Serialize() const {
    std::string text = std::string(kHeader) + "\n";
    text += "; COM registration of Tavrel's runtime. Written by registration; edit with care.\n";
    // Map order makes equal trees give equal text, which UpdateRegistryFile uses to detect whether
    // a change did anything. Comments from a parsed file are not kept.
    for (const auto& [path, values] : m_keys) {
        text += "\n[" + path + "]\n";
        for (const auto& [name, value] : values) {
            text += (name.empty() ? std::string("@") : Quoted(name)) + "=" + Quoted(value) + "\n";
        }
    }
    return text;
}

// Replaces the whole tree, and leaves it empty on any failure rather than half filled.
std::string RegistryTree::Parse(const std::string& text) {
    m_keys.clear();
    std::istringstream lines(text);
    std::string line;
    std::size_t number = 0;
    // What the keys take, with the parents that a key line implies: each holds its whole path.
    std::size_t keyBytes = 0;
    const std::string* currentKey = nullptr;
    const auto fail = [&](const std::string& what) {
        m_keys.clear();
        return "line " + std::to_string(number) + ": " + what;
    };
    while (std::getline(lines, line)) {
        ++number;
        if (number == 1) {
            if (line != kHeader) {
                return fail(std::string("expected the header \"") + kHeader + "\"");
            }
            continue;
        }
        if (line.empty() || line[0] == ';') {
            continue;
        }
        if (line[0] == '[') {
            if (line.back() != ']') {
                return fail("a key line must end with ']'");
            }
            // A line that starts with '[' and ends with ']' has at least two characters, so the
            // length cannot wrap.
            const std::string path = line.substr(1, line.size() - 2);
            const std::string problem = KeyPathProblem(path);
            if (!problem.empty()) {
                return fail(problem);
            }
            // Checked before the keys are made, from what they would take at most.
            if (ImpliedKeyBytes(path) > kRegistryFileMaxBytes - keyBytes) {
                return fail("the keys take more than " +
                            std::to_string(kRegistryFileMaxBytes >> 20) + " MiB");
            }
            // AddKey adds at most what was just checked, so keyBytes stays within the limit and
            // the subtraction above cannot wrap.
            keyBytes += AddKey(path);
            // Map nodes do not move on insertion, so this pointer survives the keys added later.
            currentKey = &m_keys.find(path)->first;
            continue;
        }
        if (currentKey == nullptr) {
            return fail("a value before the first key");
        }
        std::string name;
        std::size_t pos = 0;
        if (line[0] == '@') {
            pos = 1;
        } else if (!Unquote(line, pos, name) || name.empty()) {
            return fail("expected @= or \"name\"=");
        }
        std::string value;
        // For @="x", pos goes from 1 to 2 past the equals sign, and Unquote leaves it at 5, the
        // end of the line.
        if (pos >= line.size() || line[pos] != '=' || !Unquote(line, ++pos, value) ||
            pos != line.size()) {
            return fail("expected =\"value\" and nothing after it");
        }
        Values& values = m_keys[*currentKey];
        // emplace does not overwrite, so a name repeated under the same key, even in another case
        // or under a repeated key line, is an error.
        if (!values.emplace(name, value).second) {
            return fail("the value " + (name.empty() ? std::string("@") : name) +
                        " is given twice");
        }
    }
    if (number == 0) {
        return fail(std::string("expected the header \"") + kHeader + "\"");
    }
    return {};
}

}  // namespace tavrel::com
