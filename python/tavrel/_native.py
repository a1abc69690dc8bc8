"""The client library libtavrel-client.so through ctypes: its functions, the records of late
binding with the platform's layouts, and calls through an interface's vtable.

Every foreign call goes through ctypes.CDLL or a CFUNCTYPE prototype, both of which release the
GIL for the length of the call: a call that waits (a SaveRecord whose Save dialog is open, a call
waiting for another thread's call of the same object) lets the other Python threads run."""

import ctypes
import os

try:
    from . import _location
except ImportError:  # the source tree: the library through the loader's own search
    _location = None

HRESULT = ctypes.c_int32
DISPID = ctypes.c_int32
LCID = ctypes.c_uint32
VARTYPE = ctypes.c_uint16

LOCALE_USER_DEFAULT = 0x0400

DISPATCH_METHOD = 0x1
DISPATCH_PROPERTYGET = 0x2
DISPATCH_PROPERTYPUT = 0x4
DISPID_PROPERTYPUT = -3


class GUID(ctypes.Structure):
    _fields_ = [("Data1", ctypes.c_uint32), ("Data2", ctypes.c_uint16),
                ("Data3", ctypes.c_uint16), ("Data4", ctypes.c_ubyte * 8)]

    @classmethod
    def parse(cls, text):
        """A GUID from "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}"."""
        digits = text.strip("{}").replace("-", "")
        raw = bytes.fromhex(digits)
        return cls(int.from_bytes(raw[0:4], "big"), int.from_bytes(raw[4:6], "big"),
                   int.from_bytes(raw[6:8], "big"), (ctypes.c_ubyte * 8)(*raw[8:16]))


IID_NULL = GUID()
IID_IUnknown = GUID.parse("{00000000-0000-0000-C000-000000000046}")
IID_IDispatch = GUID.parse("{00020400-0000-0000-C000-000000000046}")


class _VariantValue(ctypes.Union):
    _fields_ = [("llVal", ctypes.c_int64), ("lVal", ctypes.c_int32), ("bVal", ctypes.c_uint8),
                ("iVal", ctypes.c_int16), ("fltVal", ctypes.c_float),
                ("dblVal", ctypes.c_double), ("boolVal", ctypes.c_int16),
                ("scode", ctypes.c_int32), ("cyVal", ctypes.c_int64), ("date", ctypes.c_double),
                ("bstrVal", ctypes.c_void_p), ("punkVal", ctypes.c_void_p),
                ("pdispVal", ctypes.c_void_p), ("cVal", ctypes.c_int8),
                ("uiVal", ctypes.c_uint16), ("ulVal", ctypes.c_uint32),
                ("ullVal", ctypes.c_uint64), ("intVal", ctypes.c_int32),
                ("uintVal", ctypes.c_uint32), ("byref", ctypes.c_void_p),
                ("parray", ctypes.c_void_p),
                # Sized as the platform's record member, so the VARIANT has the platform's size.
                ("brecVal", ctypes.c_void_p * 2)]


class VARIANT(ctypes.Structure):
    _anonymous_ = ("value",)
    _fields_ = [("vt", VARTYPE), ("wReserved1", ctypes.c_uint16),
                ("wReserved2", ctypes.c_uint16), ("wReserved3", ctypes.c_uint16),
                ("value", _VariantValue)]


class SAFEARRAYBOUND(ctypes.Structure):
    _fields_ = [("cElements", ctypes.c_uint32), ("lLbound", ctypes.c_int32)]


class SAFEARRAY(ctypes.Structure):
    """The head of a safe array; rgsabound holds cDims bounds, the last dimension first."""
    _fields_ = [("cDims", ctypes.c_uint16), ("fFeatures", ctypes.c_uint16),
                ("cbElements", ctypes.c_uint32), ("cLocks", ctypes.c_uint32),
                ("pvData", ctypes.c_void_p), ("rgsabound", SAFEARRAYBOUND * 1)]


class DISPPARAMS(ctypes.Structure):
    _fields_ = [("rgvarg", ctypes.POINTER(VARIANT)), ("rgdispidNamedArgs", ctypes.POINTER(DISPID)),
                ("cArgs", ctypes.c_uint32), ("cNamedArgs", ctypes.c_uint32)]


class EXCEPINFO(ctypes.Structure):
    _fields_ = [("wCode", ctypes.c_uint16), ("wReserved", ctypes.c_uint16),
                ("bstrSource", ctypes.c_void_p), ("bstrDescription", ctypes.c_void_p),
                ("bstrHelpFile", ctypes.c_void_p), ("dwHelpContext", ctypes.c_uint32),
                ("pvReserved", ctypes.c_void_p), ("pfnDeferredFillIn", ctypes.c_void_p),
                ("scode", ctypes.c_int32)]


def _library_path():
    if _location is not None and os.path.exists(_location.CLIENT_LIBRARY):
        return _location.CLIENT_LIBRARY
    return "libtavrel-client.so.1"


def _load():
    path = _library_path()
    try:
        library = ctypes.CDLL(path)
    except OSError as error:
        raise ImportError(f"tavrel: cannot load the client library {path}: {error}") from None
    signatures = {
        "TavrelCreateObject": (HRESULT, [ctypes.c_char_p, ctypes.POINTER(GUID),
                                         ctypes.POINTER(ctypes.c_void_p), ctypes.c_char_p,
                                         ctypes.c_size_t]),
        "TavrelDescribeHresult": (None, [HRESULT, ctypes.c_char_p, ctypes.c_size_t]),
        "SysAllocStringLen": (ctypes.c_void_p, [ctypes.c_void_p, ctypes.c_uint32]),
        "SysFreeString": (None, [ctypes.c_void_p]),
        "SysStringLen": (ctypes.c_uint32, [ctypes.c_void_p]),
        "VariantInit": (None, [ctypes.POINTER(VARIANT)]),
        "VariantClear": (HRESULT, [ctypes.POINTER(VARIANT)]),
    }
    for name, (result, arguments) in signatures.items():
        function = getattr(library, name)
        function.restype = result
        function.argtypes = arguments
    return library


client = _load()


def describe_hresult(hr):
    """The platform's text of an HRESULT ("Unknown name."), without its number and name."""
    buffer = ctypes.create_string_buffer(512)
    client.TavrelDescribeHresult(hr, buffer, len(buffer))
    text = buffer.value.decode("utf-8", "replace")
    # "0x80020006 DISP_E_UNKNOWNNAME: Unknown name."
    head, separator, tail = text.partition(": ")
    return tail if separator and head.startswith("0x") else text


def signed_hresult(hr):
    hr &= 0xFFFFFFFF
    return hr - 0x100000000 if hr >= 0x80000000 else hr


def alloc_bstr(text):
    data = text.encode("utf-16-le", "surrogatepass")
    bstr = client.SysAllocStringLen(data, len(data) // 2)
    if not bstr:
        raise MemoryError("no memory for a string of %d characters" % len(text))
    return bstr


def read_bstr(bstr):
    if not bstr:
        return ""
    length = client.SysStringLen(bstr)
    return ctypes.string_at(bstr, length * 2).decode("utf-16-le", "surrogatepass")


def wide_name(text):
    """A NUL-terminated UTF-16 copy of text, kept alive by the returned array."""
    data = text.encode("utf-16-le", "surrogatepass") + b"\0\0"
    return ctypes.create_string_buffer(data, len(data))


# The vtable entries used here: IUnknown's, IDispatch's, and ITypeInfo::GetIDsOfNames.
_QueryInterface = ctypes.CFUNCTYPE(HRESULT, ctypes.c_void_p, ctypes.POINTER(GUID),
                                   ctypes.POINTER(ctypes.c_void_p))
_AddRef = ctypes.CFUNCTYPE(ctypes.c_uint32, ctypes.c_void_p)
_Release = ctypes.CFUNCTYPE(ctypes.c_uint32, ctypes.c_void_p)
_GetTypeInfo = ctypes.CFUNCTYPE(HRESULT, ctypes.c_void_p, ctypes.c_uint32, LCID,
                                ctypes.POINTER(ctypes.c_void_p))
_GetIDsOfNames = ctypes.CFUNCTYPE(HRESULT, ctypes.c_void_p, ctypes.POINTER(GUID),
                                  ctypes.POINTER(ctypes.c_void_p), ctypes.c_uint32, LCID,
                                  ctypes.POINTER(DISPID))
_Invoke = ctypes.CFUNCTYPE(HRESULT, ctypes.c_void_p, DISPID, ctypes.POINTER(GUID), LCID,
                           ctypes.c_uint16, ctypes.POINTER(DISPPARAMS), ctypes.POINTER(VARIANT),
                           ctypes.POINTER(EXCEPINFO), ctypes.POINTER(ctypes.c_uint32))
_TypeInfoGetIDsOfNames = ctypes.CFUNCTYPE(HRESULT, ctypes.c_void_p,
                                          ctypes.POINTER(ctypes.c_void_p), ctypes.c_uint32,
                                          ctypes.POINTER(DISPID))


class TYPEATTR(ctypes.Structure):
    """The head of TYPEATTR, as far as the number of functions."""
    _fields_ = [("guid", GUID), ("lcid", LCID), ("dwReserved", ctypes.c_uint32),
                ("memidConstructor", DISPID), ("memidDestructor", DISPID),
                ("lpstrSchema", ctypes.c_void_p), ("cbSizeInstance", ctypes.c_uint32),
                ("typekind", ctypes.c_int32), ("cFuncs", ctypes.c_uint16)]


class FUNCDESC(ctypes.Structure):
    """The head of FUNCDESC: the member's DISPID."""
    _fields_ = [("memid", DISPID)]


_GetTypeAttr = ctypes.CFUNCTYPE(HRESULT, ctypes.c_void_p, ctypes.POINTER(ctypes.c_void_p))
_GetFuncDesc = ctypes.CFUNCTYPE(HRESULT, ctypes.c_void_p, ctypes.c_uint32,
                                ctypes.POINTER(ctypes.c_void_p))
_GetDocumentation = ctypes.CFUNCTYPE(HRESULT, ctypes.c_void_p, DISPID,
                                     ctypes.POINTER(ctypes.c_void_p), ctypes.c_void_p,
                                     ctypes.c_void_p, ctypes.c_void_p)
_ReleaseRecord = ctypes.CFUNCTYPE(None, ctypes.c_void_p, ctypes.c_void_p)


def member_names(type_info):
    """The names of the functions that the type information describes."""
    names = []
    attributes = ctypes.c_void_p()
    if _entry(type_info, 3, _GetTypeAttr)(type_info, ctypes.byref(attributes)) < 0:
        return names
    try:
        count = TYPEATTR.from_address(attributes.value).cFuncs
        for index in range(count):
            description = ctypes.c_void_p()
            if _entry(type_info, 5, _GetFuncDesc)(type_info, index,
                                                  ctypes.byref(description)) < 0:
                continue
            memid = FUNCDESC.from_address(description.value).memid
            _entry(type_info, 20, _ReleaseRecord)(type_info, description.value)
            name = ctypes.c_void_p()
            if _entry(type_info, 12, _GetDocumentation)(type_info, memid, ctypes.byref(name),
                                                       None, None, None) >= 0 and name.value:
                names.append(read_bstr(name.value))
                client.SysFreeString(name.value)
    finally:
        _entry(type_info, 19, _ReleaseRecord)(type_info, attributes.value)
    return names


def _entry(pointer, index, prototype):
    vtable = ctypes.cast(pointer, ctypes.POINTER(ctypes.POINTER(ctypes.c_void_p)))[0]
    return prototype(vtable[index])


def query_interface(pointer, iid):
    result = ctypes.c_void_p()
    hr = _entry(pointer, 0, _QueryInterface)(pointer, ctypes.byref(iid), ctypes.byref(result))
    return hr, result.value


def add_ref(pointer):
    return _entry(pointer, 1, _AddRef)(pointer)


def release(pointer):
    return _entry(pointer, 2, _Release)(pointer)


def get_type_info(pointer):
    """The object's ITypeInfo (one reference), or None."""
    info = ctypes.c_void_p()
    hr = _entry(pointer, 4, _GetTypeInfo)(pointer, 0, LOCALE_USER_DEFAULT, ctypes.byref(info))
    if hr < 0 or not info.value:
        return None
    return info.value


def _name_array(names):
    buffers = [wide_name(name) for name in names]
    array = (ctypes.c_void_p * len(names))(*[ctypes.addressof(b) for b in buffers])
    return buffers, array


def get_ids_of_names(pointer, names):
    """IDispatch::GetIDsOfNames: (HRESULT, [DISPID...])."""
    buffers, array = _name_array(names)
    ids = (DISPID * len(names))(*([-1] * len(names)))
    hr = _entry(pointer, 5, _GetIDsOfNames)(pointer, ctypes.byref(IID_NULL), array, len(names),
                                            LOCALE_USER_DEFAULT, ids)
    del buffers
    return hr, list(ids)


def type_info_ids_of_names(type_info, names):
    """ITypeInfo::GetIDsOfNames: a member and its parameters' names, (HRESULT, [ids...])."""
    buffers, array = _name_array(names)
    ids = (DISPID * len(names))(*([-1] * len(names)))
    hr = _entry(type_info, 10, _TypeInfoGetIDsOfNames)(type_info, array, len(names), ids)
    del buffers
    return hr, list(ids)


def invoke(pointer, dispid, flags, params, result, excepinfo, argerr):
    return _entry(pointer, 6, _Invoke)(pointer, dispid, ctypes.byref(IID_NULL),
                                       LOCALE_USER_DEFAULT, flags, ctypes.byref(params),
                                       ctypes.byref(result), ctypes.byref(excepinfo),
                                       ctypes.byref(argerr))


def create_object(name):
    """TavrelCreateObject for IDispatch: (HRESULT, pointer or None, explanation)."""
    pointer = ctypes.c_void_p()
    message = ctypes.create_string_buffer(1024)
    hr = client.TavrelCreateObject(name.encode("utf-8"), ctypes.byref(IID_IDispatch),
                                   ctypes.byref(pointer), message, len(message))
    return hr, pointer.value, message.value.decode("utf-8", "replace")
