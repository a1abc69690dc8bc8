"""Python values to and from VARIANTs.

To a VARIANT: None is VT_NULL, bool VT_BOOL, int VT_I4 (VT_I8, then VT_UI8 where it does not
fit; beyond 64 bits an OverflowError), float VT_R8, str VT_BSTR, bytes (bytearray, memoryview)
a VT_ARRAY of VT_UI1, other sequences a VT_ARRAY of VT_VARIANT, decimal.Decimal VT_CY,
datetime.datetime VT_DATE, an object's proxy VT_DISPATCH. From a VARIANT the other way round:
VT_EMPTY and VT_NULL are None, every integer type int, arrays tuples (nested by dimension, the
first dimension outermost), a VT_UI1 vector bytes, VT_DISPATCH a proxy holding its own
reference.

The arrays of the arguments live in Python's memory for the length of the call (the runtime has
no array allocator of its own, and an argument is the caller's to free)."""

import ctypes
import datetime
import decimal
import math
from collections.abc import Sequence

from . import _native
from ._native import SAFEARRAY, VARIANT

VT_EMPTY = 0
VT_NULL = 1
VT_I2 = 2
VT_I4 = 3
VT_R4 = 4
VT_R8 = 5
VT_CY = 6
VT_DATE = 7
VT_BSTR = 8
VT_DISPATCH = 9
VT_ERROR = 10
VT_BOOL = 11
VT_VARIANT = 12
VT_UNKNOWN = 13
VT_I1 = 16
VT_UI1 = 17
VT_UI2 = 18
VT_UI4 = 19
VT_I8 = 20
VT_UI8 = 21
VT_INT = 22
VT_UINT = 23
VT_ARRAY = 0x2000
VT_BYREF = 0x4000
VT_TYPEMASK = 0x0FFF

FADF_STATIC = 0x0002
FADF_FIXEDSIZE = 0x0010
FADF_VARIANT = 0x0800

_OLE_EPOCH = datetime.datetime(1899, 12, 30)
_DAY = datetime.timedelta(days=1)

# Set by the proxy's module: its class, and how a proxy is made from an IDispatch pointer
# (taking over one reference).
proxy_type = None
make_proxy = None


class Arguments:
    """The VARIANTs of one call and everything they point at, freed by clear()."""

    def __init__(self, count):
        self.variants = (VARIANT * max(count, 1))()
        self._bstrs = []
        self._buffers = []
        self._proxies = []

    def fill(self, variant, value):
        if value is None:
            variant.vt = VT_NULL
        elif isinstance(value, bool):
            variant.vt = VT_BOOL
            variant.boolVal = -1 if value else 0
        elif isinstance(value, int):
            _fill_int(variant, value)
        elif isinstance(value, float):
            variant.vt = VT_R8
            variant.dblVal = value
        elif isinstance(value, str):
            variant.bstrVal = _native.alloc_bstr(value)
            variant.vt = VT_BSTR
            self._bstrs.append(variant.bstrVal)
        elif isinstance(value, (bytes, bytearray, memoryview)):
            data = bytes(value)
            buffer = ctypes.create_string_buffer(data, max(len(data), 1))
            self._array(variant, VT_UI1, 1, len(data), buffer)
        elif proxy_type is not None and isinstance(value, proxy_type):
            variant.pdispVal = value._enter_call()
            self._proxies.append(value)
            variant.vt = VT_DISPATCH
        elif isinstance(value, decimal.Decimal):
            _fill_currency(variant, value)
        elif isinstance(value, datetime.datetime):
            variant.vt = VT_DATE
            variant.date = _ole_date(value)
        elif isinstance(value, Sequence):
            elements = (VARIANT * max(len(value), 1))()
            self._array(variant, VT_VARIANT, ctypes.sizeof(VARIANT), len(value), elements)
            for index, item in enumerate(value):
                self.fill(elements[index], item)
        else:
            raise TypeError("a %s cannot be passed as a VARIANT" % type(value).__name__)

    def _array(self, variant, vt, element_size, count, data):
        head = SAFEARRAY()
        head.cDims = 1
        head.fFeatures = FADF_STATIC | FADF_FIXEDSIZE | (FADF_VARIANT if vt == VT_VARIANT else 0)
        head.cbElements = element_size
        head.pvData = ctypes.cast(data, ctypes.c_void_p)
        head.rgsabound[0].cElements = count
        head.rgsabound[0].lLbound = 0
        self._buffers.extend((head, data))
        variant.vt = VT_ARRAY | vt
        variant.parray = ctypes.addressof(head)

    def clear(self):
        for bstr in self._bstrs:
            _native.client.SysFreeString(bstr)
        for proxy in self._proxies:
            proxy._leave_call()
        self._bstrs, self._buffers, self._proxies = [], [], []


def _fill_int(variant, value):
    if -(1 << 31) <= value < (1 << 31):
        variant.vt = VT_I4
        variant.lVal = value
    elif -(1 << 63) <= value < (1 << 63):
        variant.vt = VT_I8
        variant.llVal = value
    elif 0 <= value < (1 << 64):
        variant.vt = VT_UI8
        variant.ullVal = value
    else:
        raise OverflowError("an int of %d bits does not fit a VARIANT (64 bits at most)"
                            % value.bit_length())


def _fill_currency(variant, value):
    scaled = int((value * 10000).to_integral_value(rounding=decimal.ROUND_HALF_EVEN))
    if not -(1 << 63) <= scaled < (1 << 63):
        raise OverflowError("%s does not fit a currency VARIANT" % value)
    variant.vt = VT_CY
    variant.cyVal = scaled


def _ole_date(value):
    if value.tzinfo is not None:
        value = value.astimezone().replace(tzinfo=None)
    span = value - _OLE_EPOCH
    days = span.days
    fraction = (span - datetime.timedelta(days=days)) / _DAY
    # Before the epoch the fraction (the time of day) keeps its sign apart from the day.
    return days + fraction if days >= 0 else days - fraction


def _from_ole_date(value):
    if not math.isfinite(value):
        raise ValueError("a date VARIANT holds %r" % value)
    whole = math.trunc(value)
    moment = _OLE_EPOCH + datetime.timedelta(days=whole)
    moment += datetime.timedelta(days=abs(value - whole))
    return moment


_SCALARS = {
    VT_I1: ("cVal", ctypes.c_int8),
    VT_UI1: ("bVal", ctypes.c_uint8),
    VT_I2: ("iVal", ctypes.c_int16),
    VT_UI2: ("uiVal", ctypes.c_uint16),
    VT_I4: ("lVal", ctypes.c_int32),
    VT_UI4: ("ulVal", ctypes.c_uint32),
    VT_INT: ("intVal", ctypes.c_int32),
    VT_UINT: ("uintVal", ctypes.c_uint32),
    VT_I8: ("llVal", ctypes.c_int64),
    VT_UI8: ("ullVal", ctypes.c_uint64),
    VT_ERROR: ("scode", ctypes.c_int32),
    VT_R4: ("fltVal", ctypes.c_float),
    VT_R8: ("dblVal", ctypes.c_double),
    VT_CY: ("cyVal", ctypes.c_int64),
    VT_DATE: ("date", ctypes.c_double),
    VT_BOOL: ("boolVal", ctypes.c_int16),
    VT_BSTR: ("bstrVal", ctypes.c_void_p),
    VT_DISPATCH: ("pdispVal", ctypes.c_void_p),
    VT_UNKNOWN: ("punkVal", ctypes.c_void_p),
}


def to_python(variant):
    """The value of a VARIANT, which stays the caller's to clear."""
    vt = variant.vt
    if vt & VT_BYREF:
        return _referenced(vt & ~VT_BYREF, variant.byref)
    if vt & VT_ARRAY:
        return _array_value(vt & VT_TYPEMASK, variant.parray)
    if vt in (VT_EMPTY, VT_NULL):
        return None
    if vt not in _SCALARS:
        raise TypeError("a VARIANT of type 0x%04X has no Python value here" % vt)
    value = getattr(variant, _SCALARS[vt][0])
    if vt == VT_BOOL:
        return value != 0
    if vt == VT_BSTR:
        return _native.read_bstr(value)
    if vt == VT_CY:
        return decimal.Decimal(value).scaleb(-4)
    if vt == VT_DATE:
        return _from_ole_date(value)
    if vt in (VT_DISPATCH, VT_UNKNOWN):
        return _object(vt, value)
    return value


def _object(vt, pointer):
    if not pointer:
        return None
    if vt == VT_UNKNOWN:
        hr, dispatch = _native.query_interface(pointer, _native.IID_IDispatch)
        if hr < 0 or not dispatch:
            raise TypeError("the object returned has no IDispatch interface")
        return make_proxy(dispatch)
    _native.add_ref(pointer)
    return make_proxy(pointer)


def _referenced(vt, address):
    if not address:
        raise ValueError("a by-reference VARIANT points nowhere")
    if vt == VT_VARIANT:
        return to_python(VARIANT.from_address(address))
    if vt & VT_ARRAY:
        return _array_value(vt & VT_TYPEMASK, ctypes.c_void_p.from_address(address).value)
    if vt not in _SCALARS:
        raise TypeError("a VARIANT of type 0x%04X has no Python value here" % (vt | VT_BYREF))
    copy = VARIANT()
    copy.vt = vt
    field, ctype = _SCALARS[vt]
    setattr(copy, field, ctype.from_address(address).value)
    return to_python(copy)


def _array_value(vt, address):
    if not address:
        return None
    head = SAFEARRAY.from_address(address)
    dimensions = head.cDims
    if dimensions == 0:
        return ()
    bounds = (_native.SAFEARRAYBOUND * dimensions).from_address(
        address + SAFEARRAY.rgsabound.offset)
    # rgsabound holds the last dimension first; the first dimension's index varies fastest.
    counts = [bounds[dimensions - 1 - d].cElements for d in range(dimensions)]
    if vt == VT_UI1 and dimensions == 1:
        return ctypes.string_at(head.pvData, counts[0]) if counts[0] else b""
    if vt != VT_VARIANT and vt not in _SCALARS:
        raise TypeError("an array of VARIANT type 0x%04X has no Python value here" % vt)
    size = head.cbElements
    base = head.pvData or 0

    def element(offset):
        location = base + offset * size
        if vt == VT_VARIANT:
            return to_python(VARIANT.from_address(location))
        return _referenced(vt, location)

    # Nested with the first dimension outermost, its stride 1.
    def nest(d, offset):
        stride = 1
        for earlier in range(d):
            stride *= counts[earlier]
        if d == dimensions - 1:
            return tuple(element(offset + i * stride) for i in range(counts[d]))
        return tuple(nest(d + 1, offset + i * stride) for i in range(counts[d]))

    return nest(0, 0)
