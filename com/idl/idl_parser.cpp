#include "idl_parser.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>
#include <set>

#include "type_library_limits.h"

namespace tavrel::idl {
namespace {

enum class TokenKind { Identifier, String, Number, Punctuation, End };

struct Token {
    TokenKind kind;
    std::string text;
    int line;
    int column;
};

class Lexer {
  public:
    Lexer(const std::string& text, const std::string& fileName)
        : m_text(text), m_fileName(fileName) {}

    [[noreturn]] void Fail(int line, int column, const std::string& what) const {
        throw ParseError(m_fileName + ":" + std::to_string(line) + ":" + std::to_string(column) +
                         ": error: " + what);
    }

    Token Next() {
        SkipSpaceAndComments();
        const int line = m_line;
        const int column = m_column;
        if (m_pos >= m_text.size()) {
            return {TokenKind::End, "end of file", line, column};
        }
        const char c = m_text[m_pos];
        if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
            std::string word;
            while (
                m_pos < m_text.size() &&
                (std::isalnum(static_cast<unsigned char>(m_text[m_pos])) || m_text[m_pos] == '_')) {
                word += Advance();
            }
            return {TokenKind::Identifier, word, line, column};
        }
        if (std::isdigit(static_cast<unsigned char>(c))) {
            std::string number;
            while (m_pos < m_text.size() &&
                   (std::isxdigit(static_cast<unsigned char>(m_text[m_pos])) ||
                    m_text[m_pos] == '.' || m_text[m_pos] == '-' || m_text[m_pos] == 'x' ||
                    m_text[m_pos] == 'X')) {
                number += Advance();
            }
            return {TokenKind::Number, number, line, column};
        }
        if (c == '"') {
            Advance();
            std::string text;
            while (true) {
                if (m_pos >= m_text.size() || m_text[m_pos] == '\n') {
                    Fail(line, column, "unterminated string");
                }
                const char s = Advance();
                if (s == '"') {
                    break;
                }
                if (s == '\\') {
                    Fail(m_line, m_column - 1, "escape sequences in strings are not supported");
                }
                text += s;
            }
            return {TokenKind::String, text, line, column};
        }
        if (std::string("[](){};,:-.*").find(c) != std::string::npos) {
            return {TokenKind::Punctuation, std::string(1, Advance()), line, column};
        }
        Fail(line, column, std::string("unexpected character '") + c + "'");
    }

  private:
    char Advance() {
        const char c = m_text[m_pos++];
        if (c == '\n') {
            ++m_line;
            m_column = 1;
        } else {
            ++m_column;
        }
        return c;
    }

    void SkipSpaceAndComments() {
        while (m_pos < m_text.size()) {
            const char c = m_text[m_pos];
            if (std::isspace(static_cast<unsigned char>(c))) {
                Advance();
            } else if (m_text.compare(m_pos, 2, "//") == 0) {
                while (m_pos < m_text.size() && m_text[m_pos] != '\n') {
                    Advance();
                }
            } else if (m_text.compare(m_pos, 2, "/*") == 0) {
                const int line = m_line;
                const int column = m_column;
                Advance();
                Advance();
                while (m_text.compare(m_pos, 2, "*/") != 0) {
                    if (m_pos >= m_text.size()) {
                        Fail(line, column, "unterminated comment");
                    }
                    Advance();
                }
                Advance();
                Advance();
            } else {
                return;
            }
        }
    }

    const std::string& m_text;
    const std::string& m_fileName;
    std::size_t m_pos = 0;
    int m_line = 1;
    int m_column = 1;
};

struct Attribute {
    std::string name;
    std::optional<std::string> argument;
    Token at;
};

class Parser {
  public:
    Parser(const std::string& text, const std::string& fileName) : m_lexer(text, fileName) {
        m_token = m_lexer.Next();
    }

    Description ParseFile() {
        bool haveLibrary = false;
        while (m_token.kind != TokenKind::End) {
            if (IsWord("import")) {
                ParseImport();
                continue;
            }
            const std::vector<Attribute> attributes = ParseAttributes();
            if (IsWord("interface")) {
                ParseInterface(attributes);
            } else if (IsWord("library")) {
                if (haveLibrary) {
                    Fail("only one library is supported");
                }
                ParseLibrary(attributes);
                haveLibrary = true;
            } else {
                Fail("expected 'import', 'interface' or 'library', found '" + m_token.text + "'");
            }
        }
        if (!haveLibrary) {
            Fail("the IDL file declares no library");
        }
        return m_description;
    }

  private:
    [[noreturn]] void Fail(const std::string& what) const { FailAt(m_token, what); }
    [[noreturn]] void FailAt(const Token& token, const std::string& what) const {
        m_lexer.Fail(token.line, token.column, what);
    }

    bool IsWord(const std::string& word) const {
        return m_token.kind == TokenKind::Identifier && m_token.text == word;
    }
    bool IsPunct(char c) const {
        return m_token.kind == TokenKind::Punctuation && m_token.text[0] == c;
    }

    Token Take() {
        Token taken = m_token;
        m_token = m_lexer.Next();
        return taken;
    }

    void Expect(char c) {
        if (!IsPunct(c)) {
            Fail(std::string("expected '") + c + "', found '" + m_token.text + "'");
        }
        Take();
    }

    Token ExpectIdentifier(const std::string& what) {
        if (m_token.kind != TokenKind::Identifier) {
            Fail("expected " + what + ", found '" + m_token.text + "'");
        }
        return Take();
    }

    void ExpectWord(const std::string& word) {
        if (!IsWord(word)) {
            Fail("expected '" + word + "', found '" + m_token.text + "'");
        }
        Take();
    }

    std::string ExpectString() {
        if (m_token.kind != TokenKind::String) {
            Fail("expected a string, found '" + m_token.text + "'");
        }
        return Take().text;
    }

    void ParseImport() {
        Take();
        const Token file = m_token;
        const std::string name = ExpectString();
        // The standard automation declarations are built into the runtime.
        if (name != "oaidl.idl" && name != "ocidl.idl") {
            FailAt(file, "cannot import \"" + name + "\": only oaidl.idl and ocidl.idl are known");
        }
        Expect(';');
    }

    // [name, name(argument), ...]; the argument is kept as raw text.
    std::vector<Attribute> ParseAttributes() {
        std::vector<Attribute> attributes;
        if (!IsPunct('[')) {
            return attributes;
        }
        Take();
        while (true) {
            Attribute attribute;
            attribute.at = m_token;
            attribute.name = ExpectIdentifier("an attribute").text;
            if (IsPunct('(')) {
                Take();
                std::string argument;
                while (!IsPunct(')')) {
                    if (m_token.kind == TokenKind::End) {
                        Fail("unterminated attribute argument");
                    }
                    argument += Take().text;
                }
                Take();
                attribute.argument = argument;
            }
            attributes.push_back(attribute);
            if (IsPunct(']')) {
                Take();
                return attributes;
            }
            Expect(',');
        }
    }

    // Checks that every attribute is one of `allowed` and appears once; "name(" marks those
    // that take an argument.
    std::map<std::string, Attribute> Check(const std::vector<Attribute>& attributes,
                                           const std::set<std::string>& allowed,
                                           const std::string& where) const {
        std::map<std::string, Attribute> byName;
        for (const Attribute& a : attributes) {
            const bool takesArgument = allowed.count(a.name + "(") != 0;
            if (!takesArgument && allowed.count(a.name) == 0) {
                FailAt(a.at, "attribute '" + a.name + "' is not supported on " + where);
            }
            if (takesArgument != a.argument.has_value()) {
                FailAt(a.at, "attribute '" + a.name + "' " +
                                 (takesArgument ? "needs an argument" : "takes no argument"));
            }
            if (!byName.emplace(a.name, a).second) {
                FailAt(a.at, "attribute '" + a.name + "' given twice");
            }
        }
        return byName;
    }

    std::string Uuid(const std::map<std::string, Attribute>& attributes, const Token& at) const {
        const auto found = attributes.find("uuid");
        if (found == attributes.end()) {
            FailAt(at, "a uuid attribute is required here");
        }
        std::string uuid = *found->second.argument;
        std::transform(uuid.begin(), uuid.end(), uuid.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        const std::string shape = "........-....-....-....-............";
        bool valid = uuid.size() == shape.size();
        for (std::size_t i = 0; valid && i < shape.size(); ++i) {
            valid = shape[i] == '-' ? uuid[i] == '-'
                                    : std::isxdigit(static_cast<unsigned char>(uuid[i])) != 0;
        }
        if (!valid) {
            FailAt(found->second.at, "malformed uuid '" + *found->second.argument + "'");
        }
        return uuid;
    }

    static std::string HelpString(const std::map<std::string, Attribute>& attributes) {
        const auto found = attributes.find("helpstring");
        if (found == attributes.end()) {
            return {};
        }
        return *found->second.argument;
    }

    std::string StringArgument(const Attribute& attribute) const {
        // The lexer turned "text" into its content; a helpstring must be one string.
        return *attribute.argument;
    }

    void ParseInterface(const std::vector<Attribute>& attributeList) {
        const Token keyword = Take();
        const auto attributes =
            Check(attributeList,
                  {"object", "uuid(", "dual", "oleautomation", "helpstring(", "pointer_default("},
                  "an interface");
        for (const char* required : {"object", "dual", "oleautomation"}) {
            if (attributes.count(required) == 0) {
                FailAt(keyword, std::string("interfaces must be '") + required +
                                    "': only dual automation interfaces are supported");
            }
        }
        Interface result;
        result.uuid = Uuid(attributes, keyword);
        result.dual = true;
        result.oleautomation = true;
        result.helpString = HelpString(attributes);
        const Token name = ExpectIdentifier("the interface name");
        result.name = name.text;
        if (Known(result.name)) {
            FailAt(name, "interface '" + result.name + "' is defined twice");
        }
        Expect(':');
        const Token base = ExpectIdentifier("the base interface");
        if (base.text != "IDispatch") {
            FailAt(base, "interfaces must derive from IDispatch, not '" + base.text + "'");
        }
        result.base = base.text;
        Expect('{');
        std::set<int> ids;
        std::set<std::string> names;
        while (!IsPunct('}')) {
            Method method = ParseMethod();
            if (!ids.insert(method.id).second) {
                Fail("id(" + std::to_string(method.id) + ") is used twice in " + result.name);
            }
            if (!names.insert(method.name).second) {
                Fail("method '" + method.name + "' is declared twice in " + result.name);
            }
            result.methods.push_back(method);
        }
        Take();
        Expect(';');
        m_description.interfaces.push_back(result);
    }

    Method ParseMethod() {
        const Token start = m_token;
        const auto attributes = Check(ParseAttributes(), {"id(", "helpstring("}, "a method");
        const auto id = attributes.find("id");
        if (id == attributes.end()) {
            FailAt(start, "every method needs an id attribute");
        }
        Method method;
        method.id = Number(id->second);
        if (method.id <= 0) {
            FailAt(id->second.at, "method ids must be positive");
        }
        method.helpString = HelpString(attributes);
        const Token returns = ExpectIdentifier("the return type");
        if (returns.text != "HRESULT") {
            FailAt(returns, "methods must return HRESULT, not '" + returns.text + "'");
        }
        method.name = ExpectIdentifier("the method name").text;
        Expect('(');
        if (IsWord("void")) {
            Take();
        } else {
            while (!IsPunct(')')) {
                if (!method.parameters.empty()) {
                    Expect(',');
                }
                method.parameters.push_back(ParseParameter(method));
            }
        }
        Expect(')');
        Expect(';');
        if (method.parameters.size() > tavrel::com::kMaxParameters) {
            FailAt(start, "method '" + method.name + "' has more than " +
                              std::to_string(tavrel::com::kMaxParameters) + " parameters");
        }
        return method;
    }

    Parameter ParseParameter(const Method& method) {
        const Token start = m_token;
        const auto attributes = Check(ParseAttributes(), {"in"}, "a parameter");
        if (attributes.count("in") == 0) {
            FailAt(start, "parameters must be [in]");
        }
        const Token type = ExpectIdentifier("a parameter type");
        if (type.text != "BSTR") {
            FailAt(type, "parameter type '" + type.text + "' is not supported (only BSTR)");
        }
        if (IsPunct('*')) {
            Fail("pointer parameters are not supported");
        }
        Parameter parameter{ExpectIdentifier("the parameter name").text, type.text};
        for (const Parameter& other : method.parameters) {
            if (other.name == parameter.name) {
                FailAt(start, "parameter '" + parameter.name + "' is declared twice");
            }
        }
        return parameter;
    }

    int Number(const Attribute& attribute) const {
        const std::string& text = *attribute.argument;
        if (text.empty() || text.size() > 9 ||
            !std::all_of(text.begin(), text.end(),
                         [](unsigned char c) { return std::isdigit(c); })) {
            FailAt(attribute.at, "expected a decimal number, found '" + text + "'");
        }
        return std::stoi(text);
    }

    bool Known(const std::string& name) const {
        return std::any_of(m_description.interfaces.begin(), m_description.interfaces.end(),
                           [&](const Interface& i) { return i.name == name; });
    }

    void ParseLibrary(const std::vector<Attribute>& attributeList) {
        const Token keyword = Take();
        const auto attributes =
            Check(attributeList, {"uuid(", "version(", "helpstring("}, "a library");
        Library& library = m_description.library;
        library.uuid = Uuid(attributes, keyword);
        library.helpString = HelpString(attributes);
        const auto version = attributes.find("version");
        if (version == attributes.end()) {
            FailAt(keyword, "a library needs a version attribute");
        }
        const std::string& v = *version->second.argument;
        const auto dot = v.find('.');
        if (dot == std::string::npos || dot == 0 || dot + 1 == v.size() || v.size() > 11 ||
            !std::all_of(v.begin(), v.end(),
                         [](unsigned char c) { return std::isdigit(c) || c == '.'; }) ||
            v.find('.', dot + 1) != std::string::npos) {
            FailAt(version->second.at, "expected version(major.minor), found '" + v + "'");
        }
        library.majorVersion = std::stoi(v.substr(0, dot));
        library.minorVersion = std::stoi(v.substr(dot + 1));
        if (library.majorVersion > 0xFFFF || library.minorVersion > 0xFFFF) {
            FailAt(version->second.at, "version numbers must fit 16 bits");
        }
        library.name = ExpectIdentifier("the library name").text;
        Expect('{');
        while (!IsPunct('}')) {
            if (IsWord("importlib")) {
                Take();
                Expect('(');
                const Token file = m_token;
                const std::string name = ExpectString();
                if (name != "stdole2.tlb") {
                    FailAt(file, "cannot import \"" + name + "\": only stdole2.tlb is known");
                }
                Expect(')');
                Expect(';');
                continue;
            }
            const auto coclassAttributes = ParseAttributes();
            if (!IsWord("coclass")) {
                Fail("expected 'importlib' or 'coclass' in the library, found '" + m_token.text +
                     "'");
            }
            ParseCoclass(coclassAttributes);
        }
        Take();
        if (IsPunct(';')) {
            Take();
        }
        if (library.coclasses.empty()) {
            FailAt(keyword, "the library has no coclass");
        }
    }

    void ParseCoclass(const std::vector<Attribute>& attributeList) {
        const Token keyword = Take();
        const auto attributes = Check(attributeList, {"uuid(", "helpstring("}, "a coclass");
        Coclass coclass;
        coclass.uuid = Uuid(attributes, keyword);
        coclass.helpString = HelpString(attributes);
        coclass.name = ExpectIdentifier("the coclass name").text;
        Expect('{');
        while (!IsPunct('}')) {
            const auto interfaceAttributes =
                Check(ParseAttributes(), {"default"}, "a coclass member");
            ExpectWord("interface");
            const Token name = ExpectIdentifier("an interface name");
            if (!Known(name.text)) {
                FailAt(name, "interface '" + name.text + "' is not defined");
            }
            coclass.interfaces.push_back({name.text, interfaceAttributes.count("default") != 0});
            auto& described = m_description.library.interfaceNames;
            if (std::find(described.begin(), described.end(), name.text) == described.end()) {
                described.push_back(name.text);
            }
            Expect(';');
        }
        Take();
        Expect(';');
        const auto defaults = std::count_if(coclass.interfaces.begin(), coclass.interfaces.end(),
                                            [](const CoclassInterface& i) { return i.isDefault; });
        if (defaults != 1) {
            FailAt(keyword, "coclass '" + coclass.name + "' needs exactly one [default] interface");
        }
        m_description.library.coclasses.push_back(coclass);
    }

    Lexer m_lexer;
    Token m_token;
    Description m_description;
};

}  // namespace

Description Parse(const std::string& text, const std::string& fileName) {
    return Parser(text, fileName).ParseFile();
}

}  // namespace tavrel::idl
