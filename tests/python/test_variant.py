"""Python values to VARIANTs and back, as a table; VARIANTs that only an object would make; and
which values a string parameter of the object takes (the runtime converts them to text)."""

import ctypes
import datetime
from decimal import Decimal

import pytest

import tavrel
from tavrel import _native, _variant
from tavrel._variant import (VT_ARRAY, VT_BOOL, VT_BSTR, VT_BYREF, VT_CY, VT_DATE, VT_DISPATCH,
                             VT_EMPTY, VT_ERROR, VT_I1, VT_I2, VT_I4, VT_I8, VT_NULL, VT_R4,
                             VT_R8, VT_UI1, VT_UI2, VT_UI4, VT_UI8, VT_VARIANT)

ROUND_TRIPS = [
    # value, its VARIANT type, the value read back
    ("text", VT_BSTR, "text"),
    ("", VT_BSTR, ""),
    ("a\0b", VT_BSTR, "a\0b"),
    ("\U0001F3B5 \u00fcn\u00ef", VT_BSTR, "\U0001F3B5 \u00fcn\u00ef"),
    ("\ud800", VT_BSTR, "\ud800"),
    (True, VT_BOOL, True),
    (False, VT_BOOL, False),
    (0, VT_I4, 0),
    (2**31 - 1, VT_I4, 2**31 - 1),
    (-2**31, VT_I4, -2**31),
    (2**31, VT_I8, 2**31),
    (-2**31 - 1, VT_I8, -2**31 - 1),
    (2**63 - 1, VT_I8, 2**63 - 1),
    (-2**63, VT_I8, -2**63),
    (2**63, VT_UI8, 2**63),
    (2**64 - 1, VT_UI8, 2**64 - 1),
    (1.5, VT_R8, 1.5),
    (-1e308, VT_R8, -1e308),
    (float("inf"), VT_R8, float("inf")),
    (None, VT_NULL, None),
    (b"\x00\x01\xff", VT_ARRAY | VT_UI1, b"\x00\x01\xff"),
    (b"", VT_ARRAY | VT_UI1, b""),
    (bytearray(b"ab"), VT_ARRAY | VT_UI1, b"ab"),
    (memoryview(b"cd"), VT_ARRAY | VT_UI1, b"cd"),
    ([1, "a", None, 2.5, True], VT_ARRAY | VT_VARIANT, (1, "a", None, 2.5, True)),
    ((), VT_ARRAY | VT_VARIANT, ()),
    ([[1, 2], [b"x"], []], VT_ARRAY | VT_VARIANT, ((1, 2), (b"x",), ())),
    (range(3), VT_ARRAY | VT_VARIANT, (0, 1, 2)),
    (Decimal("1.2345"), VT_CY, Decimal("1.2345")),
    (Decimal("-922337203685477.5808"), VT_CY, Decimal("-922337203685477.5808")),
    (Decimal("0.00005"), VT_CY, Decimal("0")),  # currency keeps four decimals, to even
    (datetime.datetime(2000, 1, 1, 12, 0), VT_DATE, datetime.datetime(2000, 1, 1, 12, 0)),
    (datetime.datetime(1899, 12, 29, 6, 0), VT_DATE, datetime.datetime(1899, 12, 29, 6, 0)),
]


def round_trip(value):
    arguments = _variant.Arguments(1)
    try:
        arguments.fill(arguments.variants[0], value)
        return arguments.variants[0].vt, _variant.to_python(arguments.variants[0])
    finally:
        arguments.clear()


@pytest.mark.parametrize("value, vt, back", ROUND_TRIPS, ids=lambda v: repr(v)[:40])
def test_python_values_to_variants_and_back(value, vt, back):
    got_vt, got = round_trip(value)
    assert got_vt == vt
    assert got == back
    assert type(got) is type(back)


def test_dates_keep_their_day_and_time():
    assert round_trip(datetime.datetime(2000, 1, 1, 12, 0))[0] == VT_DATE
    arguments = _variant.Arguments(1)
    arguments.fill(arguments.variants[0], datetime.datetime(1899, 12, 29, 6, 0))
    assert arguments.variants[0].date == -1.25  # the platform's encoding before 1899-12-30
    arguments.clear()


@pytest.mark.parametrize("value, exception", [
    (2**64, OverflowError),
    (-2**63 - 1, OverflowError),
    ([1, [2, 2**70]], OverflowError),
    (Decimal("1e20"), OverflowError),
    (object(), TypeError),
    ({1: 2}, TypeError),
    ({1, 2}, TypeError),
    (1 + 2j, TypeError),
])
def test_values_without_a_variant(value, exception):
    arguments = _variant.Arguments(1)
    with pytest.raises(exception):
        arguments.fill(arguments.variants[0], value)
    arguments.clear()


def variant(vt, field=None, value=None):
    v = _native.VARIANT()
    v.vt = vt
    if field:
        setattr(v, field, value)
    return v


def test_variants_that_an_object_would_return():
    keep = []

    def pointer_to(ctype, value):
        cell = ctype(value)
        keep.append(cell)
        return ctypes.addressof(cell)

    bstr = _native.alloc_bstr("by reference")
    inner = variant(VT_I2, "iVal", -7)
    rows = [
        (variant(VT_EMPTY), None),
        (variant(VT_I1, "cVal", -3), -3),
        (variant(VT_UI1, "bVal", 200), 200),
        (variant(VT_I2, "iVal", -5), -5),
        (variant(VT_UI2, "uiVal", 65535), 65535),
        (variant(VT_UI4, "ulVal", 4000000000), 4000000000),
        (variant(VT_R4, "fltVal", 0.5), 0.5),
        (variant(VT_ERROR, "scode", -2147352572), -2147352572),
        (variant(VT_CY, "cyVal", -15000), Decimal("-1.5")),
        (variant(VT_BYREF | VT_I4, "byref", pointer_to(ctypes.c_int32, 42)), 42),
        (variant(VT_BYREF | VT_R8, "byref", pointer_to(ctypes.c_double, 2.25)), 2.25),
        (variant(VT_BYREF | VT_BOOL, "byref", pointer_to(ctypes.c_int16, -1)), True),
        (variant(VT_BYREF | VT_BSTR, "byref", pointer_to(ctypes.c_void_p, bstr)), "by reference"),
        (variant(VT_BYREF | VT_VARIANT, "byref", ctypes.addressof(inner)), -7),
    ]
    try:
        for v, expected in rows:
            assert _variant.to_python(v) == expected, hex(v.vt)
    finally:
        _native.client.SysFreeString(bstr)


def test_a_two_dimensional_array_reads_first_dimension_outermost():
    # a(i, j) = 10 * i + j for i < 2, j < 3; the first index varies fastest in memory.
    class Head(ctypes.Structure):
        _fields_ = [("cDims", ctypes.c_uint16), ("fFeatures", ctypes.c_uint16),
                    ("cbElements", ctypes.c_uint32), ("cLocks", ctypes.c_uint32),
                    ("pvData", ctypes.c_void_p), ("rgsabound", _native.SAFEARRAYBOUND * 2)]
    data = (ctypes.c_int32 * 6)(*[10 * i + j for j in range(3) for i in range(2)])
    head = Head(2, 0, 4, 0, ctypes.cast(data, ctypes.c_void_p))
    head.rgsabound[0].cElements = 3  # the last dimension first
    head.rgsabound[1].cElements = 2
    v = variant(VT_ARRAY | VT_I4, "parray", ctypes.addressof(head))
    assert _variant.to_python(v) == ((0, 1, 2), (10, 11, 12))


def test_a_type_without_a_python_value():
    with pytest.raises(TypeError, match="0x000E"):
        _variant.to_python(variant(14))  # VT_DECIMAL


def test_an_object_to_a_variant_and_back_holds_its_own_reference():
    with tavrel.Dispatch("Tavrel.Record") as original:
        arguments = _variant.Arguments(1)
        arguments.fill(arguments.variants[0], original)
        assert arguments.variants[0].vt == VT_DISPATCH
        copy = _variant.to_python(arguments.variants[0])
        arguments.clear()
    assert isinstance(copy, tavrel.DispatchProxy)
    assert copy.StopPlay() is None  # the original's reference is gone, the copy's is not
    assert _variant.to_python(variant(VT_DISPATCH, "pdispVal", None)) is None


# What the object's string parameter takes: the runtime's conversions to text, or a refusal.
@pytest.mark.parametrize("value, taken", [
    ("key", True),
    (12, True),
    (2**40, True),
    (2**64 - 1, True),
    (1.5, True),
    (True, True),
    (Decimal("2.5"), True),
    (None, False),
    (b"key", False),
    (["key"], False),
    (datetime.datetime(2000, 1, 1), False),
])
def test_what_a_string_parameter_takes(recorder, value, taken):
    if taken:
        assert recorder.PlayRecord(value) is None  # no such clip: ignored
    else:
        with pytest.raises(tavrel.com_error) as raised:
            recorder.PlayRecord(value)
        assert raised.value.strerror == "Type mismatch."
        assert raised.value.argerror == 0
