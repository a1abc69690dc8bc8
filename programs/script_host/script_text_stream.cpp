#include "script_text_stream.h"

#include <istream>
#include <ostream>
#include <string>

#include "script_conversions.h"
#include "text_conversion.h"

namespace tavrel::script {
namespace {

enum : DISPID {
    kReadLine = 1,
    kRead,
    kReadAll,
    kWrite,
    kWriteLine,
    kWriteBlankLines,
    kSkip,
    kSkipLine,
    kAtEndOfStream,
    kAtEndOfLine,
    kLine,
    kColumn,
    kClose,
};

constexpr NativeObject::Member kMembers[] = {
    {"readline", kReadLine},
    {"read", kRead},
    {"readall", kReadAll},
    {"write", kWrite},
    {"writeline", kWriteLine},
    {"writeblanklines", kWriteBlankLines},
    {"skip", kSkip},
    {"skipline", kSkipLine},
    {"atendofstream", kAtEndOfStream},
    {"atendofline", kAtEndOfLine},
    {"line", kLine},
    {"column", kColumn},
    {"close", kClose},
};

class TextStream final : public NativeObject {
  public:
    TextStream(std::istream* in, std::ostream* out) : m_in(in), m_out(out) {}
    TextStream(std::unique_ptr<std::istream> in)
        : m_ownedIn(std::move(in)), m_in(m_ownedIn.get()) {}
    TextStream(std::unique_ptr<std::ostream> out)
        : m_ownedOut(std::move(out)), m_out(m_ownedOut.get()) {}

    std::string TypeName() const override { return "TextStream"; }

    Value Call(DISPID id, WORD, std::vector<Value>& arguments) override {
        switch (id) {
            case kReadLine: {
                CheckArgumentCount(arguments, 0, 0, "ReadLine");
                Reading();
                std::string line;
                bool ended = false;
                while (true) {
                    const int c = m_in->get();
                    if (c == EOF) {
                        ended = true;
                        break;
                    }
                    if (c == '\n') {
                        break;
                    }
                    if (c == '\r') {
                        if (m_in->peek() == '\n') {
                            m_in->get();
                        }
                        break;
                    }
                    line += static_cast<char>(c);
                }
                if (ended && line.empty() && m_atEnd) {
                    throw HostError(62, "ReadLine");
                }
                ++m_line;
                m_column = 1;
                return Value::Text(line);
            }
            case kRead: {
                CheckArgumentCount(arguments, 1, 1, "Read");
                Reading();
                long long count = 0;
                if (!ToWholeNumber(arguments[0], count)) {
                    throw HostError(13, "Read");
                }
                if (count < 0) {
                    throw HostError(5, "Read");
                }
                std::string text;
                // Whole UTF-8 characters, `count` of them.
                for (long long i = 0; i < count; ++i) {
                    const int c = m_in->get();
                    if (c == EOF) {
                        break;
                    }
                    text += static_cast<char>(c);
                    for (int more = (c & 0xE0) == 0xC0   ? 1
                                    : (c & 0xF0) == 0xE0 ? 2
                                    : (c & 0xF8) == 0xF0 ? 3
                                                         : 0;
                         more > 0 && m_in->peek() != EOF; --more) {
                        text += static_cast<char>(m_in->get());
                    }
                    Advance(static_cast<char>(c));
                }
                return Value::Text(text);
            }
            case kReadAll: {
                CheckArgumentCount(arguments, 0, 0, "ReadAll");
                Reading();
                std::string text((std::istreambuf_iterator<char>(*m_in)),
                                 std::istreambuf_iterator<char>());
                for (char c : text) {
                    Advance(c);
                }
                return Value::Text(text);
            }
            case kWrite:
            case kWriteLine: {
                CheckArgumentCount(arguments, id == kWrite ? 1 : 0, 1,
                                   id == kWrite ? "Write" : "WriteLine");
                Writing();
                std::string text;
                if (!arguments.empty() && !TextOf(arguments[0], true, text)) {
                    throw HostError(13, "Write");
                }
                if (id == kWriteLine) {
                    text += "\n";
                }
                Put(text);
                return Value();
            }
            case kWriteBlankLines: {
                CheckArgumentCount(arguments, 1, 1, "WriteBlankLines");
                Writing();
                long long count = 0;
                if (!ToWholeNumber(arguments[0], count) || count < 0) {
                    throw HostError(5, "WriteBlankLines");
                }
                Put(std::string(static_cast<std::size_t>(count), '\n'));
                return Value();
            }
            case kSkip: {
                CheckArgumentCount(arguments, 1, 1, "Skip");
                std::vector<Value> count = {arguments[0]};
                Call(kRead, DISPATCH_METHOD, count);
                return Value();
            }
            case kSkipLine: {
                CheckArgumentCount(arguments, 0, 0, "SkipLine");
                std::vector<Value> none;
                Call(kReadLine, DISPATCH_METHOD, none);
                return Value();
            }
            case kAtEndOfStream:
                Reading();
                return Value::Boolean(m_in->peek() == EOF);
            case kAtEndOfLine: {
                Reading();
                const int c = m_in->peek();
                return Value::Boolean(c == EOF || c == '\n' || c == '\r');
            }
            case kLine:
                return Value::Long(m_line);
            case kColumn:
                return Value::Long(m_column);
            case kClose:
                CheckArgumentCount(arguments, 0, 0, "Close");
                if (m_out != nullptr) {
                    m_out->flush();
                }
                m_ownedIn.reset();
                m_ownedOut.reset();
                m_in = nullptr;
                m_out = nullptr;
                m_closed = true;
                return Value();
            default:
                throw HostError(438);
        }
    }

  protected:
    std::span<const Member> Members() const override { return kMembers; }

  private:
    void Reading() {
        if (m_in == nullptr) {
            throw HostError(m_closed ? 5 : 54, "TextStream");
        }
        m_atEnd = m_in->peek() == EOF;
        if (m_atEnd) {
            m_in->clear();
        }
    }
    void Writing() {
        if (m_out == nullptr) {
            throw HostError(m_closed ? 5 : 54, "TextStream");
        }
    }
    void Put(const std::string& text) {
        *m_out << text;
        if (m_ownedOut == nullptr) {
            m_out->flush();  // the terminal's streams: as the script goes
        }
        if (!*m_out) {
            throw HostError(57, "TextStream");
        }
        for (char c : text) {
            Advance(c);
        }
    }
    void Advance(char c) {
        if (c == '\n') {
            ++m_line;
            m_column = 1;
        } else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
            ++m_column;
        }
    }

    std::unique_ptr<std::istream> m_ownedIn;
    std::unique_ptr<std::ostream> m_ownedOut;
    std::istream* m_in = nullptr;
    std::ostream* m_out = nullptr;
    LONG m_line = 1;
    LONG m_column = 1;
    bool m_closed = false;
    bool m_atEnd = false;
};

}  // namespace

NativeObject* NewTextStream(std::istream* in, std::ostream* out) {
    return new TextStream(in, out);
}

NativeObject* NewTextStream(std::unique_ptr<std::istream> in) {
    return new TextStream(std::move(in));
}

NativeObject* NewTextStream(std::unique_ptr<std::ostream> out) {
    return new TextStream(std::move(out));
}

}  // namespace tavrel::script
