/* A C client of the installed Tavrel: creates the object by ProgID and by class identifier
   through the registry file, calls IRecord through its vtable and through IDispatch. */
#include <stdio.h>
#include <string.h>

#include <tavrel/client.h>
#include <tavrel/tavrel_idl.h>

static int Fail(const char* what, HRESULT hr, const char* message) {
    char text[256];
    TavrelDescribeHresult(hr, text, sizeof text);
    fprintf(stderr, "%s failed: %s %s\n", what, text, message);
    return 1;
}

int main(void) {
    char message[512] = "";
    IRecord* record = NULL;
    HRESULT hr = TavrelCreateObject("Tavrel.Record", &IID_IRecord, (void**)&record, message,
                                    sizeof message);
    if (FAILED(hr)) {
        return Fail("create by ProgID", hr, message);
    }
    static const OLECHAR keyText[] = {'c', 'l', 'i', 'p', 0};
    BSTR key = SysAllocString(keyText);
    if (record->lpVtbl->StartRecord(record, key) != S_OK ||
        record->lpVtbl->StopRecord(record) != S_OK ||
        record->lpVtbl->PlayRecord(record, key) != S_OK ||
        record->lpVtbl->StopPlay(record) != S_OK) {
        return Fail("vtable calls", E_FAIL, "");
    }
    SysFreeString(key);

    static const OLECHAR nameText[] = {'P', 'a', 'u', 's', 'e', 'P', 'l', 'a', 'y', 0};
    LPOLESTR names[1] = {(LPOLESTR)nameText};
    DISPID id = 0;
    hr = record->lpVtbl->GetIDsOfNames(record, &IID_NULL, names, 1, 0, &id);
    if (hr != S_OK || id != 5) {
        return Fail("GetIDsOfNames", hr, "");
    }
    DISPPARAMS none = {NULL, NULL, 0, 0};
    hr = record->lpVtbl->Invoke(record, id, &IID_NULL, 0, DISPATCH_METHOD, &none, NULL, NULL, NULL);
    if (hr != S_OK) {
        return Fail("Invoke", hr, "");
    }
    record->lpVtbl->Release(record);

    IDispatch* dispatch = NULL;
    hr = TavrelCreateObject("{08900676-8FC6-4038-B328-299025EF4773}", &IID_IDispatch,
                            (void**)&dispatch, message, sizeof message);
    if (FAILED(hr)) {
        return Fail("create by CLSID", hr, message);
    }
    dispatch->lpVtbl->Release(dispatch);

    hr = TavrelCreateObject("Tavrel.Nothing", &IID_IUnknown, (void**)&dispatch, message,
                            sizeof message);
    if (hr != CO_E_CLASSSTRING || dispatch != NULL || strstr(message, "Tavrel.Nothing") == NULL) {
        return Fail("create an unknown class", hr, message);
    }
    TavrelFreeUnusedLibraries();
    puts("client ok");
    return 0;
}
