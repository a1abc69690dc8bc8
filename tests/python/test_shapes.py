"""What Tavrel.Record never does, on an object of the test's own (an IDispatch made with ctypes):
an exception with its EXCEPINFO, results (a string, an object), the DISPPARAMS of keyword
arguments and of an assignment, and the references the proxies hold."""

import ctypes

import pytest

import tavrel
from tavrel import _native
from tavrel._dispatch import DispatchProxy
from tavrel._native import DISPPARAMS, EXCEPINFO, GUID, VARIANT
from tavrel._variant import VT_BSTR, VT_DISPATCH

S_OK = 0
E_NOINTERFACE = -2147467262
E_NOTIMPL = -2147467263
E_FAIL = -2147467259
DISP_E_UNKNOWNNAME = -2147352570
DISP_E_MEMBERNOTFOUND = -2147352573
DISP_E_EXCEPTION = -2147352567

MEMBERS = {"Fail": 1, "Echo": 2, "Self": 3, "Level": 4}
ECHO_PARAMETERS = {"first": 0, "second": 1, "third": 2}

P = ctypes.c_void_p
prototypes = [
    ctypes.CFUNCTYPE(ctypes.c_int32, P, ctypes.POINTER(GUID), ctypes.POINTER(P)),
    ctypes.CFUNCTYPE(ctypes.c_uint32, P),
    ctypes.CFUNCTYPE(ctypes.c_uint32, P),
    ctypes.CFUNCTYPE(ctypes.c_int32, P, ctypes.POINTER(ctypes.c_uint32)),
    ctypes.CFUNCTYPE(ctypes.c_int32, P, ctypes.c_uint32, ctypes.c_uint32, ctypes.POINTER(P)),
    ctypes.CFUNCTYPE(ctypes.c_int32, P, ctypes.POINTER(GUID), ctypes.POINTER(P), ctypes.c_uint32,
                     ctypes.c_uint32, ctypes.POINTER(ctypes.c_int32)),
    ctypes.CFUNCTYPE(ctypes.c_int32, P, ctypes.c_int32, ctypes.POINTER(GUID), ctypes.c_uint32,
                     ctypes.c_uint16, ctypes.POINTER(DISPPARAMS), ctypes.POINTER(VARIANT),
                     ctypes.POINTER(EXCEPINFO), ctypes.POINTER(ctypes.c_uint32)),
]


def wide(address):
    units = []
    while True:
        unit = ctypes.c_uint16.from_address(address + 2 * len(units)).value
        if unit == 0:
            return bytes(ctypes.string_at(address, 2 * len(units))).decode("utf-16-le")
        units.append(unit)


class FakeObject:
    """An IDispatch whose calls are recorded: `calls` holds (DISPID, flags, arguments as they
    sit in rgvarg, named DISPIDs)."""

    def __init__(self):
        self.references = 1
        self.calls = []
        self.level = None
        self._functions = [prototype(getattr(self, name)) for prototype, name in zip(
            prototypes, ["query", "add_ref", "release", "count", "type_info", "ids", "invoke"])]
        self._vtable = (P * 7)(*[ctypes.cast(f, P) for f in self._functions])
        self._object = P(ctypes.addressof(self._vtable))
        self.pointer = ctypes.addressof(self._object)

    def query(self, this, iid, out):
        if bytes(iid.contents) in (bytes(_native.IID_IUnknown), bytes(_native.IID_IDispatch)):
            out[0] = this
            self.references += 1
            return S_OK
        out[0] = None
        return E_NOINTERFACE

    def add_ref(self, this):
        self.references += 1
        return self.references

    def release(self, this):
        self.references -= 1
        return self.references

    def count(self, this, out):
        return E_NOTIMPL

    def type_info(self, this, index, lcid, out):
        out[0] = None
        return E_NOTIMPL

    def ids(self, this, iid, names, count, lcid, out):
        member = wide(names[0])
        if member not in MEMBERS:
            return DISP_E_UNKNOWNNAME
        out[0] = MEMBERS[member]
        for n in range(1, count):
            if wide(names[n]) not in ECHO_PARAMETERS:
                return DISP_E_UNKNOWNNAME
            out[n] = ECHO_PARAMETERS[wide(names[n])]
        return S_OK

    def invoke(self, this, dispid, iid, lcid, flags, params, result, info, argerr):
        p = params.contents
        arguments = [("object", p.rgvarg[i].pdispVal) if p.rgvarg[i].vt == VT_DISPATCH
                     else tavrel._variant.to_python(p.rgvarg[i]) for i in range(p.cArgs)]
        named = [p.rgdispidNamedArgs[i] for i in range(p.cNamedArgs)]
        self.calls.append((dispid, flags, arguments, named))
        if dispid == MEMBERS["Fail"]:
            info.contents.bstrSource = _native.alloc_bstr("Fake.Object")
            info.contents.bstrDescription = _native.alloc_bstr("it failed on purpose")
            info.contents.dwHelpContext = 7
            info.contents.scode = E_FAIL
            return DISP_E_EXCEPTION
        if dispid == MEMBERS["Echo"]:
            result.contents.bstrVal = _native.alloc_bstr("echo %d" % p.cArgs)
            result.contents.vt = VT_BSTR
            return S_OK
        if dispid == MEMBERS["Self"]:
            self.references += 1
            result.contents.pdispVal = this
            result.contents.vt = VT_DISPATCH
            return S_OK
        if dispid == MEMBERS["Level"] and flags == _native.DISPATCH_PROPERTYPUT:
            self.level = arguments[0]
            return S_OK
        return DISP_E_MEMBERNOTFOUND


@pytest.fixture
def fake():
    return FakeObject()


def proxy_of(fake):
    return DispatchProxy(fake.pointer, "Fake.Object")  # takes over the first reference


def test_an_exception_carries_its_excepinfo(fake):
    with proxy_of(fake) as proxy:
        with pytest.raises(tavrel.com_error) as raised:
            proxy.Fail()
    assert raised.value.args == (DISP_E_EXCEPTION, "Exception occurred.",
                                 (0, "Fake.Object", "it failed on purpose", None, 7, E_FAIL), None)
    assert "it failed on purpose" in raised.value.detail


def test_positional_and_keyword_arguments_as_invoke_takes_them(fake):
    with proxy_of(fake) as proxy:
        assert proxy.Echo(1, "two", third=3.5) == "echo 3"
        assert proxy.Echo() == "echo 0"
    flags = _native.DISPATCH_METHOD | _native.DISPATCH_PROPERTYGET
    # Named arguments first, then the positional ones from the last to the first.
    assert fake.calls == [(2, flags, [3.5, "two", 1], [2]), (2, flags, [], [])]


def test_an_unknown_keyword_without_type_information_is_the_objects_error(fake):
    with proxy_of(fake) as proxy:
        with pytest.raises(tavrel.com_error) as raised:
            proxy.Echo(fourth=4)
    assert raised.value.hresult == DISP_E_UNKNOWNNAME
    assert fake.calls == []


def test_an_assignment_is_a_property_put(fake):
    with proxy_of(fake) as proxy:
        proxy.Level = 11
    assert fake.level == 11
    assert fake.calls == [(4, _native.DISPATCH_PROPERTYPUT, [11], [_native.DISPID_PROPERTYPUT])]


def test_references_of_proxies_and_of_results(fake):
    proxy = proxy_of(fake)
    again = proxy.Self()
    assert isinstance(again, DispatchProxy) and again is not proxy
    assert fake.references == 2
    assert again.Echo("x") == "echo 1"
    # As an argument the object is lent, not given: the count is back after the call.
    proxy.Echo(again)
    assert fake.calls[-1][2] == [("object", fake.pointer)]
    assert fake.references == 2
    del again
    assert fake.references == 1
    proxy.__exit__(None, None, None)
    assert fake.references == 0
