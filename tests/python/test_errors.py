"""Failures as a script written for Windows expects them: com_error with the HRESULT, its text,
the exception information and the refused argument; AttributeError for a name the object lacks;
Python's own TypeError and OverflowError where a value cannot become an argument."""

import pytest

import tavrel

CO_E_CLASSSTRING = -2147221005
REGDB_E_CLASSNOTREG = -2147221164
E_POINTER = -2147467261
DISP_E_TYPEMISMATCH = -2147352571
DISP_E_BADPARAMCOUNT = -2147352562
DISP_E_MEMBERNOTFOUND = -2147352573


@pytest.mark.parametrize("name, hresult, strerror, detail", [
    ("No.Such.Class", CO_E_CLASSSTRING, "Invalid class string.", "No.Such.Class"),
    ("", -2147024809, "The parameter is incorrect.", "no class name"),
    ("{12345678-1234-1234-1234-1234567890AB}", REGDB_E_CLASSNOTREG, "Class not registered.",
     "not registered"),
    ("{not a guid}", CO_E_CLASSSTRING, "Invalid class string.", "not a class identifier"),
    ("Tavrel.Record\0", CO_E_CLASSSTRING, "Invalid class string.", "NUL"),
])
def test_a_class_that_cannot_be_created(name, hresult, strerror, detail):
    with pytest.raises(tavrel.com_error) as raised:
        tavrel.Dispatch(name)
    error = raised.value
    assert error.args == (hresult, strerror, None, None)
    assert (error.hresult, error.strerror, error.excepinfo, error.argerror) == error.args
    assert detail in error.detail
    assert detail in str(error)


def test_dispatch_by_class_identifier_and_of_a_proxy(recorder):
    with tavrel.Dispatch("{08900676-8FC6-4038-B328-299025EF4773}") as by_clsid:
        assert by_clsid.StopPlay() is None
    assert tavrel.Dispatch(recorder) is recorder
    with pytest.raises(TypeError):
        tavrel.Dispatch(42)


@pytest.mark.parametrize("name", ["NoSuchMethod", "StartRecordX", "key", "Start Record", "A\0B"])
def test_a_name_the_object_lacks_is_an_attribute_error(recorder, name):
    with pytest.raises(AttributeError) as raised:
        getattr(recorder, name)
    assert name in str(raised.value)
    assert not hasattr(recorder, name)


def test_dir_lists_the_members(recorder):
    members = {"StartRecord", "StopRecord", "SaveRecord", "PlayRecord", "PausePlay", "StopPlay",
               "ResumePlay"}
    assert members <= set(dir(recorder))
    for name in members:
        assert callable(getattr(recorder, name))
    with tavrel.Dispatch("Tavrel.Record") as other:
        pass
    assert not members & set(dir(other))  # released: only the proxy's own


def test_assigning_a_member(recorder):
    with pytest.raises(AttributeError):
        recorder.NoSuchProperty = 1
    with pytest.raises(tavrel.com_error) as raised:
        recorder.StartRecord = "a method, not a property"
    assert raised.value.hresult == DISP_E_MEMBERNOTFOUND
    with pytest.raises(AttributeError):
        recorder._private = 1


def test_copies_share_the_reference_and_protocol_names_are_not_the_objects(recorder):
    import copy
    import pickle
    assert copy.copy(recorder) is recorder
    assert copy.deepcopy([recorder])[0] is recorder
    with pytest.raises(TypeError, match="pickled"):
        pickle.dumps(recorder)
    assert not hasattr(recorder, "__iter__")
    assert not hasattr(recorder, "__len__")


@pytest.mark.parametrize("call, hresult, argerror", [
    (lambda r: r.StartRecord(), DISP_E_BADPARAMCOUNT, None),
    (lambda r: r.StartRecord("a", "b"), DISP_E_BADPARAMCOUNT, None),
    (lambda r: r.StopRecord("extra"), DISP_E_BADPARAMCOUNT, None),
    (lambda r: r.StartRecord(None), DISP_E_TYPEMISMATCH, 0),
    (lambda r: r.PlayRecord(["a", "b"]), DISP_E_TYPEMISMATCH, 0),
    (lambda r: r.SaveRecord(b"clip.mp3"), DISP_E_TYPEMISMATCH, 0),
    (lambda r: r.PlayRecord(key=None), DISP_E_TYPEMISMATCH, 0),
    (lambda r: r.StartRecord(r), DISP_E_TYPEMISMATCH, 0),
])
def test_arguments_the_object_refuses(recorder, call, hresult, argerror):
    with pytest.raises(tavrel.com_error) as raised:
        call(recorder)
    assert raised.value.hresult == hresult
    assert raised.value.argerror == argerror
    assert raised.value.excepinfo is None
    assert raised.value.strerror in ("Type mismatch.", "Invalid number of parameters.")


@pytest.mark.parametrize("call, exception, text", [
    (lambda r: r.StartRecord(object()), TypeError, "object cannot be passed"),
    (lambda r: r.StartRecord({"a": 1}), TypeError, "dict cannot be passed"),
    (lambda r: r.StartRecord(1 << 64), OverflowError, "65 bits"),
    (lambda r: r.StartRecord(-(1 << 63) - 1), OverflowError, "64 bits at most"),
    (lambda r: r.StartRecord(["ok", 1 << 100]), OverflowError, "101 bits"),
    (lambda r: r.StartRecord(nokey="a"), TypeError, "unexpected keyword argument 'nokey'"),
    (lambda r: r.StartRecord("a", key="b"), TypeError, "multiple values for argument 'key'"),
])
def test_values_that_cannot_become_arguments(recorder, call, exception, text):
    with pytest.raises(exception) as raised:
        call(recorder)
    assert text in str(raised.value)
    # The object is untouched and still answers.
    assert recorder.StopRecord() is None


def test_a_released_object(recorder):
    import gc
    with tavrel.Dispatch("Tavrel.Record") as other:
        other.StopPlay()
    for call in (other.StopPlay, lambda: other.StartRecord("a"), lambda: other.NotLookedUpYet):
        with pytest.raises(tavrel.com_error) as raised:
            call()
        assert raised.value.hresult == E_POINTER
        assert "released" in raised.value.detail
    # As an argument too; releasing again does nothing.
    with pytest.raises(tavrel.com_error):
        recorder.StartRecord(other)
    other.__exit__(None, None, None)
    assert "released" in repr(other)
    # A method taken from a proxy keeps the object alive.
    method = tavrel.Dispatch("Tavrel.Record").StopRecord
    gc.collect()
    assert method() is None
