// Fuzz target: IDispatch::Invoke and GetIDsOfNames on a Record object over scripted devices,
// with the member, the flags and every part of DISPPARAMS from the input: argument types and
// counts, named arguments, values by reference. Nothing leaks: every object is gone after it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "fuzz_component.h"
#include "fuzz_input.h"

namespace {

using tavrel::testing::FuzzInput;

constexpr std::size_t kMaxArguments = 4;

// The storage that by-reference arguments point into, and the strings to free afterwards.
struct Arguments {
    VARIANT values[kMaxArguments];
    VARIANT referenced[kMaxArguments];
    BSTR strings[kMaxArguments] = {};
    LONG longs[kMaxArguments] = {};
    DISPID names[kMaxArguments] = {};
};

BSTR TakeString(FuzzInput& input) {
    const std::u16string text = input.Text(40);
    return SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
}

void FillArgument(FuzzInput& input, Arguments& arguments, std::size_t i) {
    VARIANT& value = arguments.values[i];
    VariantInit(&value);
    VariantInit(&arguments.referenced[i]);
    switch (input.Choose(12)) {
        case 0:
            value.vt = VT_EMPTY;
            break;
        case 1:
            value.vt = VT_NULL;
            break;
        case 2:
            value.vt = VT_I4;
            value.lVal = input.Take<LONG>();
            break;
        case 3:
            value.vt = VT_I2;
            value.iVal = input.Take<SHORT>();
            break;
        case 4:
            value.vt = VT_R8;
            value.dblVal = input.Take<double>();
            break;
        case 5:
            value.vt = VT_BOOL;
            value.boolVal = input.Take<std::uint8_t>() % 2 ? VARIANT_TRUE : VARIANT_FALSE;
            break;
        case 6:
            value.vt = VT_BSTR;
            value.bstrVal = arguments.strings[i] = TakeString(input);
            break;
        case 7:  // a string by reference
            arguments.strings[i] = TakeString(input);
            value.vt = VT_BSTR | VT_BYREF;
            value.pbstrVal = &arguments.strings[i];
            break;
        case 8:  // a number by reference
            arguments.longs[i] = input.Take<LONG>();
            value.vt = VT_I4 | VT_BYREF;
            value.plVal = &arguments.longs[i];
            break;
        case 9:  // a variant by reference, holding a string
            arguments.referenced[i].vt = VT_BSTR;
            arguments.referenced[i].bstrVal = arguments.strings[i] = TakeString(input);
            value.vt = VT_VARIANT | VT_BYREF;
            value.pvarVal = &arguments.referenced[i];
            break;
        case 10:
            value.vt = VT_DISPATCH;
            value.pdispVal = nullptr;
            break;
        default:  // any type tag, with no value behind a by-reference one
            value.vt = static_cast<VARTYPE>(input.Take<std::uint16_t>() & ~VT_BYREF);
            value.llVal = 0;
            break;
    }
}

void FreeArguments(Arguments& arguments, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        SysFreeString(arguments.strings[i]);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput input(data, size);
    tavrel::testing::FuzzDevices().calls.clear();
    IDispatch* record = tavrel::testing::CreateFuzzRecord();
    FUZZ_CHECK(record != nullptr);
    // A few calls on one object, so that one call's state meets the next.
    for (int call = 0; call < 4 && input.Left() > 0; ++call) {
        if (input.Choose(8) == 0) {
            const std::u16string name = input.Text(20);
            const OLECHAR* names[] = {name.c_str()};
            DISPID id = 0;
            record->GetIDsOfNames(IID_NULL, const_cast<LPOLESTR*>(names), 1, 0, &id);
            continue;
        }
        const std::size_t member = input.Choose(11);
        const DISPID id = member < 9 ? static_cast<DISPID>(member) - 1 : input.Take<DISPID>();
        const auto flags = static_cast<WORD>(input.Take<std::uint8_t>() & 0x1F);
        const std::size_t count = input.Choose(kMaxArguments + 1);
        const std::size_t named = input.Choose(count + 1);
        Arguments arguments;
        for (std::size_t i = 0; i < count; ++i) {
            FillArgument(input, arguments, i);
        }
        for (std::size_t i = 0; i < named; ++i) {
            arguments.names[i] =
                input.Choose(2) ? DISPID_PROPERTYPUT : static_cast<DISPID>(input.Choose(4));
        }
        DISPPARAMS params = {count > 0 ? arguments.values : nullptr,
                             named > 0 ? arguments.names : nullptr, static_cast<UINT>(count),
                             static_cast<UINT>(named)};
        const unsigned outputs = input.Take<std::uint8_t>();
        VARIANT result;
        VariantInit(&result);
        EXCEPINFO exception = {};
        UINT argumentError = 0;
        record->Invoke(id, IID_NULL, 0, flags, &params, (outputs & 1) ? &result : nullptr,
                       (outputs & 2) ? &exception : nullptr,
                       (outputs & 4) ? &argumentError : nullptr);
        VariantClear(&result);
        SysFreeString(exception.bstrSource);
        SysFreeString(exception.bstrDescription);
        SysFreeString(exception.bstrHelpFile);
        FreeArguments(arguments, count);
    }
    record->Release();
    FUZZ_CHECK(tavrel::testing::FuzzModuleLocks() == 0);
    return 0;
}
