// What the interface description says, as far as the generator understands it.
#pragma once

#include <string>
#include <vector>

namespace tavrel::idl {

struct Parameter {
    std::string name;
    std::string type;  // "BSTR"
};

struct Method {
    std::string name;
    int id = 0;
    std::string helpString;
    std::vector<Parameter> parameters;
};

struct Interface {
    std::string name;
    std::string base;  // "IDispatch"
    std::string uuid;  // upper case, without braces
    bool dual = false;
    bool oleautomation = false;
    std::string helpString;
    std::vector<Method> methods;
};

struct CoclassInterface {
    std::string name;
    bool isDefault = false;
};

struct Coclass {
    std::string name;
    std::string uuid;
    std::string helpString;
    std::vector<CoclassInterface> interfaces;
};

struct Library {
    std::string name;
    std::string uuid;
    int majorVersion = 0;
    int minorVersion = 0;
    std::string helpString;
    std::vector<Coclass> coclasses;
    std::vector<std::string> interfaceNames;  // the interfaces the library describes, in order
};

struct Description {
    std::vector<Interface> interfaces;
    Library library;
};

}  // namespace tavrel::idl
