"""The proxy of an automation object: its attributes are the object's members, looked up by
name with GetIDsOfNames and called with Invoke.

Threads, as the client library's rule says: any thread may call any object; the object's module
runs one call of an object at a time, separate objects in parallel. The proxy keeps its reference
for as long as any thread is inside a call of it, so releasing it (`with`, or the last Python
reference going) never pulls the object from under a running call."""

import ctypes
import threading

from . import _native, _variant
from ._errors import com_error
from ._native import DISPATCH_METHOD, DISPATCH_PROPERTYGET, DISPATCH_PROPERTYPUT

E_POINTER = _native.signed_hresult(0x80004003)
CO_E_CLASSSTRING = _native.signed_hresult(0x800401F3)
DISP_E_MEMBERNOTFOUND = _native.signed_hresult(0x80020003)
DISP_E_PARAMNOTFOUND = _native.signed_hresult(0x80020004)
DISP_E_TYPEMISMATCH = _native.signed_hresult(0x80020005)
DISP_E_UNKNOWNNAME = _native.signed_hresult(0x80020006)
DISP_E_EXCEPTION = _native.signed_hresult(0x80020009)
DISP_E_OVERFLOW = _native.signed_hresult(0x8002000A)

_NO_ARGUMENT = 0xFFFFFFFF


def _error(hr, detail=None):
    hr = _native.signed_hresult(hr)
    return com_error(hr, _native.describe_hresult(hr), None, None, detail)


def _take_string(bstr):
    if not bstr:
        return None
    text = _native.read_bstr(bstr)
    _native.client.SysFreeString(bstr)
    return text


def _exception_info(info):
    """EXCEPINFO as a tuple, its strings freed."""
    source = _take_string(info.bstrSource)
    description = _take_string(info.bstrDescription)
    help_file = _take_string(info.bstrHelpFile)
    return (info.wCode, source, description, help_file, info.dwHelpContext,
            _native.signed_hresult(info.scode))


_OWN_FIELDS = frozenset(("_pointer", "_name", "_lock", "_calls", "_released", "_ids"))


class DispatchProxy:
    """An automation object. Attributes are its methods (and properties: reading one gives a
    callable, calling it reads the property; assigning sets it). `with` releases the object at
    the end of the block, as does the last Python reference going."""

    def __init__(self, pointer, name):
        # Through object.__setattr__: assigning an attribute sets the object's property.
        setattr_ = object.__setattr__
        setattr_(self, "_pointer", pointer)
        setattr_(self, "_name", name)
        setattr_(self, "_lock", threading.Lock())
        setattr_(self, "_calls", 0)
        setattr_(self, "_released", False)
        setattr_(self, "_ids", {})

    # The object's reference, kept while a call runs.
    def _enter_call(self):
        with self._lock:
            if self._released:
                raise com_error(E_POINTER, _native.describe_hresult(E_POINTER), None, None,
                                "the %s object was released" % self._name)
            object.__setattr__(self, "_calls", self._calls + 1)
            return self._pointer

    def _leave_call(self):
        pointer = None
        with self._lock:
            object.__setattr__(self, "_calls", self._calls - 1)
            if self._released and self._calls == 0:
                pointer = self._pointer
                object.__setattr__(self, "_pointer", None)
        if pointer:
            _native.release(pointer)

    def _release(self):
        pointer = None
        with self._lock:
            if self._released:
                return
            object.__setattr__(self, "_released", True)
            if self._calls == 0:
                pointer = self._pointer
                object.__setattr__(self, "_pointer", None)
        if pointer:
            _native.release(pointer)

    def __del__(self):
        try:
            self._release()
        except Exception:  # interpreter shutdown: the library may be gone already
            pass

    def __enter__(self):
        return self

    def __exit__(self, *exception):
        self._release()
        return False

    # A copy is the same reference; the proxy's fields must never be duplicated, or the object
    # would be released twice.
    def __copy__(self):
        return self

    def __deepcopy__(self, memo):
        return self

    def __reduce_ex__(self, protocol):
        raise TypeError("a tavrel object cannot be pickled")

    def __repr__(self):
        state = " (released)" if self._released else ""
        return "<tavrel.Dispatch %s at 0x%x%s>" % (self._name, id(self), state)

    def __dir__(self):
        """The object's members, as its type information lists them, and the proxy's own."""
        names = set(object.__dir__(self))
        try:
            pointer = self._enter_call()
        except com_error:
            return sorted(names)
        try:
            info = _native.get_type_info(pointer)
            if info:
                try:
                    names.update(_native.member_names(info))
                finally:
                    _native.release(info)
        finally:
            self._leave_call()
        return sorted(names)

    def __getattr__(self, name):
        # Python's own protocol names, and the proxy's own fields (absent only while it is being
        # made), are never the object's.
        if (name.startswith("__") and name.endswith("__")) or name in _OWN_FIELDS:
            raise AttributeError(name)
        return _Method(self, name, self._dispid(name))

    def __setattr__(self, name, value):
        if name.startswith("_"):
            raise AttributeError("%s.%s cannot be set" % (self._name, name))
        dispid = self._dispid(name)
        self._invoke(name, dispid, DISPATCH_PROPERTYPUT, (), [value], [name],
                     [_native.DISPID_PROPERTYPUT])

    def _dispid(self, name):
        dispid = self._ids.get(name)
        if dispid is not None:
            return dispid
        if "\0" in name:
            raise AttributeError("%s.%s" % (self._name, name))
        pointer = self._enter_call()
        try:
            hr, ids = _native.get_ids_of_names(pointer, [name])
        finally:
            self._leave_call()
        if hr in (DISP_E_UNKNOWNNAME, DISP_E_MEMBERNOTFOUND):
            raise AttributeError("%s.%s" % (self._name, name))
        if hr < 0:
            raise _error(hr, "looking up %s.%s" % (self._name, name))
        self._ids[name] = ids[0]
        return ids[0]

    def _named_ids(self, pointer, name, keys, positional):
        """The parameter indexes of keyword arguments: the object's own GetIDsOfNames, else its
        type information's (which knows every member's parameter names)."""
        hr, ids = _native.get_ids_of_names(pointer, [name] + keys)
        if hr == DISP_E_UNKNOWNNAME:
            info = _native.get_type_info(pointer)
            if info:
                try:
                    hr, ids = _native.type_info_ids_of_names(info, [name] + keys)
                finally:
                    _native.release(info)
                if hr == DISP_E_UNKNOWNNAME and ids[0] != -1:
                    unknown = [k for k, i in zip(keys, ids[1:]) if i == -1]
                    raise TypeError("%s() got an unexpected keyword argument %r"
                                    % (name, unknown[0]))
        if hr < 0:
            raise _error(hr, "looking up the keyword arguments of %s.%s" % (self._name, name))
        for key, index in zip(keys, ids[1:]):
            if 0 <= index < positional:
                raise TypeError("%s() got multiple values for argument %r" % (name, key))
        return ids[1:]

    def _call(self, name, dispid, flags, args, kwargs):
        keys = list(kwargs)
        return self._invoke(name, dispid, flags, args, [kwargs[k] for k in keys], keys, None)

    def _invoke(self, name, dispid, flags, positional, values, keys, named):
        """Invoke with positional arguments and named ones (values, with their names `keys`
        or their DISPIDs `named`)."""
        pointer = self._enter_call()
        try:
            if named is None:
                named = self._named_ids(pointer, name, keys, len(positional)) if keys else []
            count = len(positional) + len(values)
            arguments = _variant.Arguments(count)
            try:
                # Named arguments first, in the order of their DISPIDs; then the positional
                # ones from the last to the first.
                for j, value in enumerate(values):
                    arguments.fill(arguments.variants[j], value)
                for i, value in enumerate(positional):
                    arguments.fill(arguments.variants[count - 1 - i], value)
                named_array = (_native.DISPID * max(len(named), 1))(*named)
                params = _native.DISPPARAMS(
                    ctypes.cast(arguments.variants, ctypes.POINTER(_native.VARIANT))
                    if count else None,
                    ctypes.cast(named_array, ctypes.POINTER(_native.DISPID)) if named else None,
                    count, len(named))
                result = _native.VARIANT()
                info = _native.EXCEPINFO()
                argerr = ctypes.c_uint32(_NO_ARGUMENT)
                hr = _native.invoke(pointer, dispid, flags, params, result, info, argerr)
                if hr < 0:
                    raise self._call_error(hr, name, info, argerr.value, keys, count)
                try:
                    return _variant.to_python(result)
                finally:
                    _native.client.VariantClear(ctypes.byref(result))
            finally:
                arguments.clear()
        finally:
            self._leave_call()

    def _call_error(self, hr, name, info, argerr, keys, count):
        hr = _native.signed_hresult(hr)
        excepinfo = _exception_info(info)
        if hr != DISP_E_EXCEPTION:
            excepinfo = None
        argerror = None
        detail = "%s.%s" % (self._name, name)
        if hr in (DISP_E_TYPEMISMATCH, DISP_E_PARAMNOTFOUND, DISP_E_OVERFLOW) and \
                argerr != _NO_ARGUMENT and argerr < count:
            argerror = argerr
            if argerr < len(keys):
                detail += ": the argument %s" % keys[argerr]
            else:
                detail += ": argument %d" % (count - argerr)
        elif excepinfo is not None and excepinfo[2]:
            detail += ": " + excepinfo[2]
        return com_error(hr, _native.describe_hresult(hr), excepinfo, argerror, detail)


class _Method:
    """A member of an object, bound to its proxy; calling it invokes the member."""

    __slots__ = ("_proxy", "_member", "_dispid")

    def __init__(self, proxy, member, dispid):
        self._proxy = proxy
        self._member = member
        self._dispid = dispid

    def __call__(self, *args, **kwargs):
        return self._proxy._call(self._member, self._dispid,
                                 DISPATCH_METHOD | DISPATCH_PROPERTYGET, args, kwargs)

    def __repr__(self):
        return "<tavrel method %s.%s>" % (self._proxy._name, self._member)


def _proxy_from_pointer(pointer):
    return DispatchProxy(pointer, "object")


_variant.proxy_type = DispatchProxy
_variant.make_proxy = _proxy_from_pointer


def Dispatch(dispatch, userName=None):  # noqa: N802,N803 - the names Windows scripts use
    """Creates the object of a ProgID ("Tavrel.Record") or of a class identifier in braces and
    returns its proxy; a proxy given is returned as it is. Raises com_error when the object
    cannot be created (CO_E_CLASSSTRING for an unknown ProgID, REGDB_E_CLASSNOTREG for an
    unregistered class, ...), with the reason in its detail."""
    if isinstance(dispatch, DispatchProxy):
        return dispatch
    if not isinstance(dispatch, str):
        raise TypeError("Dispatch takes a ProgID or a class identifier, not a %s"
                        % type(dispatch).__name__)
    if "\0" in dispatch:
        raise _error(CO_E_CLASSSTRING, "a class name with a NUL character: %r" % dispatch)
    hr, pointer, why = _native.create_object(dispatch)
    if hr < 0 or not pointer:
        raise _error(hr, why or None)
    return DispatchProxy(pointer, userName or dispatch)
