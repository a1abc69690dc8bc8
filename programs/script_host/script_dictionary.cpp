// Scripting.Dictionary: items under unique keys in the order they were added, keys compared as
// values (1 and "1" differ) and, in text mode, text without case.
#include <unordered_map>

#include "script_builtin_arguments.h"
#include "script_conversions.h"
#include "script_host_arguments.h"
#include "script_host_objects_factory.h"
#include "script_native_object.h"
#include "text_conversion.h"

namespace tavrel::script {
namespace {

// Item has the ID of the default member, so a script's d(key) and d.Item(key) reach the same case
// in Call.
enum : DISPID {
    kItem = DISPID_VALUE,
    kAdd = 1,
    kExists,
    kKeys,
    kItems,
    kRemove,
    kRemoveAll,
    kCount,
    kKey,
    kCompareMode,
};

// The -4 is DISPID_NEWENUM, the ID under which Automation asks for an enumerator; Call answers it
// with the keys.
constexpr NativeObject::Member kMembers[] = {
    {"item", kItem},
    {"add", kAdd},
    {"exists", kExists},
    {"keys", kKeys},
    {"items", kItems},
    {"remove", kRemove},
    {"removeall", kRemoveAll},
    {"count", kCount},
    {"key", kKey},
    {"comparemode", kCompareMode},
    {"_newenum", -4},
};

// m_entries holds the pairs in order, and m_index maps the text KeyOf makes of a key to its
// position there. Each change must update both, or a lookup lands on the wrong entry.
class Dictionary final : public NativeObject {
  public:
    std::string TypeName() const override { return "Dictionary"; }

    // In a property put the new value is the last argument: Item and Key get the key and then the
    // value, CompareMode the value alone.
    Value Call(DISPID id, WORD flags, std::vector<Value>& arguments) override {
        const bool put = (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0;
        switch (id) {
            case kItem:
                if (put) {
                    CheckArgumentCount(arguments, 2, 2, "Item");
                    // An existing key keeps its place and its first spelling; only the item is
                    // replaced.
                    Slot(arguments[0]) = arguments[1];
                    return Value();
                }
                CheckArgumentCount(arguments, 1, 1, "Item");
                return Slot(arguments[0]);  // a key not there yet is added, as Windows adds it
            case kAdd: {
                CheckArgumentCount(arguments, 2, 2, "Add");
                const std::u16string key = KeyOf(arguments[0]);
                if (m_index.count(key) != 0) {
                    throw HostError(457, "Add");
                }
                // The size before the push is the position the new entry will have, so this line
                // must come first.
                m_index[key] = m_entries.size();
                m_entries.push_back({arguments[0], arguments[1]});
                return Value();
            }
            case kExists:
                CheckArgumentCount(arguments, 1, 1, "Exists");
                return Value::Boolean(m_index.count(KeyOf(arguments[0])) != 0);
            case kKeys:
            case kItems:
            case -4: {
                CheckArgumentCount(arguments, 0, 0, id == kItems ? "Items" : "Keys");
                // The list is built anew for each call, so adding or removing keys while a script
                // walks it does not change the walk.
                std::vector<Value> all;
                all.reserve(m_entries.size());
                for (const Entry& entry : m_entries) {
                    all.push_back(id == kItems ? entry.item : entry.key);
                }
                return OneDimensional(std::move(all));
            }
            case kRemove: {
                CheckArgumentCount(arguments, 1, 1, "Remove");
                const auto found = m_index.find(KeyOf(arguments[0]));
                if (found == m_index.end()) {
                    throw HostError(32811, "Remove");
                }
                // Copied out before the erase, which makes the iterator invalid.
                const std::size_t at = found->second;
                m_index.erase(found);
                m_entries.erase(m_entries.begin() + static_cast<long>(at));
                // Entries behind the gap have moved down by one. With a, b, c at 0, 1, 2, removing
                // b puts c at 1, and its index must follow. The cost grows with the number of
                // keys.
                for (auto& [key, position] : m_index) {
                    if (position > at) {
                        --position;
                    }
                }
                return Value();
            }
            case kRemoveAll:
                CheckArgumentCount(arguments, 0, 0, "RemoveAll");
                m_entries.clear();
                m_index.clear();
                return Value();
            case kCount:
                CheckArgumentCount(arguments, 0, 0, "Count");
                return Value::Long(static_cast<LONG>(m_entries.size()));
            case kKey: {
                // Key(old) = new renames a key.
                if (!put) {
                    throw HostError(438, "Key");
                }
                CheckArgumentCount(arguments, 2, 2, "Key");
                const auto found = m_index.find(KeyOf(arguments[0]));
                if (found == m_index.end()) {
                    throw HostError(32811, "Key");
                }
                // Both keys are checked before anything changes, so a failed rename leaves the
                // dictionary as it was.
                const std::u16string renamed = KeyOf(arguments[1]);
                if (m_index.count(renamed) != 0) {
                    throw HostError(457, "Key");
                }
                const std::size_t at = found->second;
                m_index.erase(found);
                // The entry keeps its position and item; only the key and its index text are new.
                m_index[renamed] = at;
                m_entries[at].key = arguments[1];
                return Value();
            }
            case kCompareMode: {
                if (!put) {
                    CheckArgumentCount(arguments, 0, 0, "CompareMode");
                    return Value::Long(m_textMode ? 1 : 0);
                }
                CheckArgumentCount(arguments, 1, 1, "CompareMode");
                long long mode = 0;
                if (!ToWholeNumber(arguments[0], mode)) {
                    throw HostError(13, "CompareMode");
                }
                // The index texts of stored keys were made under the current mode and would no
                // longer match after a change, so the mode can be set only while there are no
                // entries.
                if (!m_entries.empty() || mode < 0) {
                    throw HostError(5, "CompareMode");
                }
                // Only 1 turns text mode on; 2, for example, is accepted but compares by case and
                // reads back as 0.
                m_textMode = mode == 1;
                return Value();
            }
            default:
                throw HostError(438);
        }
    }

  protected:
    std::span<const Member> Members() const override { return kMembers; }

  private:
    struct Entry {
        Value key;
        Value item;
    };

    // A key's identity: its kind and value (numbers of any subtype alike), text folded in text
    // mode, an object by its identity.
    std::u16string KeyOf(const Value& key) const {
        if (key.IsArray()) {
            throw HostError(13, "key");
        }
        if (key.IsText()) {
            return u"s" + (m_textMode ? FoldCase(key.TextView()) : std::u16string(key.TextView()));
        }
        if (key.IsObject()) {
            // COM returns the same IUnknown pointer for an object whichever interface is asked, so
            // its address serves as identity. The reference is released at once because only the
            // number is used. Nothing gives "o0".
            IUnknown* identity = nullptr;
            IUnknown* object = key.Variant().punkVal;
            if (object != nullptr && SUCCEEDED(object->QueryInterface(
                                         IID_IUnknown, reinterpret_cast<void**>(&identity)))) {
                identity->Release();
            }
            return u"o" +
                   com::Utf16FromUtf8(std::to_string(reinterpret_cast<std::uintptr_t>(identity)));
        }
        // Tested before the numbers, so a date and a number of equal value are different keys. The
        // text has six decimals, about 0.09 seconds.
        if (key.Type() == VT_DATE) {
            return u"d" + com::Utf16FromUtf8(std::to_string(key.Variant().date));
        }
        Number number;
        if (ToNumber(key, number)) {
            char text[40];
            // Seventeen significant digits tell any two different doubles apart.
            std::snprintf(text, sizeof text, "n%.17g", number.AsDouble());
            return com::Utf16FromUtf8(text);
        }
        // Values that do not convert to a number count by type alone, so two of the same such type
        // are one key.
        return u"t" + com::Utf16FromUtf8(std::to_string(key.Type()));
    }

    // Finds the item of a key or appends an empty one. The reference points into m_entries, so use
    // it before the next entry is added or removed.
    Value& Slot(const Value& key) {
        const std::u16string identity = KeyOf(key);
        const auto found = m_index.find(identity);
        if (found != m_index.end()) {
            return m_entries[found->second].item;
        }
        m_index[identity] = m_entries.size();
        m_entries.push_back({key, Value()});
        return m_entries.back().item;
    }

    std::vector<Entry> m_entries;
    std::unordered_map<std::u16string, std::size_t> m_index;
    bool m_textMode = false;
};

}  // namespace

NativeObject* NewDictionary() {
    return new Dictionary();
}

}  // namespace tavrel::script
