// A client that returns from main with the module still loaded: "object" keeps an object
// alive, "recording" keeps it alive with a capture running, "loaded" releases everything but
// never calls TavrelFreeUnusedLibraries. Both have used
// late binding, so the module has its type information to release when the process ends. Exits
// 0; the sanitizers or valgrind report what the module's exit path does wrong.
#include <cstdio>
#include <cstring>
#include <string>

#include "server_module.h"
#include "tavrel/client.h"
#include "tavrel_idl.h"

namespace {

// Kept on purpose, where a leak checker still sees it.
IDispatch* g_alive = nullptr;

}  // namespace

int main(int argc, char** argv) {
    const bool recording = argc == 2 && std::strcmp(argv[1], "recording") == 0;
    const bool keepObject = recording || (argc == 2 && std::strcmp(argv[1], "object") == 0);
    if (argc != 2 || (!keepObject && std::strcmp(argv[1], "loaded") != 0)) {
        std::fprintf(stderr, "usage: %s object|recording|loaded\n", argv[0]);
        return 2;
    }
    tavrel::testing::PrivateRegistry registry;
    {
        std::string error;
        auto server =
            tavrel::testing::ServerModule::Load(tavrel::testing::BuiltModulePath(), error);
        if (server == nullptr || server->RegisterServer() != S_OK) {
            std::fprintf(stderr, "cannot register the module: %s\n", error.c_str());
            return 1;
        }
    }
    IDispatch* dispatch = nullptr;
    char why[512] = "";
    if (TavrelCreateObject("Tavrel.Record", IID_IDispatch, reinterpret_cast<void**>(&dispatch), why,
                           sizeof why) != S_OK) {
        std::fprintf(stderr, "cannot create the object: %s\n", why);
        return 1;
    }
    std::u16string name = u"StopPlay";
    LPOLESTR names[] = {reinterpret_cast<LPOLESTR>(name.data())};
    DISPID id = 0;
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    if (dispatch->GetIDsOfNames(IID_NULL, names, 1, 0, &id) != S_OK ||
        dispatch->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr) !=
            S_OK) {
        std::fprintf(stderr, "late binding failed\n");
        return 1;
    }
    if (recording) {
        std::u16string key = u"left running";
        VARIANT argument;
        VariantInit(&argument);
        argument.vt = VT_BSTR;
        argument.bstrVal = SysAllocString(reinterpret_cast<const OLECHAR*>(key.c_str()));
        DISPPARAMS one = {&argument, nullptr, 1, 0};
        const HRESULT hr =
            dispatch->Invoke(1, IID_NULL, 0, DISPATCH_METHOD, &one, nullptr, nullptr, nullptr);
        VariantClear(&argument);
        if (hr != S_OK) {
            std::fprintf(stderr, "StartRecord failed\n");
            return 1;
        }
    }
    if (keepObject) {
        g_alive = dispatch;
    } else {
        dispatch->Release();
    }
    return 0;
}
