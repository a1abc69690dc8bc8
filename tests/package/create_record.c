/* A C client of the installed package, built with its headers and pkg-config file
 * (tools/check-package): creates Tavrel.Record through the registry and reads its type
 * information, which the registry's TypeLib entry leads to. Exit code 0, or 1 with the reason. */
#include <stdio.h>
#include <tavrel/client.h>
#include <tavrel/tavrel_idl.h>

int main(void) {
    IRecord* record = NULL;
    char why[256];
    HRESULT hr =
        TavrelCreateObject("Tavrel.Record", &IID_IRecord, (void**)&record, why, sizeof why);
    if (FAILED(hr)) {
        fprintf(stderr, "cannot create Tavrel.Record: %s\n", why);
        return 1;
    }
    UINT count = 0;
    ITypeInfo* info = NULL;
    hr = record->lpVtbl->GetTypeInfoCount(record, &count);
    if (SUCCEEDED(hr) && count == 1) {
        hr = record->lpVtbl->GetTypeInfo(record, 0, 0, &info);
    }
    if (FAILED(hr) || info == NULL) {
        fprintf(stderr, "Tavrel.Record has no type information (0x%08lx)\n", (unsigned long)hr);
        record->lpVtbl->Release(record);
        return 1;
    }
    ((IUnknown*)info)->lpVtbl->Release((IUnknown*)info); /* C sees ITypeInfo as IUnknown */
    record->lpVtbl->Release(record);
    puts("created Tavrel.Record and read its type information");
    return 0;
}
